// --watch on the note pad: a session that loads a note, writes over its file and is then given
// again after a reload finds the file as the session found it, so that it loads the same note
// and writes the same file as the first time, and ends as a fresh run of its inputs ends.
#include <gtest/gtest.h>

#include "device/png.h"
#include "simulator/application.h"
#include "tests/simulator/watched_session.h"

namespace notepad {
simulator::ProgramMain main;
}

namespace {

using test_support::TempDir;
using namespace watch_test;

const std::string kNotepad = std::string(LATCHET_SOURCE_DIR) + "/examples/notepad";

// A drive C: whose NOTES directory holds note 1 as the note pad's tests give it.
std::string driveWithNote(const TempDir& dir, const std::string& name) {
  return fs::path(
             dir.write(name + "/NOTES/NOTE1.TXT", TempDir::read(kNotepad + "/tests/NOTE1.TXT")))
      .parent_path()
      .parent_path()
      .string();
}

TEST(WatchNotepad, AReplayFindsTheFilesAsTheSessionFoundThem) {
  TempDir dir;
  const std::string source = copySource(kNotepad + "/notepad.rsrc", dir);
  const std::string original = TempDir::read(source);
  const std::string drive = driveWithNote(dir, "session");
  // Load note 1, add to it and save it over its file; the About button renamed in the source;
  // then About.
  WatchedSession session(&notepad::main, source, dir.file("notepad"),
                         "tap Load_BTN\ntap Note_FLD\ntype \" and eggs\"\ntap Save_BTN\n"
                         "key Enter\ntap About_BTN\ntap Back_BTN\n",
                         {{'C', drive}});
  const std::size_t afterSave = 2 + 2 + 9 + 2 + 1;
  session.before(afterSave, [&] {
    rewrite(source,
            replaced(original, "label \"About\"  rect 360 336", "label \"Info\"  rect 360 336"));
  });
  const simulator::RunEnd end = session.play();
  ASSERT_FALSE(end.stopped) << end.stopped->message;
  ASSERT_EQ(session.reloader().reloads(), 1U);

  // A fresh run of the same inputs from the note as it was, on the renamed button.
  const std::string freshDrive = driveWithNote(dir, "fresh");
  const device::DisplayImage fresh =
      freshRun(&notepad::main, source, session.reloader().inputs(), dir, {{'C', freshDrive}});
  EXPECT_EQ(device::compare(session.display(), fresh).differing, 0U);
  const std::string saved = TempDir::read(drive + "/NOTES/NOTE1.TXT");
  EXPECT_EQ(saved, TempDir::read(freshDrive + "/NOTES/NOTE1.TXT"));
  EXPECT_NE(saved.find("and eggs"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("and eggs"), saved.rfind("and eggs")) << saved;  // added once
}

}  // namespace

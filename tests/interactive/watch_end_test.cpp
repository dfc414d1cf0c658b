// A watched session ended by SIGINT or SIGTERM removes the directory it made for its resources,
// on each device: the window and the terminal view take the signal as the end of the input, as
// they do without --watch; a headless script ends with status 128 and the signal's number. Each
// session's temporary directory is the test's own (TMPDIR), so that what is left there is the
// session's alone.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "harness.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace interactive;

// The directories that sessions made in temp.
std::vector<fs::path> sessionDirectories(const fs::path& temp) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp, ec)) {
    if (entry.path().filename().string().rfind("latchet-watch-", 0) == 0) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// The test's directory with the lock application's source, and a temporary directory.
struct Scene {
  test_support::TempDir dir;
  fs::path source = dir.path() / "src" / "latchet.rsrc";
  fs::path temp = dir.path() / "tmp";
  Scene() {
    fs::create_directories(source.parent_path());
    fs::create_directories(temp);
    fs::copy_file(fs::path(LATCHET_SOURCE_DIR) / "resources" / "latchet.rsrc", source);
    fs::copy(fs::path(LATCHET_SOURCE_DIR) / "resources" / "images", source.parent_path() / "images",
             fs::copy_options::recursive);
  }
  std::string tmpdir() const { return "TMPDIR=" + temp.string(); }
};

const int kSignals[] = {SIGINT, SIGTERM};

std::string named(int signal) {
  return signal == SIGINT ? "SIGINT" : "SIGTERM";
}

TEST(WatchEnd, TheWindowEndedByASignalRemovesTheSessionsDirectory) {
  for (const int signal : kSignals) {
    SCOPED_TRACE(named(signal));
    const Scene scene;
    const XServer x(scene.dir.path());
    Child::Spec spec = x.program(
        {WATCHED_LATCHET, scene.source.string(), "--watch", "--scale", "1"}, scene.dir.path());
    spec.env.push_back(scene.tmpdir());
    Child latchet(spec);
    ASSERT_FALSE(x.waitForWindow("latchet").empty()) << latchet.err();
    ASSERT_EQ(sessionDirectories(scene.temp).size(), 1U);
    ::kill(latchet.pid(), signal);
    EXPECT_EQ(latchet.wait(), 0) << latchet.err();  // the program's own shutdown, as at Ctrl+Q
    EXPECT_TRUE(sessionDirectories(scene.temp).empty());
  }
}

TEST(WatchEnd, TheTerminalEndedByASignalRemovesTheSessionsDirectory) {
  for (const int signal : kSignals) {
    SCOPED_TRACE(named(signal));
    const Scene scene;
    const fs::path pid = scene.dir.path() / "pid";
    // The shell writes its id and becomes latchet; the outer one says how it ended.
    const Tmux tmux(scene.dir.path(), 160, 61,
                    "cd '" + scene.dir.path().string() + "' && " + scene.tmpdir() +
                        " sh -c 'echo $$ > pid; exec \"$0\" \"$@\"' '" + WATCHED_LATCHET + "' '" +
                        scene.source.string() +
                        "' --watch --device terminal; echo \"latchet ended: $?\"; "
                        "exec sleep 100000");
    ASSERT_TRUE(waitFor([&] { return tmux.text().find("F2 bounds") != std::string::npos; }))
        << tmux.text();
    ASSERT_EQ(sessionDirectories(scene.temp).size(), 1U);
    const std::string id = trimmed(slurp(pid));
    ASSERT_FALSE(id.empty());
    ::kill(std::stoi(id), signal);
    EXPECT_TRUE(waitFor([&] { return tmux.text().find("latchet ended: 0") != std::string::npos; }))
        << tmux.text();
    EXPECT_TRUE(sessionDirectories(scene.temp).empty());
  }
}

TEST(WatchEnd, AHeadlessScriptEndedByASignalRemovesTheSessionsDirectory) {
  for (const int signal : kSignals) {
    SCOPED_TRACE(named(signal));
    const Scene scene;
    // Long enough to be under way when the signal comes, on any machine.
    const fs::path script = scene.dir.path() / "long.script";
    {
      std::ofstream out(script);
      for (int i = 0; i < 500'000; ++i) {
        out << "tap 320 200\n";
      }
    }
    Child::Spec spec;
    spec.argv = {WATCHED_LATCHET, scene.source.string(), "--watch", "--script", script.string()};
    spec.env = environment({scene.tmpdir()});
    spec.cwd = scene.dir.path();
    spec.err = scene.dir / "stderr.txt";
    Child latchet(spec);
    ASSERT_TRUE(waitFor([&] { return !sessionDirectories(scene.temp).empty(); }));
    ::kill(latchet.pid(), signal);
    EXPECT_EQ(latchet.wait(), 128 + signal) << latchet.err();
    EXPECT_NE(latchet.err().find("latchet: interrupted by " + named(signal)), std::string::npos)
        << latchet.err();
    EXPECT_TRUE(sessionDirectories(scene.temp).empty());
  }
}

}  // namespace

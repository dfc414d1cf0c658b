// The headless driver: inputs only when asked, the virtual clock, snapshots as the program sees
// the display, and the end of input.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "device/png.h"
#include "device/script_player.h"
#include "temp_dir.h"

namespace {

using device::DisplayImage;
using device::Input;
using device::ScriptPlayer;

// A stand-in for the program and its display: it draws a dot for every input it handles, and
// counts how often the display was looked at.
struct Program {
  DisplayImage screen = DisplayImage::blank(device::kDisplayWidth, device::kDisplayHeight);
  int handled = 0;
  int looks = 0;

  device::DisplaySource source() {
    return [this] {
      ++looks;
      return screen;
    };
  }
  void handle(const Input&) { screen.setInk(handled++, 0, true); }
};

ScriptPlayer player(const std::string& text, device::DisplaySource display = {},
                    device::PlayerOptions options = {}) {
  return ScriptPlayer(device::scriptFromText(text, "t.script"), std::move(display), options);
}

TEST(ScriptPlayer, ASnapIsTakenOnlyWhenTheProgramWaitsAgainAfterWhatCameBefore) {
  const device_test::TempDir dir;
  const std::string snap = dir.file("after-two-taps.png");
  Program program;
  ScriptPlayer p = player("tap 10 10\ntap 20 20\nsnap \"" + snap + "\"\nkey a", program.source());
  // The two taps are four inputs; the program handles each before it asks again.
  for (int i = 0; i < 4; ++i) {
    const auto in = p.next();
    ASSERT_TRUE(in.has_value());
    EXPECT_FALSE(std::filesystem::exists(snap)) << "written at ask " << i + 1;
    program.handle(*in);
  }
  EXPECT_EQ(program.looks, 0);
  // Asking for the fifth input reaches the snap: the display then shows all four handled.
  const auto key = p.next();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->kind, Input::Kind::Key);
  EXPECT_EQ(key->character, 'a');
  EXPECT_EQ(program.looks, 1);
  ASSERT_TRUE(std::filesystem::exists(snap));
  const DisplayImage shot = device::readPng(snap);
  EXPECT_EQ(device::compare(shot, program.screen).differing, 0U);
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(shot.ink(x, 0), x < 4) << x;
  }
  EXPECT_EQ(p.snapshots(), std::vector<std::string>{snap});
}

TEST(ScriptPlayer, InputsCarryTheVirtualClock) {
  ScriptPlayer p =
      player("tap 5 6\nwait 100\nkey a\ntype \"bc\"\nwait 0\ndown 3 3\nmove 4 4\nwait 7\nup 4 4");
  EXPECT_EQ(p.now(), 0U);
  struct Expected {
    Input::Kind kind;
    std::uint32_t time;
    std::uint32_t nowAfter;
  } expected[] = {
      {Input::Kind::PenDown, 0, 1},     {Input::Kind::PenUp, 1, 2},
      {Input::Kind::Key, 102, 103},     {Input::Kind::Key, 103, 104},
      {Input::Kind::Key, 104, 105},     {Input::Kind::PenDown, 105, 106},
      {Input::Kind::PenMove, 106, 107}, {Input::Kind::PenUp, 114, 115},
  };
  for (const Expected& e : expected) {
    const auto in = p.next();
    ASSERT_TRUE(in.has_value());
    EXPECT_EQ(in->kind, e.kind) << device::describe(*in);
    EXPECT_EQ(in->time, e.time) << device::describe(*in);
    EXPECT_EQ(p.now(), e.nowAfter) << device::describe(*in);
  }
}

TEST(ScriptPlayer, ATapIsDownThenUpAtOnePlaceOneMillisecondApart) {
  ScriptPlayer p = player("wait 40\ntap 123 456");
  const auto down = p.next();
  const auto up = p.next();
  ASSERT_TRUE(down && up);
  EXPECT_EQ(down->kind, Input::Kind::PenDown);
  EXPECT_EQ(up->kind, Input::Kind::PenUp);
  EXPECT_EQ(down->x, 123);
  EXPECT_EQ(down->y, 456);
  EXPECT_EQ(up->x, 123);
  EXPECT_EQ(up->y, 456);
  EXPECT_EQ(down->time, 40U);
  EXPECT_EQ(up->time, 41U);
}

TEST(ScriptPlayer, AfterTheLastLineThereIsNoMoreInputForever) {
  const device_test::TempDir dir;
  const std::string snap = dir.file("end.png");
  Program program;
  ScriptPlayer p = player("key Enter\nwait 30\nsnap \"" + snap + "\"\n", program.source());
  EXPECT_FALSE(p.ended());
  ASSERT_TRUE(p.next().has_value());
  EXPECT_EQ(p.line(), 1);
  EXPECT_FALSE(p.ended());  // the wait and the snap are still to be played
  EXPECT_FALSE(std::filesystem::exists(snap));
  EXPECT_FALSE(p.next().has_value());
  EXPECT_TRUE(std::filesystem::exists(snap));  // a last snap is taken on the way to the end
  EXPECT_TRUE(p.ended());
  EXPECT_EQ(p.now(), 31U);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(p.next().has_value());
  }
  EXPECT_EQ(program.looks, 1);
  EXPECT_EQ(p.now(), 31U);

  ScriptPlayer empty = player("# nothing\n");
  EXPECT_FALSE(empty.next().has_value());
  EXPECT_TRUE(empty.ended());
  EXPECT_EQ(empty.now(), 0U);
}

TEST(ScriptPlayer, LineIsTheScriptLineOfTheLastInput) {
  ScriptPlayer p = player("# header\ntap 1 1\n\ntype \"ab\"");
  EXPECT_EQ(p.line(), 0);
  const int lines[] = {2, 2, 4, 4};
  for (const int line : lines) {
    ASSERT_TRUE(p.next().has_value());
    EXPECT_EQ(p.line(), line);
  }
}

TEST(ScriptPlayer, EchoWritesWhenReached) {
  std::ostringstream out;
  ScriptPlayer p = player("echo one\nkey a\necho two  # comment\necho \"three # 3\"", {},
                          device::PlayerOptions{&out});
  ASSERT_TRUE(p.next().has_value());
  EXPECT_EQ(out.str(), "one\n");
  EXPECT_FALSE(p.next().has_value());
  EXPECT_EQ(out.str(), "one\ntwo\nthree # 3\n");
}

TEST(ScriptPlayer, ASnapThatCannotBeWrittenIsReportedAndPlayGoesOn) {
  const device_test::TempDir dir;
  const std::string bad = dir.file("no/such/dir/x.png");
  Program program;
  ScriptPlayer p = player("tap 1 1\nsnap \"" + bad + "\"\nkey z", program.source());
  ASSERT_TRUE(p.next().has_value());
  ASSERT_TRUE(p.next().has_value());
  try {
    p.next();
    FAIL() << "no error";
  } catch (const device::SnapshotError& e) {
    EXPECT_EQ(e.path(), bad);
    EXPECT_EQ(e.line(), 2);
    EXPECT_NE(e.reason().find("No such file or directory"), std::string::npos) << e.reason();
    const std::string what = e.what();
    EXPECT_EQ(what.find("t.script:2: snapshot " + bad + ": "), 0U) << what;
  }
  EXPECT_TRUE(p.snapshots().empty());
  // The snap was consumed: whoever catches the error may go on.
  const auto key = p.next();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->character, 'z');
}

TEST(ScriptPlayer, ASnapWithoutADisplayIsReported) {
  ScriptPlayer p = player("snap a.png");
  EXPECT_THROW(
      {
        try {
          p.next();
        } catch (const device::SnapshotError& e) {
          EXPECT_EQ(e.reason(), "no display is attached");
          throw;
        }
      },
      device::SnapshotError);
  EXPECT_FALSE(std::filesystem::exists("a.png"));
}

TEST(ScriptPlayer, RelativeSnapPathsAreRelativeToTheWorkingDirectory) {
  const device_test::TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Program program;
  ScriptPlayer p = player("snap rel.png", program.source());
  EXPECT_FALSE(p.next().has_value());
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "rel.png"));
}

}  // namespace

// The terminal view in a real terminal (tmux): the default device where there is a terminal
// and no display, a tap by the terminal's mouse reports that inverts the lock button on the
// terminal's screen, the keyboard pen, a terminal too small and then resized, and quitting.
#include <gtest/gtest.h>

#include "device/png.h"
#include "device/terminal/layout.h"
#include "harness.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace interactive;
using device::terminal::Cell;
using device::terminal::Layout;
using device::terminal::Point;

constexpr char32_t kFull = U'\u28FF';  // all eight dots

std::string golden(const std::string& name) {
  return (fs::path(E2E_DIR) / "golden" / name).string();
}

// latchet with the arguments in a terminal of the size, in dir; when it ends, the terminal
// shows "latchet ended: STATUS".
struct Session {
  Session(const test_support::TempDir& dir, int columns, int rows, const std::string& args)
      : tmux(dir.path(), columns, rows,
             "cd '" + dir.path().string() + "' && '" + std::string(LATCHET) + "' " + args +
                 "; echo \"latchet ended: $?\"; exec sleep 100000") {}

  // The process of latchet: the child of the pane's shell.
  pid_t pid() const {
    const std::string shell = trimmed(tmux.run({"display-message", "-p", "#{pane_pid}"}).out);
    std::istringstream children(slurp("/proc/" + shell + "/task/" + shell + "/children"));
    pid_t child = 0;
    children >> child;
    return child;
  }

  bool shows(const std::string& text, milliseconds patience = kPatience) const {
    return waitFor([&] { return tmux.text().find(text) != std::string::npos; }, patience);
  }
  // The number of cells inside the box (display pixels, edges excluded) showing all dots.
  int fullCellsIn(const Layout& l, int x0, int y0, int x1, int y1) const {
    const Cell from = l.cellOf(Point{x0, y0});
    const Cell to = l.cellOf(Point{x1, y1});
    const std::vector<std::string> screen = tmux.screen();
    int full = 0;
    for (int row = from.row + 1; row < to.row && row < static_cast<int>(screen.size()); ++row) {
      const std::u32string line = codePoints(screen[static_cast<std::size_t>(row)]);
      for (int column = from.column + 1; column < to.column; ++column) {
        full += static_cast<std::size_t>(column) < line.size() &&
                        line[static_cast<std::size_t>(column)] == kFull
                    ? 1
                    : 0;
      }
    }
    return full;
  }
  // The character at a cell of the screen (a space past the end of its line).
  char32_t at(const Cell& c) const {
    const std::vector<std::string> screen = tmux.screen();
    if (c.row >= static_cast<int>(screen.size())) {
      return U' ';
    }
    const std::u32string line = codePoints(screen[static_cast<std::size_t>(c.row)]);
    return c.column < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(c.column)]
                                                    : U' ';
  }
  // The SGR mouse report of the left button at a cell.
  void mouse(const Cell& c, bool press) const {
    tmux.bytes("\x1b[<0;" + std::to_string(c.column + 1) + ";" + std::to_string(c.row + 1) +
               (press ? "M" : "m"));
  }

  Tmux tmux;
};

// The lock button's rectangle on the display, 220,160 to 420,240; its frame lies just outside.
constexpr int kLockLeft = 220, kLockTop = 160, kLockRight = 420, kLockBottom = 240;

TEST(Terminal, ATapOnTheLockButtonInvertsItOnTheTerminalsScreen) {
  const test_support::TempDir dir;
  const Session s(dir, 160, 61, "--snap end.png");  // the terminal by default: no display
  const auto layout = Layout::fit(640, 480, 160, 61);
  ASSERT_TRUE(layout.has_value());
  const int inside = (layout->cellOf(Point{kLockRight, kLockBottom}).column -
                      layout->cellOf(Point{kLockLeft, kLockTop}).column - 1) *
                     (layout->cellOf(Point{kLockRight, kLockBottom}).row -
                      layout->cellOf(Point{kLockLeft, kLockTop}).row - 1);
  ASSERT_TRUE(s.shows("Ctrl-Q quit")) << s.tmux.text();
  // The form is drawn once the program waits for input: the button's frame is on the screen.
  const Cell frameTop = layout->cellOf(Point{320, kLockTop - 1});
  ASSERT_TRUE(waitFor([&] { return s.at(frameTop) != U' '; })) << s.tmux.text();
  EXPECT_EQ(s.fullCellsIn(*layout, kLockLeft, kLockTop, kLockRight, kLockBottom), 0);
  // Left alone, the view waits on the terminal: it wakes no more (a poll would, every turn).
  const pid_t latchet = s.pid();
  ASSERT_GT(latchet, 0);
  EXPECT_LE(wakeupsWhileIdle(latchet), 2);

  const Cell lock = layout->cellOf(Point{320, 200});
  s.mouse(lock, true);
  s.mouse(lock, false);
  // Inverted: nearly every cell inside is all dots (the label's cells are not).
  EXPECT_TRUE(waitFor([&] {
    return s.fullCellsIn(*layout, kLockLeft, kLockTop, kLockRight, kLockBottom) > inside * 9 / 10;
  })) << s.tmux.text();

  s.tmux.keys({"C-q"});
  ASSERT_TRUE(s.shows("latchet ended: 0")) << s.tmux.text();
  const device::ImageDiff diff = device::compare(device::readPng((dir.path() / "end.png").string()),
                                                 device::readPng(golden("locked.png")));
  EXPECT_EQ(diff.differing, 0U);
}

TEST(Terminal, TheKeyboardPenLocksUnlocksTakesAPictureAndExitsAndTheRecordReplays) {
  const test_support::TempDir dir;
  const Session s(dir, 80, 24, "--device terminal --record session.script --snap end.png");
  const auto layout = Layout::fit(640, 480, 80, 24);
  ASSERT_TRUE(layout.has_value());
  ASSERT_TRUE(s.shows("Ctrl-Q quit")) << s.tmux.text();
  const auto locked = [&] {
    return s.fullCellsIn(*layout, kLockLeft, kLockTop, kLockRight, kLockBottom) > 20;
  };
  // From the middle, 320,240, three steps up reach the lock button.
  s.tmux.keys({"C-Up", "C-Up", "C-Up", "C-Space"});
  ASSERT_TRUE(waitFor(locked)) << s.tmux.text();
  s.tmux.keys({"C-Space"});
  ASSERT_TRUE(waitFor([&] { return !locked(); })) << s.tmux.text();
  s.tmux.keys({"F12"});
  const std::string picture = (dir.path() / "latchet-1.png").string();
  ASSERT_TRUE(s.shows("picture written to")) << s.tmux.text();
  ASSERT_TRUE(waitFor([&] { return fs::exists(picture); }));
  EXPECT_EQ(
      device::compare(device::readPng(picture), device::readPng(golden("start.png"))).differing,
      0U);
  // Nine steps down from 320,192: the exit button.
  for (int i = 0; i < 9; ++i) {
    s.tmux.keys({"C-Down"});
  }
  s.tmux.keys({"C-Space"});
  ASSERT_TRUE(s.shows("latchet ended: 0")) << s.tmux.text();

  // The session, recorded in display pixels, replays headless to the same end.
  const std::string record = slurp(dir.path() / "session.script");
  EXPECT_NE(record.find("\ndown 320 192\nup 320 192\n"), std::string::npos) << record;
  EXPECT_NE(record.find("\ndown 320 336\nup 320 336\n"), std::string::npos) << record;
  Child::Spec replay;
  replay.argv = {LATCHET, "--script", "session.script", "--snap", "replay.png"};
  replay.cwd = dir.path();
  replay.err = dir / "replay-stderr.txt";
  Child headless(replay);
  ASSERT_EQ(headless.wait(), 0) << headless.err();
  EXPECT_EQ(device::compare(device::readPng(dir / "end.png"), device::readPng(dir / "replay.png"))
                .differing,
            0U);
}

TEST(Terminal, ATooSmallTerminalSaysSoUntilItIsMadeLarger) {
  const test_support::TempDir dir;
  // 30 columns: the message is wrapped at its spaces, so that the size it needs stays whole.
  const Session s(dir, 30, 10, "");
  ASSERT_TRUE(s.shows("The terminal is too small:")) << s.tmux.text();
  EXPECT_TRUE(s.shows("30x10.")) << s.tmux.text();
  EXPECT_TRUE(s.shows("least 40x16.")) << s.tmux.text();
  s.tmux.resize(160, 61);
  ASSERT_TRUE(s.shows("Ctrl-Q quit")) << s.tmux.text();
  EXPECT_EQ(s.tmux.text().find("too small"), std::string::npos);
  s.tmux.keys({"C-c"});
  EXPECT_TRUE(s.shows("latchet ended: 0")) << s.tmux.text();
}

TEST(Terminal, ATraceToTheSameTerminalIsRefusedBeforeAnythingRuns) {
  const test_support::TempDir dir;
  const Session s(dir, 160, 40, "--device terminal --trace -");
  ASSERT_TRUE(s.shows("latchet ended: 2")) << s.tmux.text();
  EXPECT_NE(s.tmux.text().find("the trace would go to standard error"), std::string::npos)
      << s.tmux.text();
}

}  // namespace

// The bounds of the active form's objects over the display, in the desktop window (the
// window's pixels read back from the X server) and in the terminal (tmux's screen): drawn with
// --bounds from the start, hidden and shown again with F2, never in the display memory (F12's
// pictures are the golden ones), and a tap while they are shown still reaches the application.
#include <gtest/gtest.h>

#include <cstdint>

#include "device/bounds.h"
#include "device/png.h"
#include "device/terminal/layout.h"
#include "harness.h"
#include "pictures.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace interactive;

std::uint32_t rgbOf(device::BoundsObject::Kind kind) {
  return device::boundsStyle(kind).colour & 0xFFFFFFU;
}

TEST(Bounds, TheWindowDrawsThemOverTheDisplayAndF2HidesAndShowsThem) {
  const test_support::TempDir dir;
  const XServer x(dir.path());
  Child latchet(x.program({LATCHET, "--bounds", "--scale", "1", "--look", "classic"}, dir.path()));
  const std::string window = x.waitForWindow("latchet");
  ASSERT_FALSE(window.empty()) << "no window; latchet said: " << latchet.err();
  x.xdotool({"mousemove", "--window", window, "10", "10"});
  // The form is on the screen once the program waits for input; F12's answer says it does. Its
  // picture is the display memory's, without the bounds.
  x.xdotool({"key", "F12"});
  expectSamePicture(nthPicture(latchet, dir.path(), 1), golden("start.png"));

  const device::DisplayImage start = device::readPng(golden("start.png"));
  const auto plain = [&start](int px, int py) { return start.ink(px, py) ? 0x000000U : 0xFFFFFFU; };
  // The lock button (220,160 200x80) in the controls' colour, its edges; the padlock's canvas
  // (296,92 48x48) in the canvases' dashes; inside them, the display as it is.
  Screenshot shot = shoot(x, window, dir / "bounds.png");
  ASSERT_EQ(shot.width, 640);
  const std::uint32_t control = rgbOf(device::BoundsObject::Kind::Control);
  for (int y = 176; y < 240; ++y) {  // below its label
    EXPECT_EQ(shot.at(220, y), control) << y;
    EXPECT_EQ(shot.at(419, y), control) << y;
  }
  int canvas = 0;
  for (int px = 296; px < 344; ++px) {
    canvas += shot.at(px, 139) == rgbOf(device::BoundsObject::Kind::Canvas) ? 1 : 0;
  }
  EXPECT_GT(canvas, 10);
  EXPECT_LT(canvas, 48);
  EXPECT_EQ(shot.at(320, 230), plain(320, 230));
  EXPECT_EQ(shot.at(10, 470), plain(10, 470));

  // F2: the window shows the display alone.
  x.xdotool({"key", "F2"});
  EXPECT_TRUE(waitFor([&] {
    shot = shoot(x, window, dir / "hidden.png");
    return shot.width == 640 && shot.at(220, 200) == plain(220, 200);
  }));
  int unlike = 0;
  for (int y = 0; y < 480; ++y) {
    for (int px = 0; px < 640; ++px) {
      unlike += shot.at(px, y) == plain(px, y) ? 0 : 1;
    }
  }
  EXPECT_EQ(unlike, 0);

  // F2 again shows them; a tap on the lock button goes to the application all the same.
  x.xdotool({"key", "F2"});
  EXPECT_TRUE(waitFor([&] {
    shot = shoot(x, window, dir / "again.png");
    return shot.width == 640 && shot.at(220, 200) == control;
  }));
  x.xdotool({"mousemove", "--window", window, "320", "200", "click", "1"});
  x.xdotool({"key", "F12"});
  expectSamePicture(nthPicture(latchet, dir.path(), 2), golden("locked.png"));
  ASSERT_EQ(runCommand({X_CLOSE, window}, x.env(), dir.path()).status, 0);
  EXPECT_EQ(latchet.wait(), 0) << latchet.err();
}

TEST(Bounds, TheTerminalDrawsThemInColourAndF2HidesAndShowsThem) {
  const test_support::TempDir dir;
  const Tmux tmux(
      dir.path(), 160, 61,
      "cd '" + dir.path().string() + "' && '" + std::string(LATCHET) +
          "' --device terminal --bounds; echo \"latchet ended: $?\"; exec sleep 100000");
  const auto shows = [&tmux](const std::string& text) {
    return waitFor([&] { return tmux.text().find(text) != std::string::npos; });
  };
  ASSERT_TRUE(shows("F2 bounds")) << tmux.text();
  ASSERT_TRUE(shows("Latchet_BTN")) << tmux.text();
  EXPECT_TRUE(shows("Exit_BTN")) << tmux.text();
  // In the controls' colour (tmux's capture with its escape sequences).
  const std::string coloured = tmux.run({"capture-pane", "-p", "-e"}).out;
  const std::string red =
      std::to_string(device::boundsStyle(device::BoundsObject::Kind::Control).terminalColour);
  EXPECT_NE(coloured.find("\x1b[" + red + "m"), std::string::npos) << coloured;
  tmux.keys({"F2"});
  EXPECT_TRUE(waitFor([&] { return tmux.text().find("Latchet_BTN") == std::string::npos; }))
      << tmux.text();
  tmux.keys({"F2"});
  EXPECT_TRUE(shows("Latchet_BTN")) << tmux.text();
  // The picture is the display memory's.
  tmux.keys({"F12"});
  ASSERT_TRUE(shows("picture written to")) << tmux.text();
  const fs::path picture = dir.path() / "latchet-1.png";
  ASSERT_TRUE(waitFor([&] { return fs::exists(picture); }));
  expectSamePicture(picture.string(), golden("start.png"));
  tmux.keys({"C-q"});
  EXPECT_TRUE(shows("latchet ended: 0")) << tmux.text();
}

}  // namespace

// The desktop window on a real X server, driven by real X input: the default device where
// there is a display, a tap on the lock button, pictures taken with F12 (the simulator's own
// pictures of the display memory), and closing the window as a window manager does.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>

#include "device/png.h"
#include "harness.h"
#include "pictures.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace interactive;

TEST(Window, TapTheLockButtonTakePicturesAndCloseTheWindow) {
  const test_support::TempDir dir;
  const XServer x(dir.path());
  // The window by default, at the default scale: on the 1280x1024 screen, 2 (the picture and
  // a title bar fit twice the size, not three times).
  Child::Spec spec = x.program({LATCHET, "--snap", "end.png"}, dir.path());
  spec.out = dir / "stdout.txt";
  Child latchet(spec);

  const std::string window = x.waitForWindow("latchet");
  ASSERT_FALSE(window.empty()) << "no window; latchet said: " << latchet.err() << "the X server on "
                               << x.display() << " said: " << x.log();
  const std::string geometry = x.xdotool({"getwindowgeometry", window}).out;
  EXPECT_NE(geometry.find("Geometry: 1280x960"), std::string::npos) << geometry;

  // The pointer over the window, so that the keys go to it.
  x.xdotool({"mousemove", "--window", window, "10", "10"});
  x.xdotool({"key", "F12"});
  expectSamePicture(nthPicture(latchet, dir.path(), 1), golden("start.png"));
  // Left alone, the window waits on the X server: it wakes no more (a poll would, every turn).
  EXPECT_LE(wakeupsWhileIdle(latchet.pid()), 2);

  // The lock button's middle, 320,200 on the display, is 640,400 in the window at scale 2.
  x.xdotool({"mousemove", "--window", window, "640", "400", "click", "1"});
  x.xdotool({"key", "F12"});
  expectSamePicture(nthPicture(latchet, dir.path(), 2), golden("locked.png"));

  ASSERT_EQ(runCommand({X_CLOSE, window}, x.env(), dir.path()).status, 0);
  EXPECT_EQ(latchet.wait(), 0) << latchet.err();
  EXPECT_EQ(latchet.out(), "");
  expectSamePicture((dir.path() / "end.png").string(), golden("locked.png"));
}

// What the window shows: each display pixel as a square of the scale, ink and paper in the
// look's colours.
TEST(Window, ShowsTheDisplayAtItsScaleInTheColoursOfItsLook) {
  struct Case {
    const char* look;
    int scale;
    std::uint32_t ink, paper;
  } cases[] = {
      {"panel", 2, 0x101410, 0xC5CDB6},
      {"classic", 1, 0x000000, 0xFFFFFF},
  };
  const device::DisplayImage start = device::readPng(golden("start.png"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look);
    const test_support::TempDir dir;
    const XServer x(dir.path());
    Child latchet(
        x.program({LATCHET, "--look", c.look, "--scale", std::to_string(c.scale)}, dir.path()));
    const std::string window = x.waitForWindow("latchet");
    ASSERT_FALSE(window.empty()) << "no window; latchet said: " << latchet.err();
    // The form is on the screen once the program waits for input; F12's answer says it does.
    x.xdotool({"mousemove", "--window", window, "10", "10"});
    x.xdotool({"key", "F12"});
    nthPicture(latchet, dir.path(), 1);
    const std::string file = (dir.path() / "window.png").string();
    ASSERT_EQ(runCommand({X_SHOT, window, file}, x.env(), dir.path()).status, 0);
    const Screenshot shot = readScreenshot(file);
    ASSERT_EQ(shot.width, 640 * c.scale);
    ASSERT_EQ(shot.height, 480 * c.scale);
    int wrong = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x0 = 0; x0 < shot.width; ++x0) {
        const std::uint32_t want = start.ink(x0 / c.scale, y / c.scale) ? c.ink : c.paper;
        wrong += shot.at(x0, y) == want ? 0 : 1;
      }
    }
    EXPECT_EQ(wrong, 0);
    ASSERT_EQ(runCommand({X_CLOSE, window}, x.env(), dir.path()).status, 0);
    EXPECT_EQ(latchet.wait(), 0) << latchet.err();
  }
}

}  // namespace

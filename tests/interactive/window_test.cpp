// The desktop window on a real X server, driven by real X input: the default device where
// there is a display, a tap on the lock button, pictures taken with F12 (the simulator's own
// pictures of the display memory), and closing the window as a window manager does.
#include <gtest/gtest.h>

#include "device/png.h"
#include "harness.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace interactive;

std::string golden(const std::string& name) {
  return (fs::path(E2E_DIR) / "golden" / name).string();
}

// Waits until the run says it wrote its Nth picture, and gives the picture's file.
std::string nthPicture(const Child& latchet, const fs::path& dir, int n) {
  const std::string file = (dir / ("latchet-" + std::to_string(n) + ".png")).string();
  const std::string said = "latchet: picture written to " + file + "\n";
  waitFor([&] { return latchet.err().find(said) != std::string::npos; });
  return file;
}

void expectSamePicture(const std::string& actual, const std::string& expected) {
  ASSERT_TRUE(fs::exists(actual)) << actual;
  const device::ImageDiff diff =
      device::compare(device::readPng(actual), device::readPng(expected));
  EXPECT_EQ(diff.differing, 0U) << actual << " differs from " << expected;
}

TEST(Window, TapTheLockButtonTakePicturesAndCloseTheWindow) {
  const test_support::TempDir dir;
  const XServer x(dir.path());
  Child::Spec spec;
  spec.argv = {LATCHET, "--scale", "2", "--snap", "end.png"};  // the window by default
  spec.env = x.env();
  spec.cwd = dir.path();
  spec.out = dir / "stdout.txt";
  spec.err = dir / "stderr.txt";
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

  // The lock button's middle, 320,200 on the display, is 640,400 in the window at scale 2.
  x.xdotool({"mousemove", "--window", window, "640", "400", "click", "1"});
  x.xdotool({"key", "F12"});
  expectSamePicture(nthPicture(latchet, dir.path(), 2), golden("locked.png"));

  ASSERT_EQ(runCommand({X_CLOSE, window}, x.env(), dir.path()).status, 0);
  EXPECT_EQ(latchet.wait(), 0) << latchet.err();
  EXPECT_EQ(latchet.out(), "");
  expectSamePicture((dir.path() / "end.png").string(), golden("locked.png"));
}

}  // namespace

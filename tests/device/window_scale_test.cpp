// The window's default scale: the largest whole one at which the picture and a title bar fit
// the screen's usable area, never below 1.
#include <gtest/gtest.h>

#include "device/window/window_device.h"

namespace {

TEST(WindowScale, TheLargestWholeScaleThatFitsTheScreen) {
  struct Case {
    int width, height, screenWidth, screenHeight, scale;
  } cases[] = {
      {640, 480, 1920, 1040, 2},  // a full HD screen less its panel
      {640, 480, 1280, 1024, 2},    {640, 480, 3840, 2120, 4},
      {640, 480, 1280, 999, 1},  // 2 x 480 and the title bar do not fit in 999
      {640, 480, 1280, 1000, 2},    {640, 480, 1279, 2000, 1},  // the width decides
      {640, 480, 800, 600, 1},      {640, 480, 600, 400, 1},    // smaller than the picture: still 1
      {480, 640, 1920, 1040, 1},                                // portrait on the same screen
      {640, 480, 20000, 20000, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device::window::defaultScale(c.width, c.height, c.screenWidth, c.screenHeight),
              c.scale)
        << c.width << "x" << c.height << " on " << c.screenWidth << "x" << c.screenHeight;
  }
}

}  // namespace

// Pictures put on a surface: ink and paper both replace what was there, inside the clip only,
// wherever the picture lies (partly off the surface, at odd columns).
#include <gtest/gtest.h>

#include <vector>

#include "canvas.h"
#include "scribant/gfx/picture.h"

namespace {

using gfx_test::Canvas;
using scribant::gfx::Painter;
using scribant::gfx::Rect;
using scribant::gfx::Surface;

// A 11 x 3 checkerboard picture: ink where x + y is even.
struct Checker {
  // Each row takes two bytes, with the leftmost pixel in the highest bit. Pixel (10, 0) is in byte
  // 10 / 8 = 1 under the mask 0x80 >> 2 = 0x20. The member bits has its initializer, so it is
  // already sized and zeroed when this body runs.
  Checker() {
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 11; ++x) {
        if ((x + y) % 2 == 0) {
          bits[static_cast<std::size_t>(y * 2 + x / 8)] |=
              static_cast<std::uint8_t>(0x80U >> (x % 8));
        }
      }
    }
  }
  // Computed from the rule rather than read from bits, so the expectation does not rest on the
  // storage layout.
  bool ink(int x, int y) const { return (x + y) % 2 == 0; }
  Surface surface() { return Surface(bits, 11, 3, 2); }
  std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(6, 0);
};

TEST(Picture, ReplacesExactlyThePixelsItCoversInsideTheClip) {
  // At (-4, -1) the picture's columns 4 to 10 and rows 1 and 2 land in the top-left corner. The
  // small clip leaves only columns 3 to 6 of the picture's row 1.
  const struct Case {
    const char* what;
    int x, y;
    Rect clip;
  } cases[] = {
      {"inside, at an odd column", 5, 2, {0, 0, 30, 10}},
      {"off the top-left corner", -4, -1, {0, 0, 30, 10}},
      {"off the bottom-right corner", 25, 8, {0, 0, 30, 10}},
      {"clipped to a small rectangle", 3, 3, {6, 4, 4, 1}},
      {"entirely outside the clip", 3, 3, {20, 0, 5, 5}},
      {"far outside the surface", -1000, 5000, {0, 0, 30, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // On a blank canvas only wrongly handled ink would show, and on a full one only paper, so each
    // case runs on both.
    for (const std::uint8_t fill : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
      Canvas canvas(30, 10, 0, fill);
      Painter painter(canvas.surface());
      painter.setClip(c.clip);
      Checker picture;
      const Surface pictureSurface = picture.surface();
      scribant::gfx::drawPicture(painter, c.x, c.y, pictureSurface);
      for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 30; ++x) {
          const bool covered =
              x >= c.x && x < c.x + 11 && y >= c.y && y < c.y + 3 && c.clip.contains(x, y);
          // Pixels that are not covered must keep the fill they started with.
          const bool expected = covered ? picture.ink(x - c.x, y - c.y) : fill != 0;
          ASSERT_EQ(canvas.pixel(x, y), expected) << x << "," << y;
        }
      }
      EXPECT_TRUE(canvas.outsideUntouched());
    }
  }
}

}  // namespace

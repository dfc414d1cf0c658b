// Saving and restoring what a rectangle covers.
#include <gtest/gtest.h>

#include <climits>

#include "canvas.h"
#include "scribant/gfx/painter.h"

namespace {

using gfx_test::Canvas;
using scribant::gfx::kSolid;
using scribant::gfx::Painter;
using scribant::gfx::Rect;
using scribant::gfx::SavedArea;

// Each test fills a canvas with a patterned texture, saves a rectangle through a Painter, spoils
// the pixels and restores, then compares the canvas with what the pattern predicts. Because the
// texture varies along both axes, bits put back in the wrong place show up as mismatches. The last
// test expects a saved area that does not match its surface or its bytes to throw.
bool texture(int x, int y) {
  return (x * x + 3 * y) % 7 < 3;
}

TEST(SaveRestore, PutsBackTheAreaAndOnlyTheArea) {
  const Rect rects[] = {{3, 2, 13, 5}, {0, 0, 45, 20}, {8, 4, 8, 8}, {9, 9, 1, 1}, {43, 0, 2, 20}};
  for (const Rect& r : rects) {
    Canvas canvas(45, 20);
    canvas.setEach(texture);
    Painter p(canvas.surface());
    const SavedArea saved = p.save(r);
    EXPECT_EQ(saved.area, r);
    p.fill({0, 0, 45, 20}, kSolid);  // the notice draws over it, and more
    p.restore(saved);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 45; ++x) {
        // Inside r the texture is back; outside it the solid fill must remain.
        ASSERT_EQ(canvas.pixel(x, y), r.contains(x, y) ? texture(x, y) : true)
            << x << "," << y << "\n"
            << canvas.picture();
      }
    }
    ASSERT_TRUE(canvas.outsideUntouched());
  }
}

TEST(SaveRestore, IsClippedToTheSurfaceButNotToTheClipRectangle) {
  Canvas canvas(30, 12);
  canvas.setEach(texture);
  Painter p(canvas.surface());
  p.setClip({10, 3, 5, 5});
  const SavedArea saved = p.save({-5, -5, 20, 40});
  // Columns -5 to 14 keep 0 to 14, so the width is 15; the 5x5 clip plays no part.
  EXPECT_EQ(saved.area, (Rect{0, 0, 15, 12}));
  // Without this the invert would change only the clip square.
  p.resetClip();
  p.invert({0, 0, 30, 12});
  p.setClip({10, 3, 5, 5});
  p.restore(saved);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 30; ++x) {
      ASSERT_EQ(canvas.pixel(x, y), x < 15 ? texture(x, y) : !texture(x, y)) << x << "," << y;
    }
  }
  for (const Rect& outside :
       {Rect{30, 0, 5, 5}, Rect{INT_MIN, INT_MIN, 10, 10}, Rect{2, 2, -3, 4}}) {
    const SavedArea none = p.save(outside);
    EXPECT_TRUE(none.area.empty());
    EXPECT_TRUE(none.bytes.empty());
    p.restore(none);  // nothing to put back
  }
}

TEST(SaveRestore, RefusesAnAreaThatDoesNotFitTheSurface) {
  Canvas big(64, 32), small(16, 8);
  // This area reaches column 33 and row 13, past the 16x8 surface.
  const SavedArea saved = Painter(big.surface()).save({4, 4, 30, 10});
  Painter p(small.surface());
  EXPECT_THROW(p.restore(saved), std::invalid_argument);
  SavedArea shortened = Painter(small.surface()).save({1, 1, 10, 4});
  shortened.bytes.pop_back();
  EXPECT_THROW(p.restore(shortened), std::invalid_argument);
  // An empty area must carry no bytes.
  EXPECT_THROW(p.restore(SavedArea{Rect{}, {1, 2, 3}}), std::invalid_argument);
  EXPECT_TRUE(small.outsideUntouched());
}

}  // namespace

// Lines.
#include <gtest/gtest.h>

#include <climits>

#include "canvas.h"
#include "scribant/gfx/painter.h"

namespace {

using gfx_test::Canvas;
using scribant::gfx::kGrey;
using scribant::gfx::kPaper;
using scribant::gfx::kSolid;
using scribant::gfx::Painter;
using scribant::gfx::Rect;

// A line wider than tall has one pixel in each column, at the nearest row; a taller one has one in
// each row. From (0, 0) to (6, 2), column 2 lies at 0.67 and goes to row 1, column 5 at 1.67 and
// goes to row 2.
TEST(Line, IncludesBothEndsAndDoesNotDependOnTheirOrder) {
  struct Case {
    int x0, y0, x1, y1;
    const char* picture;
  } cases[] = {
      {0, 0, 6, 2,
       "##.....\n"
       "..###..\n"
       ".....##\n"
       ".......\n"},
      {0, 2, 6, 0,
       ".....##\n"
       "..###..\n"
       "##.....\n"
       ".......\n"},
      {1, 0, 2, 3,
       ".#.....\n"
       ".#.....\n"
       "..#....\n"
       "..#....\n"},
      {0, 0, 3, 3,
       "#......\n"
       ".#.....\n"
       "..#....\n"
       "...#...\n"},
      {4, 1, 4, 1,
       ".......\n"
       "....#..\n"
       ".......\n"
       ".......\n"},
  };
  for (const Case& c : cases) {
    // Both directions are held to one picture, so rounding may not depend on which end the drawing
    // starts from.
    Canvas forward(7, 4), backward(7, 4);
    Painter(forward.surface()).line(c.x0, c.y0, c.x1, c.y1);
    Painter(backward.surface()).line(c.x1, c.y1, c.x0, c.y0);
    EXPECT_EQ(forward.picture(), c.picture) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    EXPECT_EQ(backward.picture(), c.picture);
  }
}

TEST(Line, HorizontalAndVerticalTakeThePattern) {
  // The canvas starts as all ink, so the paper pixels of a pattern show as changes.
  Canvas canvas(16, 4, 0, 0xFF);
  Painter p(canvas.surface());
  // Columns 2 to 13 are drawn, both included. The pattern goes by surface column, so the even
  // columns 2 to 12 turn to paper although the line itself starts at 2.
  p.hline(13, 2, 0, kGrey);  // row 0 of grey: 0x55
  p.vline(1, 3, 1, kPaper);  // ends swapped
  p.vline(0, 1, 3, kGrey);   // column 0 of grey: ink on rows 1 and 3 (0xAA), paper on row 2
  EXPECT_EQ(canvas.picture(),
            "##.#.#.#.#.#.###\n"
            "#.##############\n"
            "..##############\n"
            "#.##############\n");
}

// A clipped line must keep the slope and rounding of its original ends. Starting afresh from the
// point where it enters the clip could shift pixels by one.
TEST(Line, ClippingKeepsThePixelsTheLineHasWithoutIt) {
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{-30, -7, 70, 33}, {5, -40, 30, 60},    {-5, 25, 50, -3},
               {0, 12, 39, 12},   {20, -100, 20, 100}, {-1000, 1, 1000, 19}};
  const Rect clip{4, 3, 29, 11};
  for (const Case& c : cases) {
    Canvas whole(40, 24), clipped(40, 24);
    Painter(whole.surface()).line(c.x0, c.y0, c.x1, c.y1);
    Painter p(clipped.surface());
    p.setClip(clip);
    p.line(c.x0, c.y0, c.x1, c.y1);
    // Straight lines along the clip rectangle's edges, just inside and just outside.
    for (const int y : {clip.y - 1, clip.y, clip.bottom() - 1, clip.bottom()}) {
      p.hline(0, 39, y);
      Painter(whole.surface()).hline(0, 39, y);
    }
    // The clip holds columns 4 to 32 and rows 3 to 13, so lines on columns 4 and 32 show while
    // those on 3 and 33 must not.
    for (const int x : {clip.x - 1, clip.x, clip.right() - 1, clip.right()}) {
      p.vline(x, 0, 23);
      Painter(whole.surface()).vline(x, 0, 23);
    }
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 40; ++x) {
        ASSERT_EQ(clipped.pixel(x, y), clip.contains(x, y) && whole.pixel(x, y))
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1 << " at " << x << "," << y;
      }
    }
  }
}

TEST(Line, HugeCoordinatesDrawOnlyWhatIsOnTheSurface) {
  Canvas canvas(20, 12);
  Painter p(canvas.surface());
  // The distance between these ends is 2^32 - 1, more than a 32-bit int holds.
  p.line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // the diagonal through (0, 0)
  p.hline(INT_MIN, INT_MAX, 11);
  p.vline(19, INT_MAX, INT_MIN);
  p.line(INT_MIN, 5, INT_MAX, 5, kSolid);
  // This lies far below the surface and adds nothing, so the expected pixels have no term for it.
  p.line(0, INT_MAX, 5, INT_MAX);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(canvas.pixel(x, y), x == y || y == 11 || x == 19 || y == 5) << x << "," << y;
    }
  }
  EXPECT_TRUE(canvas.outsideUntouched());
}

}  // namespace

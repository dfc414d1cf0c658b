// Fills, erasing and inverting: exact bytes, clipping, rounded corners.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "canvas.h"
#include "scribant/gfx/painter.h"

namespace {

using gfx_test::Canvas;
using scribant::gfx::insideShape;
using scribant::gfx::kGrey;
using scribant::gfx::kPaper;
using scribant::gfx::kSolid;
using scribant::gfx::Painter;
using scribant::gfx::Pattern;
using scribant::gfx::Rect;
using scribant::gfx::rowInset;
using scribant::gfx::shapeRow;
using scribant::gfx::Span;

enum class Op { Fill, Erase, Invert, Dim };

void apply(Painter& p, Op op, const Rect& r, const Pattern& pattern, int d = 0) {
  switch (op) {
    case Op::Fill:
      p.fill(r, pattern, d);
      break;
    case Op::Erase:
      p.erase(r, d);
      break;
    case Op::Invert:
      p.invert(r, d);
      break;
    case Op::Dim:
      p.dim(r, pattern, d);
      break;
  }
}

TEST(Fill, WritesExactBytesAtUnalignedEdges) {
  struct Case {
    Op op;
    std::uint8_t background;
    Rect r;
    Pattern pattern;
    std::vector<std::uint8_t> row0, row1;
  } cases[] = {
      {Op::Fill, 0x00, {0, 0, 8, 1}, kSolid, {0xFF, 0x00, 0x00, 0x00}, {0, 0, 0, 0}},
      {Op::Fill, 0x00, {3, 0, 7, 1}, kSolid, {0x1F, 0xC0, 0x00, 0x00}, {0, 0, 0, 0}},
      {Op::Fill, 0x00, {3, 0, 2, 1}, kSolid, {0x18, 0x00, 0x00, 0x00}, {0, 0, 0, 0}},
      {Op::Fill, 0x00, {7, 0, 10, 1}, kSolid, {0x01, 0xFF, 0x80, 0x00}, {0, 0, 0, 0}},
      {Op::Fill, 0x00, {1, 0, 30, 2}, kSolid, {0x7F, 0xFF, 0xFF, 0xFE}, {0x7F, 0xFF, 0xFF, 0xFE}},
      {Op::Fill, 0x00, {0, 0, 32, 2}, kGrey, {0x55, 0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA, 0xAA}},
      // The pattern is aligned to the surface, not to the rectangle.
      {Op::Fill, 0x00, {5, 1, 6, 1}, kGrey, {0, 0, 0, 0}, {0x02, 0xA0, 0x00, 0x00}},
      // Pattern zeros are paper: a grey fill over ink clears half the pixels.
      {Op::Fill, 0xFF, {4, 0, 8, 1}, kGrey, {0xF5, 0x5F, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {Op::Erase, 0xFF, {3, 0, 7, 1}, kSolid, {0xE0, 0x3F, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {Op::Erase, 0xFF, {9, 1, 23, 1}, kSolid, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0x80, 0x00, 0x00}},
      {Op::Invert, 0x0F, {2, 0, 12, 1}, kSolid, {0x30, 0xF3, 0x0F, 0x0F}, {0x0F, 0x0F, 0x0F, 0x0F}},
      {Op::Invert, 0x0F, {0, 0, 32, 1}, kSolid, {0xF0, 0xF0, 0xF0, 0xF0}, {0x0F, 0x0F, 0x0F, 0x0F}},
      {Op::Invert, 0x00, {31, 1, 1, 1}, kSolid, {0, 0, 0, 0}, {0x00, 0x00, 0x00, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rect " << c.r.x << "," << c.r.y << " " << c.r.width << "x"
                                    << c.r.height << " op " << static_cast<int>(c.op));
    Canvas canvas(32, 3, 0, c.background);
    Painter p(canvas.surface());
    apply(p, c.op, c.r, c.pattern);
    EXPECT_EQ(canvas.rowBytes(0), c.row0);
    EXPECT_EQ(canvas.rowBytes(1), c.row1);
    EXPECT_EQ(canvas.rowBytes(2), std::vector<std::uint8_t>(4, c.background));
    EXPECT_TRUE(canvas.outsideUntouched());
  }
}

// A background with some of everything, so that erasing and inverting show.
bool texture(int x, int y) {
  return ((x * 7 + y * 3) % 5) < 2;
}

TEST(Fill, TouchesExactlyTheClippedRectangle) {
  const Rect rects[] = {
      {0, 0, 45, 20},
      {1, 1, 1, 1},
      {7, 2, 2, 9},
      {8, 3, 16, 4},
      {5, 0, 33, 1},
      {-5, -3, 12, 8},
      {40, 15, 20, 20},
      {-100, 4, 1000, 2},
      {44, 19, 1, 1},
      {45, 0, 5, 5},
      {0, 20, 5, 5},
      {-10, -10, 10, 10},
      {3, 3, 0, 5},
      {3, 3, 5, 0},
      {3, 3, -4, 5},
      {3, 3, 5, -4},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MAX - 3, 2, INT_MAX, 3},
      {-2000000000, 5, INT_MAX, 2},
      {10, INT_MIN, 3, INT_MAX},
  };
  const Rect clips[] = {{0, 0, 45, 20}, {6, 2, 21, 13}, {-20, -20, 30, 30}, {50, 50, 10, 10}};
  const Pattern patterns[] = {kSolid, kGrey, {{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}}};
  for (const Rect& clip : clips) {
    for (const Rect& r : rects) {
      for (const Op op : {Op::Fill, Op::Erase, Op::Invert}) {
        for (const Pattern& pattern : patterns) {
          SCOPED_TRACE(testing::Message()
                       << "rect " << r.x << "," << r.y << " " << r.width << "x" << r.height
                       << " clip " << clip.x << "," << clip.y << " op " << static_cast<int>(op));
          Canvas canvas(45, 20);  // 45: the last byte of a row is partly outside the surface
          canvas.setEach(texture);
          Painter p(canvas.surface());
          p.setClip(clip);
          apply(p, op, r, pattern);
          const Rect touched = r.intersect(clip).intersect({0, 0, 45, 20});
          for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 45; ++x) {
              const bool before = texture(x, y);
              bool want = before;
              if (touched.contains(x, y)) {
                want = op == Op::Fill ? pattern.bit(x, y) : op == Op::Erase ? false : !before;
              }
              ASSERT_EQ(canvas.pixel(x, y), want) << "at " << x << "," << y << "\n"
                                                  << canvas.picture();
            }
          }
          ASSERT_TRUE(canvas.outsideUntouched());
          if (op != Op::Fill) {
            break;  // erase and invert take no pattern
          }
        }
      }
    }
  }
}

// Runs of eight bytes and more go in pieces of eight or sixteen bytes, with a last piece that may
// overlap the one before it: every start column within a byte and every run length up to a few
// pieces, on rows with and without padding after them.
TEST(Fill, LongRunsAtEveryAlignmentTouchExactlyTheirPixels) {
  constexpr int kWidth = 432;  // runs of up to 54 bytes: pieces of 8 and of 16 bytes, several
  for (const int stride : {0, kWidth / 8}) {  // with the canvas's padding byte, and without
    for (const Op op : {Op::Fill, Op::Erase, Op::Invert}) {
      Canvas canvas(kWidth, 3, stride);
      Painter p(canvas.surface());
      canvas.setEach(texture);
      const std::vector<std::uint8_t> above = canvas.rowBytes(0), below = canvas.rowBytes(2);
      for (int x = 0; x < 9; ++x) {
        for (int width = 1; width + x <= kWidth; ++width) {
          SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " stride " << stride
                                          << " columns " << x << ".." << x + width - 1);
          std::vector<std::uint8_t> want(kWidth / 8);
          for (int px = 0; px < kWidth; ++px) {
            bool ink = texture(px, 1);
            if (px >= x && px < x + width) {
              ink = op == Op::Fill ? kGrey.bit(px, 1) : op == Op::Erase ? false : !ink;
            }
            if (ink) {
              std::uint8_t& byte = want[static_cast<std::size_t>(px / 8)];
              byte = static_cast<std::uint8_t>(byte | (0x80U >> (px % 8)));
            }
          }
          apply(p, op, {x, 1, width, 1}, kGrey);
          ASSERT_EQ(canvas.rowBytes(1), want);
          ASSERT_EQ(canvas.rowBytes(0), above);
          ASSERT_EQ(canvas.rowBytes(2), below);
          ASSERT_TRUE(canvas.outsideUntouched());
          canvas.setEach(texture);
        }
      }
    }
  }
}

TEST(Invert, TwiceRestoresEveryPixel) {
  const Rect rects[] = {
      {0, 0, 64, 24}, {3, 1, 50, 7}, {9, 9, 1, 1}, {-4, 5, 20, 40}, {60, 2, 9, 9}};
  for (const Rect& r : rects) {
    for (const int d : {0, 3, 4, 9, 16, 100}) {
      Canvas canvas(64, 24);
      canvas.setEach(texture);
      Canvas reference(64, 24);
      reference.setEach(texture);
      Painter p(canvas.surface());
      p.invert(r, d);
      p.invert(r, d);
      for (int y = 0; y < 24; ++y) {
        EXPECT_EQ(canvas.rowBytes(y), reference.rowBytes(y)) << "d " << d << " row " << y;
      }
    }
  }
}

TEST(Painter, ClipIsHeldToTheSurface) {
  Canvas canvas(20, 10);
  Painter p(canvas.surface());
  EXPECT_EQ(p.clip(), (Rect{0, 0, 20, 10}));
  p.setClip({-5, 4, 100, 3});
  EXPECT_EQ(p.clip(), (Rect{0, 4, 20, 3}));
  p.setClip({30, 0, 5, 5});
  EXPECT_TRUE(p.clip().empty());
  p.fill({0, 0, 20, 10}, kSolid);
  EXPECT_EQ(canvas.picture(), Canvas(20, 10).picture());  // nothing drawn with an empty clip
  p.resetClip();
  EXPECT_EQ(p.clip(), (Rect{0, 0, 20, 10}));
}

TEST(Surface, RefusesMemoryThatDoesNotHoldItsRows) {
  std::vector<std::uint8_t> bytes(30);
  EXPECT_THROW(scribant::gfx::Surface(bytes, 16, 16, 2), std::invalid_argument);  // 32 bytes
  EXPECT_THROW(scribant::gfx::Surface(bytes, 17, 10, 2), std::invalid_argument);  // row of 3
  EXPECT_THROW(scribant::gfx::Surface(bytes, -1, 10, 2), std::invalid_argument);
  EXPECT_NO_THROW(scribant::gfx::Surface(bytes, 16, 15, 2));
  scribant::gfx::Surface s(bytes, 16, 15, 2);
  s.set(-1, 0, true);
  s.set(16, 0, true);
  s.set(0, 15, true);
  EXPECT_FALSE(s.pixel(-1, 0));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 30);
}

// Rounded corners.

TEST(RoundedShape, IsSymmetricInsideTheRectangleAndConvex) {
  for (const int w : {1, 2, 5, 8, 13, 40}) {
    for (const int h : {1, 3, 8, 11, 40}) {
      for (const int d : {1, 2, 3, 4, 5, 7, 8, 9, 16, 25, 40, 1000}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h << " d " << d);
        const Rect r{3, -2, w, h};
        int previous = INT_MAX;
        for (int j = 0; j < h; ++j) {
          const Span s = shapeRow(r, d, r.y + j);
          ASSERT_LT(s.x0, s.x1) << "row " << j << " is empty";
          EXPECT_GE(s.x0, r.x);
          EXPECT_LE(s.x1, r.right());
          EXPECT_EQ(s.x0 - r.x, r.right() - s.x1) << "row " << j << " not symmetric left/right";
          EXPECT_EQ(s, (shapeRow(r, d, r.bottom() - 1 - j))) << "row " << j << " top/bottom";
          if (j <= (h - 1) / 2) {
            EXPECT_LE(s.x0 - r.x, previous) << "the top half must widen downwards";
            previous = s.x0 - r.x;
          }
        }
        EXPECT_EQ(shapeRow(r, d, r.y - 1), Span{});
        EXPECT_EQ(shapeRow(r, d, r.bottom()), Span{});
      }
    }
  }
}

TEST(RoundedShape, CornersAreQuarterCirclesOfTheDiameterHeldToTheSmallerSide) {
  // Row 0 of a corner square of side d: the first pixel whose centre is in the circle.
  EXPECT_EQ(rowInset(20, 0, 0), 0);
  EXPECT_EQ(rowInset(20, 3, 0), 0);  // up to 3 every centre is inside
  EXPECT_EQ(rowInset(20, 4, 0), 1);
  EXPECT_EQ(rowInset(20, 4, 1), 0);
  EXPECT_EQ(rowInset(20, 4, 19), 1);  // the bottom mirrors the top
  // d = 10: the centres (i + 0.5, j + 0.5) within radius 5 of (5, 5).
  const int insets10[] = {3, 1, 1, 0, 0};
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(rowInset(10, 10, j), insets10[j]) << j;
  }
  // The diameter is held to the smaller side: 10x6 rounds as with d = 6.
  for (int y = 0; y < 6; ++y) {
    EXPECT_EQ(shapeRow({0, 0, 10, 6}, 1000, y), shapeRow({0, 0, 10, 6}, 6, y)) << y;
  }
  EXPECT_EQ(scribant::gfx::effectiveDiameter({0, 0, 10, 6}, 1000), 6);
  EXPECT_EQ(scribant::gfx::effectiveDiameter({0, 0, 10, 6}, -5), 0);
}

// A shape is drawn with the insets of its corner rows taken one after the other; they must be
// the ones rowInset gives, from whichever row the clip lets the walk start.
TEST(RoundedShape, CornerInsetsInOrderAreTheRowInsets) {
  for (int d = 0; d <= 260; ++d) {
    for (const int first : {0, 1, 2, d / 4, d / 2 - 1, d / 2, d / 2 + 3}) {
      if (first < 0) {
        continue;
      }
      scribant::gfx::CornerInsets insets(d, first);
      for (int j = first; j < d / 2 + 2; ++j, insets.next()) {
        ASSERT_EQ(insets.inset(), rowInset(2 * d + 4, d, j)) << "d " << d << " row " << j;
      }
    }
  }
  // A corner far larger than any display, started where the clip would start it.
  const int d = 2000000000;
  scribant::gfx::CornerInsets insets(d, 12345);
  for (int j = 12345; j < 12345 + 500; ++j, insets.next()) {
    ASSERT_EQ(insets.inset(), rowInset(d, d, j)) << "row " << j;
  }
}

TEST(RoundedShape, ALargeDiameterOnASquareIsADisc) {
  Canvas canvas(12, 12);
  Painter p(canvas.surface());
  p.fill({0, 0, 12, 12}, kSolid, 12);
  EXPECT_EQ(canvas.picture(),
            "....####....\n"
            "..########..\n"
            ".##########.\n"
            ".##########.\n"
            "############\n"
            "############\n"
            "############\n"
            "############\n"
            ".##########.\n"
            ".##########.\n"
            "..########..\n"
            "....####....\n");
}

// Dimming keeps the ink only where the pattern has a bit; paper stays paper.
TEST(RoundedShape, FillEraseInvertAndDimTouchExactlyTheShapeClipped) {
  const Rect rects[] = {{2, 3, 30, 14}, {-6, -4, 20, 20}, {5, 1, 9, 40}, {0, 0, 48, 20}};
  const Rect clip{1, 2, 40, 15};
  for (const Rect& r : rects) {
    for (const int d : {0, 4, 7, 10, 16, 60}) {
      for (const Op op : {Op::Fill, Op::Erase, Op::Invert, Op::Dim}) {
        Canvas canvas(48, 20);
        canvas.setEach(texture);
        Painter p(canvas.surface());
        p.setClip(clip);
        apply(p, op, r, kGrey, d);
        for (int y = 0; y < 20; ++y) {
          for (int x = 0; x < 48; ++x) {
            const bool before = texture(x, y);
            bool want = before;
            if (clip.contains(x, y) && insideShape(r, d, x, y)) {
              want = op == Op::Fill    ? kGrey.bit(x, y)
                     : op == Op::Erase ? false
                     : op == Op::Dim   ? before && kGrey.bit(x, y)
                                       : !before;
            }
            ASSERT_EQ(canvas.pixel(x, y), want) << "d " << d << " at " << x << "," << y;
          }
        }
        ASSERT_TRUE(canvas.outsideUntouched());
      }
    }
  }
}

// Rows that fill a surface without padding from edge to edge are one stretch of memory; only
// the rows inside the clip change, and a pattern whose rows differ keeps them.
TEST(Fill, WholeRowsOfASurfaceWithoutPadding) {
  const Rect rects[] = {{0, 0, 48, 20}, {-5, 2, 60, 7}, {0, 0, 47, 20}, {1, 0, 47, 20}};
  const Rect clips[] = {{0, 0, 48, 20}, {0, 3, 48, 10}, {0, 3, 40, 10}};
  const Pattern patterns[] = {
      kSolid, kGrey, kPaper, {{0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C}}};
  for (const Rect& clip : clips) {
    for (const Rect& r : rects) {
      for (const Pattern& pattern : patterns) {
        SCOPED_TRACE(testing::Message() << "rect " << r.x << "," << r.y << " " << r.width << "x"
                                        << r.height << " clip " << clip.y << "+" << clip.height
                                        << " pattern " << int{pattern.rows[0]});
        Canvas canvas(48, 20, 6);
        canvas.setEach(texture);
        Painter p(canvas.surface());
        p.setClip(clip);
        p.fill(r, pattern);
        const Rect touched = r.intersect(clip);
        for (int y = 0; y < 20; ++y) {
          for (int x = 0; x < 48; ++x) {
            const bool want = touched.contains(x, y) ? pattern.bit(x, y) : texture(x, y);
            ASSERT_EQ(canvas.pixel(x, y), want) << "at " << x << "," << y;
          }
        }
        ASSERT_TRUE(canvas.outsideUntouched());
      }
    }
  }
}

TEST(Fill, PaperPatternIsErase) {
  Canvas a(30, 10, 0, 0xFF), b(30, 10, 0, 0xFF);
  Painter(a.surface()).fill({3, 2, 20, 5}, kPaper, 6);
  Painter(b.surface()).erase({3, 2, 20, 5}, 6);
  EXPECT_EQ(a.picture(), b.picture());
}

}  // namespace

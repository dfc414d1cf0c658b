// Frames: the rectangle each type occupies and the pixels it draws.
#include <gtest/gtest.h>

#include <climits>

#include "canvas.h"
#include "scribant/gfx/painter.h"

namespace {

using gfx_test::Canvas;
using scribant::gfx::frameRect;
using scribant::gfx::FrameType;
using scribant::gfx::insideShape;
using scribant::gfx::kGrey;
using scribant::gfx::kSolid;
using scribant::gfx::Painter;
using scribant::gfx::Pattern;
using scribant::gfx::Rect;

// frameRect and the frames under test take the type as a 16-bit number, so the tests can also pass
// values that no enumerator has.
std::uint16_t word(FrameType t) {
  return static_cast<std::uint16_t>(t);
}

// The popup grows unevenly: one pixel of outline on the left and top, but one of outline and two
// of shadow on the right and bottom, so a width of 30 becomes 1 + 30 + 1 + 2 = 34 while x moves
// only from 10 to 9.
TEST(FrameRect, GrowsByTheFrameWidthAndThePopupShadow) {
  const Rect inner{10, 20, 30, 40};
  struct Case {
    std::uint16_t type;
    Rect want;
  } cases[] = {
      {word(FrameType::None), inner},
      {word(FrameType::Rectangle), {9, 19, 32, 42}},
      {word(FrameType::Bold), {8, 18, 34, 44}},
      {word(FrameType::Rounded), {9, 19, 32, 42}},
      {word(FrameType::Popup), {9, 19, 34, 44}},
      {5, inner},  // unknown types are None
      {0xFFFF, inner},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frameRect(c.type, inner), c.want) << "type " << c.type;
    // An empty rectangle has no frame.
    EXPECT_EQ(frameRect(c.type, Rect{10, 20, 0, 5}), (Rect{10, 20, 0, 5})) << "type " << c.type;
  }
}

// Each frame type's pixels, drawn alone on paper: all lie in frameRect and outside the shape a
// fill with the same corner diameter covers, and they are exactly the frame's model.
bool modelPixel(FrameType type, const Rect& in, int d, int x, int y) {
  const bool inner = in.contains(x, y);
  switch (type) {
    case FrameType::None:
      return false;
    case FrameType::Rectangle:
      return in.grown(1).contains(x, y) && !inner;
    case FrameType::Bold:
      return in.grown(2).contains(x, y) && !inner;
    // The shadow is the outline's rectangle moved two right and two down, and only what the
    // outline leaves uncovered counts, so the interior stays free. For an inner {1, 1, 3, 2} the
    // outline is {0, 0, 5, 4} and the shadow {2, 2, 5, 4}.
    case FrameType::Popup: {
      const Rect outline = in.grown(1);
      const Rect shadow{outline.x + 2, outline.y + 2, outline.width, outline.height};
      return (outline.contains(x, y) && !inner) ||
             (shadow.contains(x, y) && !outline.contains(x, y));
    }
    // A pixel belongs to the rounded frame when it is outside the shape but touches it on one of
    // four sides. Diagonal contact is not enough, which is why a diameter of 0 leaves the corners
    // open.
    case FrameType::Rounded:
      return !insideShape(in, d, x, y) &&
             (insideShape(in, d, x - 1, y) || insideShape(in, d, x + 1, y) ||
              insideShape(in, d, x, y - 1) || insideShape(in, d, x, y + 1));
  }
  // Reached only by a value that matches no case; it has no pixels.
  return false;
}

// Drawn through a pattern (grey, for a disabled control), a frame has ink where its model and
// the pattern both have it.
TEST(Frame, DrawsExactlyItsModelOutsideTheShapeAndInsideFrameRect) {
  // Even with border and shadow these rectangles stay on the 40x28 canvas, so the model needs no
  // clipping of its own.
  const Rect inners[] = {{6, 5, 20, 10}, {9, 7, 1, 1}, {5, 4, 3, 12}, {7, 6, 17, 9}};
  const FrameType types[] = {FrameType::None, FrameType::Rectangle, FrameType::Bold,
                             FrameType::Rounded, FrameType::Popup};
  for (const Rect& in : inners) {
    for (const FrameType type : types) {
      // The diameter 40 exceeds both sides of each rectangle, so the frame must still agree with
      // insideShape when the corners cannot have the size asked for.
      for (const int d : {0, 3, 4, 6, 9, 10, 40}) {
        for (const Pattern& pattern : {kSolid, kGrey}) {
          SCOPED_TRACE(testing::Message()
                       << "type " << word(type) << " d " << d << " inner " << in.x << "," << in.y
                       << " " << in.width << "x" << in.height
                       << (pattern.rows == kGrey.rows ? " grey" : ""));
          Canvas canvas(40, 28);
          Painter p(canvas.surface());
          p.frame(in, word(type), d, pattern);
          const Rect outer = frameRect(word(type), in);
          for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
              const bool ink = canvas.pixel(x, y);
              if (ink) {
                ASSERT_TRUE(outer.contains(x, y)) << x << "," << y << "\n" << canvas.picture();
                // Only the rounded type follows the diameter. The others surround the full
                // rectangle, so they are held to diameter 0 whatever d was passed.
                ASSERT_FALSE(insideShape(in, type == FrameType::Rounded ? d : 0, x, y))
                    << x << "," << y << "\n"
                    << canvas.picture();
              }
              // Equality catches missing ink as well as stray ink. The pattern is looked up by
              // canvas position, not by position within the frame, so grey must not shift when the
              // frame moves.
              ASSERT_EQ(ink, modelPixel(type, in, d, x, y) && pattern.bit(x, y))
                  << x << "," << y << "\n"
                  << canvas.picture();
            }
          }
          // The loops above visit only pixels on the canvas, so a write beyond it has to be looked
          // for separately.
          ASSERT_TRUE(canvas.outsideUntouched());
        }
      }
    }
  }
}

TEST(Frame, PopupShadowAndRoundedCorners) {
  Canvas popup(9, 7);
  Painter(popup.surface()).frame({1, 1, 3, 2}, FrameType::Popup);
  EXPECT_EQ(popup.picture(),
            "#####....\n"
            "#...#....\n"
            "#...###..\n"
            "#######..\n"
            "..#####..\n"
            "..#####..\n"
            ".........\n");
  // The canvas is exactly the inner rectangle grown by one. Diameter 6 cuts (1, 1) out of the
  // shape, yet (2, 1) and (1, 2) are inside it, so (1, 1) is inked and (1, 0) and (0, 1) are not.
  Canvas rounded(12, 8);
  Painter(rounded.surface()).frame({1, 1, 10, 6}, FrameType::Rounded, 6);
  EXPECT_EQ(rounded.picture(),
            "..########..\n"
            ".#........#.\n"
            "#..........#\n"
            "#..........#\n"
            "#..........#\n"
            "#..........#\n"
            ".#........#.\n"
            "..########..\n");
  // Without a diameter the rounded frame loses only its four corner pixels.
  Canvas square(6, 5);
  Painter(square.surface()).frame({1, 1, 4, 3}, FrameType::Rounded, 0);
  EXPECT_EQ(square.picture(),
            ".####.\n"
            "#....#\n"
            "#....#\n"
            "#....#\n"
            ".####.\n");
}

TEST(Frame, IsClippedAndHandlesHugeCoordinates) {
  // The extreme rectangles make plain int arithmetic overflow: INT_MIN leaves no room to grow to
  // the left, and INT_MAX - 2 plus a width of INT_MAX has no int value.
  const Rect inners[] = {{-3, -3, 10, 10},
                         {35, 20, 30, 30},
                         {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                         {INT_MAX - 2, INT_MAX - 2, INT_MAX, INT_MAX},
                         {-1, -1, 42, 30}};
  for (const Rect& in : inners) {
    const std::uint16_t types[] = {1, 2, 3, 4, 99};
    for (const std::uint16_t type : types) {
      Canvas canvas(40, 28);
      Painter p(canvas.surface());
      p.setClip({2, 2, 30, 20});
      p.frame(in, type, 8);
      // Only stray ink fails here; which pixels a frame must have is settled by the model test
      // above.
      for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
          if (canvas.pixel(x, y)) {
            ASSERT_TRUE((Rect{2, 2, 30, 20}).contains(x, y)) << x << "," << y;
            ASSERT_TRUE(frameRect(type, in).contains(x, y));
          }
        }
      }
      ASSERT_TRUE(canvas.outsideUntouched());
    }
  }
}

}  // namespace

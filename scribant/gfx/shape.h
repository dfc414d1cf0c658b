// Rounded rectangles and frames.
//
// A corner diameter d > 0 rounds the four corners of a rectangle into quarter circles of radius
// d / 2, d held to the rectangle's smaller side. A pixel of a corner belongs to the shape when its
// centre lies inside the circle of diameter d inscribed in the d x d corner square; in integers,
// with i, j the pixel's column and row inside that square:
//     (2i + 1 - d)^2 + (2j + 1 - d)^2 <= d^2.
// Each row of the shape is one run of pixels; the shape is symmetric left to right and top to
// bottom because the bottom rows and the right ends are the mirror images of the top and left.
#pragma once

#include <cstdint>

#include "scribant/gfx/geometry.h"

namespace scribant::gfx {

// The columns x0 <= x < x1 of one row of a shape (x0 == x1 when the row is empty).
struct Span {
  int x0 = 0, x1 = 0;
  friend constexpr bool operator==(const Span&, const Span&) = default;
};

// The corner diameter a rectangle really gets: d held to 0..min(width, height).
int effectiveDiameter(const Rect& r, int cornerDiameter);
// How many pixels row `row` (0 = the top row) of a rectangle `height` rows high with corners of
// diameter d (already held to the rectangle) loses at each end.
int rowInset(int height, int diameter, int row);
// The pixels of row y that lie inside r with rounded corners; empty outside r's rows.
Span shapeRow(const Rect& r, int cornerDiameter, int y);

// The insets rowInset gives the rows of a corner taken one after the other, from row j = first
// (0 is the row at the rectangle's edge) towards the middle of the shape, where they are 0. Each
// is found from the one before, so that drawing a shape does not solve the circle afresh for
// every row.
class CornerInsets {
 public:
  CornerInsets(int diameter, std::int64_t first);
  int inset() const { return static_cast<int>((d_ - 1 - u_) / 2); }
  void next();

 private:
  // d - 1 - 2 * inset: the width of the row's run inside the corner square, less one.
  std::int64_t d_, j_, u_;
};
bool insideShape(const Rect& r, int cornerDiameter, int x, int y);

// Frame types, drawn in ink outside the rectangle they frame:
//   None       nothing.
//   Rectangle  a one-pixel outline touching the rectangle.
//   Bold       a two-pixel outline.
//   Rounded    a one-pixel outline of the rounded shape: every pixel outside the shape that
//              shares an edge with a pixel of it. With diameter 0..3 the shape is the plain
//              rectangle and the outline is its one-pixel ring without the four corner pixels.
//   Popup      a one-pixel outline and a shadow kPopupShadow pixels wide along the right and
//              bottom, set off by kPopupShadow pixels from the top-right and bottom-left.
// A frame type word that names none of these is treated as None. A rectangle that holds no
// pixel has no frame.
enum class FrameType : std::uint16_t { None = 0, Rectangle = 1, Bold = 2, Rounded = 3, Popup = 4 };
inline constexpr int kPopupShadow = 2;

FrameType frameTypeFrom(std::uint16_t word);
// How far a frame of the type reaches out from the rectangle on the left and top.
int frameWidth(FrameType type);
// The rectangle a frame of the type occupies around `inner`, inner included: inner grown by the
// frame's width on each side, and for Popup also by the shadow on the right and bottom.
Rect frameRect(std::uint16_t frameType, const Rect& inner);

}  // namespace scribant::gfx

// Where the picture goes on a terminal: each character cell shows a braille pattern of 2 x 4
// dots, and each dot stands for a block of the picture's pixels (see brailleCells). The picture is
// scaled to fit the cells above the status line (the last row) at the smallest scale that fits,
// with as many pixels a dot across as down (cells are about twice as tall as wide, so dots come out
// square), and centred.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/display.h"

namespace device::terminal {

struct Cell {
  int column = 0;  // from 0
  int row = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

using device::Point;

// Rows [first, end), of pixels or of cells.
struct RowSpan {
  int first = 0;
  int end = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

class Layout {
 public:
  // A dot may stand for at most this many pixels across (and down); beyond, the picture is
  // no longer worth looking at and the terminal is too small.
  static constexpr int kMaxScale = 8;

  // The layout of a picture on a terminal of the size (the status line included); nullopt when
  // the terminal is too small.
  static std::optional<Layout> fit(int pictureWidth, int pictureHeight, int terminalColumns,
                                   int terminalRows);
  // The smallest terminal (the status line included) that fit() accepts for the picture.
  static Cell minimumTerminal(int pictureWidth, int pictureHeight);

  int pictureWidth() const { return width_; }
  int pictureHeight() const { return height_; }
  // Pixels a dot stands for, across and down: numerator / denominator (below 1 on a terminal
  // large enough to show each pixel as more than a dot).
  int scaleNumerator() const { return num_; }
  int scaleDenominator() const { return den_; }
  // The cells the picture takes: the first column and row, and how many.
  int left() const { return left_; }
  int top() const { return top_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // The pixels [first, end) along one side that dot number dot stands for; every dot of the
  // picture stands for at least one pixel.
  int dotFirst(int dot) const;
  int dotEnd(int dot, int side) const;

  // The picture point that a cell stands for: its middle; a cell beside the picture gives the
  // nearest point on its edge.
  Point pointOf(const Cell& cell) const;
  // The cell that shows a picture point.
  Cell cellOf(const Point& point) const;
  // The dot that shows a picture point, counted across and down from the picture's first dot.
  Point dotOf(const Point& point) const;
  // The rows of the picture's cells, from 0 (the first is at top()), whose dots stand for any
  // of the picture's pixel rows [firstPixelRow, endPixelRow).
  RowSpan cellRowsOf(int firstPixelRow, int endPixelRow) const;

  friend bool operator==(const Layout&, const Layout&) = default;

 private:
  int width_ = 0, height_ = 0;
  int num_ = 1, den_ = 1;
  int left_ = 0, top_ = 0, columns_ = 0, rows_ = 0;
};

// The dots of each cell the picture takes, row by row (columns() x rows() of them): bit i is
// braille dot i + 1 (the left column's dots 1, 2, 3 and 7 from the top, the right column's
// 4, 5, 6 and 8). A dot shows what stands out from its cell's ground: in a cell mostly of
// paper, a dot has ink when any pixel of its block has; in a cell mostly of ink, only when all
// have. So a line one pixel wide stays visible at any scale, dark on light and light on dark.
std::vector<std::uint8_t> brailleCells(const DisplayImage& picture, const Layout& layout);
// The same for the rows of cells [firstRow, endRow) only (columns() x their number).
std::vector<std::uint8_t> brailleCells(const DisplayImage& picture, const Layout& layout,
                                       int firstRow, int endRow);
// The character that shows a cell's dots, in UTF-8: a space for no dots.
std::string brailleCharacter(std::uint8_t dots);

}  // namespace device::terminal

/*
 * Draws each object's box into a grid of terminal cells, working in braille dots, two across and
 * four down to a cell. A box is held to the picture, its corners are turned into dots by the
 * layout, and then the four edges and the label are written. Objects are drawn in the order given,
 * into the same grid, so where they share a cell the later one sets its colour and weight.
 */
#include "device/terminal/bounds_cells.h"

#include <algorithm>

namespace device::terminal {

namespace {

constexpr int kDotsAcross = 2;
constexpr int kDotsDown = 4;
// Bit of braille dot (column, row) of a cell, as brailleCells numbers them.
constexpr std::uint8_t kDotBit[kDotsAcross][kDotsDown] = {{0x01, 0x02, 0x04, 0x40},
                                                          {0x08, 0x10, 0x20, 0x80}};

}  // namespace

std::vector<BoundsCell> boundsCells(const Bounds& bounds, const Layout& layout) {
  const int columns = layout.columns();
  const int rows = layout.rows();
  std::vector<BoundsCell> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  // Gives nullptr outside the grid, and the writers below then skip that cell.
  const auto cell = [&](int column, int row) -> BoundsCell* {
    if (column < 0 || row < 0 || column >= columns || row >= rows) {
      return nullptr;
    }
    return &cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                  static_cast<std::size_t>(column)];
  };
  const int width = layout.pictureWidth();
  const int height = layout.pictureHeight();
  for (const BoundsObject& o : bounds.objects) {
    // The box held to the picture: the part of it the terminal can show.
    const int x0 = std::clamp(o.x, 0, width - 1);
    const int y0 = std::clamp(o.y, 0, height - 1);
    // The last pixel inside the box, not the one after it: x = -5 with width 20 ends at 14, and
    // its left edge is drawn at 0.
    const int x1 = std::clamp(o.x + o.width - 1, 0, width - 1);
    const int y1 = std::clamp(o.y + o.height - 1, 0, height - 1);
    // Tests the box as given, since clamping hides that it lies outside: in a picture 160 wide, a
    // box at x = 200 would have both sides clamped to 159 and leave a line there.
    if (o.width <= 0 || o.height <= 0 || o.x >= width || o.y >= height || o.x + o.width <= 0 ||
        o.y + o.height <= 0) {
      continue;
    }
    const Point first = layout.dotOf(Point{x0, y0});
    const Point last = layout.dotOf(Point{x1, y1});
    const auto colour = static_cast<std::uint8_t>(boundsStyle(o.kind).terminalColour);
    const bool strong = o.currentField || o.focus;
    const auto dot = [&](int dx, int dy) {
      if (BoundsCell* c = cell(dx / kDotsAcross, dy / kDotsDown)) {
        // Dots are added to those already in the cell, so crossing outlines both stay. Dot (5, 6)
        // falls in cell (2, 1) as its dot (1, 2), bit 0x20.
        c->dots = static_cast<std::uint8_t>(c->dots | kDotBit[dx % kDotsAcross][dy % kDotsDown]);
        c->colour = colour;
        c->strong = strong;
      }
    };
    for (int dx = first.x; dx <= last.x; ++dx) {
      dot(dx, first.y);
      dot(dx, last.y);
    }
    for (int dy = first.y; dy <= last.y; ++dy) {
      dot(first.x, dy);
      dot(last.x, dy);
    }
    // The label on the top edge, between the corners' cells.
    const int row = first.y / kDotsDown;
    const int from = first.x / kDotsAcross + 1;
    // With first.x = 3 and last.x = 20, from is 2 and to is 10, so at most eight characters fit. A
    // box only one or two cells wide gets no label.
    const int to = last.x / kDotsAcross;  // the right corner's cell, not written
    const std::string text = boundsLabel(o);
    for (int i = 0; i < static_cast<int>(text.size()) && from + i < to; ++i) {
      if (BoundsCell* c = cell(from + i, row)) {
        c->label = text[static_cast<std::size_t>(i)];
        c->colour = colour;
        c->strong = strong;
      }
    }
  }
  return cells;
}

}  // namespace device::terminal

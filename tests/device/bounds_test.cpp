// The bounds of a form's objects as the devices draw them: on an ARGB canvas (the window's) at
// a scale, each kind in its colour and dash, the current field and the focus thicker, labels
// inside their boxes; and on a terminal's cells, outlines as dots in the kind's colour, the
// label on the top edge.
#include <gtest/gtest.h>

#include <vector>

#include "device/bounds.h"
#include "device/terminal/bounds_cells.h"
#include "device/terminal/layout.h"

namespace {

using device::Bounds;
using device::BoundsObject;
using Kind = BoundsObject::Kind;

constexpr std::uint32_t kPaper = 0xFFC5CDB6U;

struct Canvas {
  int width, height, scale;
  std::vector<std::uint32_t> pixels;
  Canvas(int w, int h, int s)
      : width(w * s), height(h * s), scale(s),
        pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kPaper) {}
  device::ArgbCanvas argb() { return {pixels, width, height, width, scale}; }
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  // How many pixels of the row segment [x0, x1) at y have the colour.
  int count(int x0, int x1, int y, std::uint32_t colour) const {
    int n = 0;
    for (int x = x0; x < x1; ++x) {
      n += at(x, y) == colour ? 1 : 0;
    }
    return n;
  }
};

TEST(Bounds, EachKindHasItsOwnColourAndDash) {
  for (const Kind a : {Kind::Control, Kind::Field, Kind::List, Kind::Graphic, Kind::Canvas}) {
    for (const Kind b : {Kind::Control, Kind::Field, Kind::List, Kind::Graphic, Kind::Canvas}) {
      if (a != b) {
        const auto& sa = device::boundsStyle(a);
        const auto& sb = device::boundsStyle(b);
        EXPECT_NE(sa.colour, sb.colour) << sa.kind << " " << sb.kind;
        EXPECT_TRUE(sa.dash != sb.dash || sa.gap != sb.gap) << sa.kind << " " << sb.kind;
        EXPECT_NE(sa.terminalColour, sb.terminalColour) << sa.kind << " " << sb.kind;
      }
    }
  }
}

TEST(Bounds, LabelsMarkTheCurrentFieldAndTheFocus) {
  EXPECT_EQ(device::boundsLabel({Kind::Control, 0, 0, 1, 1, "Go_BTN"}), "Go_BTN");
  EXPECT_EQ(device::boundsLabel({Kind::Field, 0, 0, 1, 1, "Name_FLD", true}), "Name_FLD [field]");
  EXPECT_EQ(device::boundsLabel({Kind::Control, 0, 0, 1, 1, "Go_BTN", false, true}),
            "Go_BTN [focus]");
}

// Outlines on the window's canvas at scale 2: a control's solid, a field's dashed, both one
// screen pixel wide on the box's edge; the current field's three pixels thick; labels in the
// kind's colour inside the box; nothing drawn outside the boxes.
TEST(Bounds, AreDrawnOnTheCanvasAtItsScale) {
  Canvas c(100, 80, 2);
  const Bounds bounds{"Test_FRM",
                      {{Kind::Control, 10, 10, 40, 20, "Go_BTN"},
                       {Kind::Field, 10, 40, 60, 12, "Name_FLD"},
                       {Kind::Field, 10, 60, 60, 12, "Age_FLD", true}}};
  device::drawBounds(c.argb(), bounds, kPaper);
  const std::uint32_t control = device::boundsStyle(Kind::Control).colour;
  const std::uint32_t field = device::boundsStyle(Kind::Field).colour;
  // The control's bottom edge, solid, from (20, 59) to (99, 59); inside and outside it, paper.
  EXPECT_EQ(c.count(20, 100, 59, control), 80);
  EXPECT_EQ(c.count(21, 99, 58, control), 0);
  EXPECT_EQ(c.count(20, 100, 60, control), 0);
  // Its left edge, solid, down the whole box (the label's plate lies inside it).
  for (int y = 20; y < 60; ++y) {
    EXPECT_EQ(c.at(20, y), control) << y;
    EXPECT_EQ(c.at(19, y), kPaper) << y;
  }
  // The field's bottom edge: dashes, so some of it is paper, and more ink than gap.
  const int dashed = c.count(20, 140, 103, field);
  EXPECT_GT(dashed, 60);
  EXPECT_LT(dashed, 120);
  // The current field's: three rows thick (between its thick left and right edges).
  EXPECT_GT(c.count(26, 134, 143, field), 50);
  EXPECT_GT(c.count(26, 134, 141, field), 50);
  EXPECT_EQ(c.count(26, 134, 140, field), 0);
  // The control's label: ink of its colour on its plate, near the top-left corner.
  EXPECT_GT(c.count(22, 100, 30, control), 4);
  // Nothing outside the boxes.
  for (int y = 0; y < c.height; ++y) {
    EXPECT_EQ(c.at(150, y), kPaper) << y;
  }
}

TEST(Bounds, ABoxPartlyOffTheCanvasIsDrawnWhereItLies) {
  Canvas c(50, 40, 1);
  device::drawBounds(c.argb(), Bounds{"F", {{Kind::List, -20, 30, 100, 30, "L"}}}, kPaper);
  // The top edge, dotted, across the whole canvas; nothing written past it.
  EXPECT_GT(c.count(0, 50, 30, device::boundsStyle(Kind::List).colour), 20);
  EXPECT_EQ(c.pixels.size(), 50U * 40U);
}

TEST(BoundsCells, OutlinesAreDotsOfTheKindsColourAndTheLabelIsOnTheTopEdge) {
  // 640 x 480 on 80 x 24: the picture in 80 x 23 cells, 4 pixels a dot across and down ...
  const auto layout = *device::terminal::Layout::fit(640, 480, 80, 24);
  const Bounds bounds{"Test_FRM",
                      {{Kind::Control, 160, 80, 320, 160, "Go_BTN"},
                       {Kind::Field, 0, 400, 80, 40, "F", true}}};
  const std::vector<device::terminal::BoundsCell> cells =
      device::terminal::boundsCells(bounds, layout);
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(layout.columns() * layout.rows()));
  const auto cell = [&](int x, int y) {  // the cell of a picture point
    const device::terminal::Cell at = layout.cellOf({x, y});
    return cells[static_cast<std::size_t>((at.row - layout.top()) * layout.columns() +
                                          (at.column - layout.left()))];
  };
  const auto red = static_cast<std::uint8_t>(device::boundsStyle(Kind::Control).terminalColour);
  // The corners and edges of the control carry its colour and dots; its middle nothing.
  EXPECT_EQ(cell(160, 80).colour, red);
  EXPECT_NE(cell(160, 80).dots, 0);
  EXPECT_EQ(cell(479, 239).colour, red);
  EXPECT_EQ(cell(160, 160).colour, red);
  EXPECT_EQ(cell(320, 160).colour, 0);
  EXPECT_EQ(cell(320, 160).dots, 0);
  // The label after the top-left corner, one character a cell.
  std::string label;
  const device::terminal::Cell corner = layout.cellOf({160, 80});
  for (int i = 1; i <= 6; ++i) {
    label += cells[static_cast<std::size_t>((corner.row - layout.top()) * layout.columns() +
                                            corner.column - layout.left() + i)]
                 .label;
  }
  EXPECT_EQ(label, "Go_BTN");
  // The current field is strong; its label is cut where its box ends.
  EXPECT_TRUE(cell(0, 400).strong);
  EXPECT_FALSE(cell(160, 80).strong);
  const device::terminal::Cell field = layout.cellOf({0, 400});
  const device::terminal::Cell fieldEnd = layout.cellOf({79, 400});
  for (int column = fieldEnd.column; column < layout.left() + layout.columns(); ++column) {
    EXPECT_EQ(cells[static_cast<std::size_t>((field.row - layout.top()) * layout.columns() +
                                             column - layout.left())]
                  .label,
              column == fieldEnd.column ? '\0' : cell(0, 0).label)
        << column;
  }
}

}  // namespace

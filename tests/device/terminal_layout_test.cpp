// The terminal view's layout: the scale that fits, where the picture goes, the cells the pen
// maps to and from, the braille dots that show a picture, and what a terminal too small for it
// says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/terminal/layout.h"
#include "device/terminal/too_small.h"

namespace {

using device::DisplayImage;
using device::terminal::Cell;
using device::terminal::Layout;
using device::terminal::Point;

TEST(TerminalLayout, FitsThePictureAtTheSmallestScaleAndCentresIt) {
  struct Case {
    int width, height, columns, rows;
    int num, den;  // pixels a dot
    int left, top, usedColumns, usedRows;
  } cases[] = {
      {640, 480, 160, 61, 2, 1, 0, 0, 160, 60},     // exactly two pixels a dot
      {640, 480, 80, 24, 120, 23, 9, 0, 62, 23},    // the height decides: 480 / 92 dots
      {640, 480, 200, 61, 2, 1, 20, 0, 160, 60},    // wider than needed: centred across
      {480, 640, 160, 61, 8, 3, 35, 0, 90, 60},     // portrait
      {640, 480, 320, 121, 1, 1, 0, 0, 320, 120},   // one pixel a dot
      {640, 480, 480, 241, 2, 3, 0, 30, 480, 180},  // larger: a pixel is more than a dot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " on " +
                 std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const auto l = Layout::fit(c.width, c.height, c.columns, c.rows);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->scaleNumerator(), c.num);
    EXPECT_EQ(l->scaleDenominator(), c.den);
    EXPECT_EQ(l->left(), c.left);
    EXPECT_EQ(l->top(), c.top);
    EXPECT_EQ(l->columns(), c.usedColumns);
    EXPECT_EQ(l->rows(), c.usedRows);
    EXPECT_LE(l->left() + l->columns(), c.columns);
    EXPECT_LE(l->top() + l->rows(), c.rows - 1);  // the status line stays free
  }
}

TEST(TerminalLayout, ATerminalBelowTheMinimumIsTooSmall) {
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{480, 640}}) {
    const Cell need = Layout::minimumTerminal(w, h);
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    EXPECT_TRUE(Layout::fit(w, h, need.column, need.row).has_value());
    EXPECT_FALSE(Layout::fit(w, h, need.column - 1, need.row).has_value());
    EXPECT_FALSE(Layout::fit(w, h, need.column, need.row - 1).has_value());
  }
  EXPECT_EQ(Layout::minimumTerminal(640, 480), (Cell{40, 16}));
  EXPECT_FALSE(Layout::fit(640, 480, 0, 0).has_value());
  EXPECT_FALSE(Layout::fit(640, 480, 80, 1).has_value());  // the status line only
}

TEST(TerminalLayout, ATooSmallTerminalSaysWhatItNeedsInLinesThatFit) {
  using Lines = std::vector<std::string>;
  const Lines wrapped30 = {"The terminal is too small:",   "30x10.",
                           "The 640x480 display needs at", "least 40x16.",
                           "Make it larger, or press",     "Ctrl-Q to quit."};
  const Lines portrait = {"The terminal is too small:",   "29x30.",
                          "The 480x640 display needs at", "least 30x21.",
                          "Make it larger, or press",     "Ctrl-Q to quit."};
  struct Case {
    Cell terminal;
    Cell picture;
    Lines lines;
  } cases[] = {
      {{80, 10},
       {640, 480},
       {"The terminal is too small: 80x10.", "The 640x480 display needs at least 40x16.",
        "Make it larger, or press Ctrl-Q to quit."}},
      {{30, 10}, {640, 480}, wrapped30},
      {{29, 30}, {480, 640}, portrait},
      {{30, 4}, {640, 480}, {"Too small: 30x4.", "Needs 40x16.", "Ctrl-Q quits."}},
      {{12, 2}, {640, 480}, {"Needs 40x16."}},
      {{8, 2}, {640, 480}, {"Needs", "40x16."}},
      {{8, 1}, {640, 480}, {"40x16"}},
      {{2, 3}, {640, 480}, {"40", "x1", "6"}},
      {{3, 1}, {640, 480}, {"40x"}},  // as much as there is room for
      {{0, 0}, {640, 480}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.terminal.column) + "x" + std::to_string(c.terminal.row));
    EXPECT_EQ(device::terminal::tooSmallMessage(c.terminal, c.picture.column, c.picture.row),
              c.lines);
  }
  // On every terminal too small for the picture the lines fit, and the size needed can be read
  // wherever there are cells enough for it.
  for (int columns = 1; columns <= 40; ++columns) {
    for (int rows = 1; rows <= 16; ++rows) {
      SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
      const Lines lines = device::terminal::tooSmallMessage(Cell{columns, rows}, 640, 480);
      EXPECT_LE(lines.size(), static_cast<std::size_t>(rows));
      std::string all;
      for (const std::string& line : lines) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(columns)) << line;
        all += line;
      }
      if (columns * rows >= 5) {
        EXPECT_NE(all.find("40x16"), std::string::npos) << all;
      }
    }
  }
}

TEST(TerminalLayout, EveryCellOfThePictureMapsToAPointThatItShows) {
  for (const auto& [columns, rows] :
       {std::pair{160, 61}, std::pair{80, 24}, std::pair{480, 241}, std::pair{53, 29}}) {
    const auto l = Layout::fit(640, 480, columns, rows);
    ASSERT_TRUE(l.has_value());
    for (int row = l->top(); row < l->top() + l->rows(); ++row) {
      for (int column = l->left(); column < l->left() + l->columns(); ++column) {
        const Point p = l->pointOf(Cell{column, row});
        ASSERT_TRUE(p.x >= 0 && p.x < 640 && p.y >= 0 && p.y < 480);
        ASSERT_EQ(l->cellOf(p), (Cell{column, row}))
            << columns << "x" << rows << " cell " << column << "," << row;
      }
    }
  }
}

TEST(TerminalLayout, CellsBesideThePictureGiveTheNearestPointOnItsEdge) {
  const auto l = Layout::fit(640, 480, 200, 61);  // 20 columns free on either side
  ASSERT_TRUE(l.has_value());
  EXPECT_EQ(l->pointOf(Cell{0, 0}), (Point{0, 4}));
  EXPECT_EQ(l->pointOf(Cell{199, 60}), (Point{639, 479}));
  EXPECT_EQ(l->pointOf(Cell{100, 25}), (Point{322, 204}));
  EXPECT_EQ(l->cellOf(Point{320, 200}), (Cell{100, 25}));
}

// A picture from rows of '#' (ink) and '.' (paper).
DisplayImage picture(const std::vector<std::string>& rows) {
  DisplayImage image =
      DisplayImage::blank(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      image.setInk(static_cast<int>(x), static_cast<int>(y), rows[y][x] == '#');
    }
  }
  return image;
}

TEST(BrailleCells, EachPixelIsItsDotAtOnePixelADot) {
  // Dots 1, 2, 3, 7 down the left column, 4, 5, 6, 8 down the right.
  const DisplayImage p = picture({"#.", ".#", "#.", ".#"});
  const auto l = Layout::fit(2, 4, 1, 2);
  ASSERT_TRUE(l.has_value());
  ASSERT_EQ(l->scaleNumerator(), 1);
  const auto cells = device::terminal::brailleCells(p, *l);
  ASSERT_EQ(cells.size(), 1U);
  EXPECT_EQ(cells[0], 0x01 | 0x10 | 0x04 | 0x80);
}

TEST(BrailleCells, ThinLinesStayVisibleDarkOnLightAndLightOnDark) {
  // 8 x 16 pixels on one cell: each dot stands for 4 x 4 pixels.
  std::vector<std::string> rows(16, std::string(8, '.'));
  rows[5] = "########";  // a line of ink across paper: the second row of dots
  std::vector<std::string> inverted(16, std::string(8, '#'));
  inverted[9] = "........";  // a line of paper across ink: the third row of dots is paper
  const auto l = Layout::fit(8, 16, 1, 2);
  ASSERT_TRUE(l.has_value());
  ASSERT_EQ(l->scaleNumerator(), 4);
  EXPECT_EQ(device::terminal::brailleCells(picture(rows), *l)[0], 0x02 | 0x10);
  EXPECT_EQ(device::terminal::brailleCells(picture(inverted), *l)[0], 0xFF & ~(0x04 | 0x20));
  EXPECT_EQ(
      device::terminal::brailleCells(picture(std::vector<std::string>(16, "########")), *l)[0],
      0xFF);
}

// A picture with something in every cell: ink where a small hash of the pixel says.
DisplayImage textured(int width, int height) {
  DisplayImage image = DisplayImage::blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setInk(x, y, ((x * 7 + y * 13) ^ (x * y)) % 5 < 2);
    }
  }
  return image;
}

TEST(BrailleCells, APixelRowChangesOnlyTheRowsOfCellsThatStandForIt) {
  struct Case {
    int width, height, columns, rows;
  } cases[] = {
      {640, 480, 80, 24},    // 120 pixels for 23 dots
      {640, 480, 160, 61},   // two pixels a dot
      {640, 480, 480, 241},  // a pixel is more than a dot
      {480, 640, 160, 61},   // portrait
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " on " +
                 std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const auto l = Layout::fit(c.width, c.height, c.columns, c.rows);
    ASSERT_TRUE(l.has_value());
    const DisplayImage before = textured(c.width, c.height);
    const auto columns = static_cast<std::size_t>(l->columns());
    std::vector<int> pixelRows = {0, 1, 2, 3, 4, c.height / 2, c.height - 2, c.height - 1};
    for (int y = 5; y < c.height; y += 37) {
      pixelRows.push_back(y);
    }
    for (const int y : pixelRows) {
      SCOPED_TRACE("pixel row " + std::to_string(y));
      const device::terminal::RowSpan span = l->cellRowsOf(y, y + 1);
      const int cellRow = l->cellOf(Point{0, y}).row - l->top();
      EXPECT_TRUE(span.first <= cellRow && cellRow < span.end);
      EXPECT_LE(span.end - span.first, 2) << "a pixel row is at most two dots";
      DisplayImage after = before;
      for (int x = 0; x < c.width; ++x) {
        after.setInk(x, y, !after.ink(x, y));
      }
      const auto was = device::terminal::brailleCells(before, *l);
      const auto is = device::terminal::brailleCells(after, *l);
      for (int row = 0; row < l->rows(); ++row) {
        if (row >= span.first && row < span.end) {
          continue;
        }
        const auto at = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * columns);
        ASSERT_TRUE(std::equal(is.begin() + at, is.begin() + at + l->columns(), was.begin() + at))
            << "cell row " << row << " changed";
      }
      // The cells of the band alone are those of the whole picture's rows.
      const auto band = device::terminal::brailleCells(after, *l, span.first, span.end);
      const auto from = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(span.first) * columns);
      ASSERT_EQ(band.size(), static_cast<std::size_t>(span.end - span.first) * columns);
      EXPECT_TRUE(std::equal(band.begin(), band.end(), is.begin() + from));
    }
  }
  const auto l = Layout::fit(640, 480, 160, 61);  // 8 pixel rows a row of cells
  ASSERT_TRUE(l.has_value());
  EXPECT_EQ(l->cellRowsOf(8, 24), (device::terminal::RowSpan{1, 3}));
  EXPECT_EQ(l->cellRowsOf(7, 9), (device::terminal::RowSpan{0, 2}));
  EXPECT_EQ(l->cellRowsOf(0, 480), (device::terminal::RowSpan{0, 60}));
  EXPECT_EQ(l->cellRowsOf(30, 30), (device::terminal::RowSpan{0, 0})) << "no pixel rows";
}

TEST(BrailleCells, CharactersAreTheBraillePatternsAndASpaceForNone) {
  EXPECT_EQ(device::terminal::brailleCharacter(0), " ");
  EXPECT_EQ(device::terminal::brailleCharacter(0x01), "\u2801");
  EXPECT_EQ(device::terminal::brailleCharacter(0xFF), "\u28FF");
  EXPECT_EQ(device::terminal::brailleCharacter(0x47), "\u2847");
}

}  // namespace

#include "device/terminal/layout.h"

#include <algorithm>
#include <numeric>

namespace device::terminal {

namespace {

constexpr int kDotsAcross = 2;  // a braille cell's dots
constexpr int kDotsDown = 4;
constexpr int kStatusRows = 1;

// Bit of braille dot (column, row) of a cell.
constexpr std::uint8_t kDotBit[kDotsAcross][kDotsDown] = {{0x01, 0x02, 0x04, 0x40},
                                                          {0x08, 0x10, 0x20, 0x80}};

int ceilDiv(long long a, long long b) {
  return static_cast<int>((a + b - 1) / b);
}

}  // namespace

std::optional<Layout> Layout::fit(int pictureWidth, int pictureHeight, int terminalColumns,
                                  int terminalRows) {
  const int rowsForPicture = terminalRows - kStatusRows;
  if (pictureWidth <= 0 || pictureHeight <= 0 || terminalColumns <= 0 || rowsForPicture <= 0) {
    return std::nullopt;
  }
  const long long dotsAcross = static_cast<long long>(kDotsAcross) * terminalColumns;
  const long long dotsDown = static_cast<long long>(kDotsDown) * rowsForPicture;
  // The scale is the larger of the two that make each side fit: W / dotsAcross or
  // H / dotsDown, compared without division.
  long long num = pictureWidth;
  long long den = dotsAcross;
  if (pictureWidth * dotsDown < pictureHeight * dotsAcross) {
    num = pictureHeight;
    den = dotsDown;
  }
  const long long common = std::gcd(num, den);
  num /= common;
  den /= common;
  if (num > kMaxScale * den) {
    return std::nullopt;
  }
  Layout l;
  l.width_ = pictureWidth;
  l.height_ = pictureHeight;
  l.num_ = static_cast<int>(num);
  l.den_ = static_cast<int>(den);
  const int dotsWide = ceilDiv(static_cast<long long>(pictureWidth) * den, num);
  const int dotsHigh = ceilDiv(static_cast<long long>(pictureHeight) * den, num);
  l.columns_ = ceilDiv(dotsWide, kDotsAcross);
  l.rows_ = ceilDiv(dotsHigh, kDotsDown);
  l.left_ = (terminalColumns - l.columns_) / 2;
  l.top_ = (rowsForPicture - l.rows_) / 2;
  return l;
}

Cell Layout::minimumTerminal(int pictureWidth, int pictureHeight) {
  const int columns = ceilDiv(pictureWidth, kDotsAcross * kMaxScale);
  const int rows = ceilDiv(pictureHeight, kDotsDown * kMaxScale) + kStatusRows;
  return Cell{columns, rows};
}

int Layout::dotFirst(int dot) const {
  return static_cast<int>(static_cast<long long>(dot) * num_ / den_);
}

int Layout::dotEnd(int dot, int side) const {
  return std::min(side, std::max(dotFirst(dot + 1), dotFirst(dot) + 1));
}

Point Layout::pointOf(const Cell& cell) const {
  const auto middle = [this](int offset, int dots, int side) {
    const long long doubled = (2LL * offset + 1) * dots;  // twice the middle, in dots
    const long long pixel = doubled * num_ / (2LL * den_);
    return static_cast<int>(std::clamp<long long>(pixel, 0, side - 1));
  };
  return Point{middle(cell.column - left_, kDotsAcross, width_),
               middle(cell.row - top_, kDotsDown, height_)};
}

Point Layout::dotOf(const Point& point) const {
  // The first dot that shows the pixel: the one starting on it, else the one before.
  const auto along = [this](int pixel) {
    int dot = ceilDiv(static_cast<long long>(pixel) * den_, num_);
    if (dotFirst(dot) > pixel) {
      --dot;
    }
    return dot;
  };
  return Point{along(point.x), along(point.y)};
}

Cell Layout::cellOf(const Point& point) const {
  const Point dot = dotOf(point);
  return Cell{left_ + dot.x / kDotsAcross, top_ + dot.y / kDotsDown};
}

RowSpan Layout::cellRowsOf(int firstPixelRow, int endPixelRow) const {
  // A row of cells stands for the pixels from its first dot's first to its last dot's end; both
  // grow from row to row.
  if (endPixelRow <= firstPixelRow) {
    return RowSpan{};
  }
  int first = 0;
  while (first < rows_ && dotEnd(first * kDotsDown + kDotsDown - 1, height_) <= firstPixelRow) {
    ++first;
  }
  int end = first;
  while (end < rows_ && dotFirst(end * kDotsDown) < endPixelRow) {
    ++end;
  }
  return RowSpan{first, end};
}

namespace {

// The pixels [first, end) that a dot stands for along one side.
struct Span {
  int first, end;
};

std::vector<Span> dotSpans(const Layout& layout, int firstDot, int endDot, int side) {
  std::vector<Span> out;
  out.reserve(static_cast<std::size_t>(std::max(0, endDot - firstDot)));
  for (int d = firstDot; d < endDot; ++d) {
    out.push_back(Span{layout.dotFirst(d), layout.dotEnd(d, side)});
  }
  return out;
}

// The dots of one cell, whose dots stand for the pixels across[0..1] x down[0..3].
std::uint8_t cellDots(const DisplayImage& picture, const Span* across, const Span* down) {
  // The ink and the pixels of each dot, and of the cell.
  int ink[kDotsAcross][kDotsDown] = {};
  int area[kDotsAcross][kDotsDown] = {};
  int cellInk = 0;
  int cellArea = 0;
  for (int dx = 0; dx < kDotsAcross; ++dx) {
    const Span& sx = across[dx];
    for (int dy = 0; dy < kDotsDown; ++dy) {
      const Span& sy = down[dy];
      for (int y = sy.first; y < sy.end; ++y) {
        for (int x = sx.first; x < sx.end; ++x) {
          ink[dx][dy] += picture.ink(x, y) ? 1 : 0;
        }
      }
      area[dx][dy] = std::max(0, sx.end - sx.first) * std::max(0, sy.end - sy.first);
      cellInk += ink[dx][dy];
      cellArea += area[dx][dy];
    }
  }
  // A dot shows what stands out from the cell's ground, so that thin lines stay visible both
  // ink on paper and paper on ink (text on an inverted button).
  const bool inkGround = 2 * cellInk > cellArea;
  std::uint8_t dots = 0;
  for (int dx = 0; dx < kDotsAcross; ++dx) {
    for (int dy = 0; dy < kDotsDown; ++dy) {
      const bool on = inkGround ? ink[dx][dy] == area[dx][dy] : ink[dx][dy] > 0;
      if (on && area[dx][dy] > 0) {
        dots = static_cast<std::uint8_t>(dots | kDotBit[dx][dy]);
      }
    }
  }
  return dots;
}

}  // namespace

std::vector<std::uint8_t> brailleCells(const DisplayImage& picture, const Layout& layout) {
  return brailleCells(picture, layout, 0, layout.rows());
}

std::vector<std::uint8_t> brailleCells(const DisplayImage& picture, const Layout& layout,
                                       int firstRow, int endRow) {
  firstRow = std::clamp(firstRow, 0, layout.rows());
  endRow = std::clamp(endRow, firstRow, layout.rows());
  const int columns = layout.columns();
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(columns) *
                                  static_cast<std::size_t>(endRow - firstRow));
  const int width = std::min(picture.width, layout.pictureWidth());
  const int height = std::min(picture.height, layout.pictureHeight());
  const std::vector<Span> across = dotSpans(layout, 0, columns * kDotsAcross, width);
  const std::vector<Span> down = dotSpans(layout, firstRow * kDotsDown, endRow * kDotsDown, height);
  std::size_t i = 0;
  for (int row = 0; row < endRow - firstRow; ++row) {
    for (int column = 0; column < columns; ++column) {
      cells[i++] = cellDots(picture, &across[static_cast<std::size_t>(column * kDotsAcross)],
                            &down[static_cast<std::size_t>(row * kDotsDown)]);
    }
  }
  return cells;
}

std::string brailleCharacter(std::uint8_t dots) {
  if (dots == 0) {
    return " ";
  }
  const unsigned code = 0x2800U + dots;
  return {static_cast<char>(0xE0U | (code >> 12U)),
          static_cast<char>(0x80U | ((code >> 6U) & 0x3FU)),
          static_cast<char>(0x80U | (code & 0x3FU))};
}

}  // namespace device::terminal

// Rectangles and 8x8 patterns in display pixels: x grows to the right, y downwards, (0, 0) is
// the top-left pixel of the display.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace scribant::gfx {

namespace detail {
// a + b, held to the range of int (only rectangles far outside any display reach the limits).
constexpr int saturatingAdd(std::int64_t a, std::int64_t b) {
  const std::int64_t sum = a + b;
  return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}
}  // namespace detail

// The pixels x <= px < x + width, y <= py < y + height. A rectangle with a width or height of
// zero or less holds no pixel.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;

  constexpr bool empty() const { return width <= 0 || height <= 0; }
  // One past the last column and row (exclusive edges).
  constexpr int right() const { return detail::saturatingAdd(x, width); }
  constexpr int bottom() const { return detail::saturatingAdd(y, height); }
  constexpr bool contains(int px, int py) const {
    return !empty() && px >= x && px < right() && py >= y && py < bottom();
  }
  // The pixels both hold; an empty Rect{} when they share none.
  constexpr Rect intersect(const Rect& o) const {
    if (empty() || o.empty()) {
      return {};
    }
    const int l = std::max(x, o.x), t = std::max(y, o.y);
    const int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    if (l >= r || t >= b) {
      return {};
    }
    return {l, t, detail::saturatingAdd(r, -std::int64_t{l}),
            detail::saturatingAdd(b, -std::int64_t{t})};
  }
  // The rectangle grown by n pixels on each side (shrunk when n < 0).
  constexpr Rect grown(int n) const {
    const std::int64_t n64 = n;
    return {detail::saturatingAdd(x, -n64), detail::saturatingAdd(y, -n64),
            detail::saturatingAdd(width, 2 * n64), detail::saturatingAdd(height, 2 * n64)};
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// An 8x8 pattern aligned to display coordinates: pixel (x, y) takes bit (0x80 >> (x & 7)) of
// rows[y & 7]. A set bit is ink, a clear bit paper.
struct Pattern {
  std::array<std::uint8_t, 8> rows{};

  constexpr bool bit(int x, int y) const {
    return (rows[static_cast<std::size_t>(y & 7)] & (0x80U >> static_cast<unsigned>(x & 7))) != 0;
  }
  friend constexpr bool operator==(const Pattern&, const Pattern&) = default;
};

inline constexpr Pattern kSolid{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
inline constexpr Pattern kGrey{{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}};
inline constexpr Pattern kPaper{};

}  // namespace scribant::gfx

// A view of 1 bit-per-pixel memory: rows of `stride` bytes, the most significant bit of a byte
// its leftmost pixel, a set bit ink and a clear bit paper. It does not own the memory.
#pragma once

#include <cstdint>
#include <span>

#include "scribant/gfx/geometry.h"

namespace scribant::gfx {

class Surface {
 public:
  // Throws std::invalid_argument when the sizes are negative, a row does not fit in `stride`
  // bytes, or `bits` is shorter than height * stride.
  Surface(std::span<std::uint8_t> bits, int width, int height, int stride);

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }
  Rect bounds() const { return {0, 0, width_, height_}; }
  std::span<std::uint8_t> bits() const { return bits_; }
  // The bytes of row y (0 <= y < height).
  std::span<std::uint8_t> row(int y) const;

  // Pixels outside the surface read as paper; setting one does nothing.
  bool pixel(int x, int y) const;
  void set(int x, int y, bool ink);

 private:
  std::span<std::uint8_t> bits_;
  int width_, height_, stride_;
};

}  // namespace scribant::gfx

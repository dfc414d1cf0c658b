/*
 * Checks a bitmap's dimensions once, at construction, so that the accessors can work out byte
 * offsets from row, stride and column alone. A bad row number throws, while a pixel outside the
 * surface is tolerated.
 */
#include "scribant/gfx/surface.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace scribant::gfx {

Surface::Surface(std::span<std::uint8_t> bits, int width, int height, int stride)
    : bits_(bits), width_(width), height_(height), stride_(stride) {
  // Comes first because the casts to std::size_t below would turn a negative size into a huge one.
  if (width < 0 || height < 0 || stride < 0) {
    throw std::invalid_argument("surface: negative size " + std::to_string(width) + "x" +
                                std::to_string(height) + ", stride " + std::to_string(stride));
  }
  // Rounds up to whole bytes: 9 pixels need (9 + 7) / 8 = 2.
  if (stride < (width + 7) / 8) {
    throw std::invalid_argument("surface: a row of " + std::to_string(width) +
                                " pixels does not fit in a stride of " + std::to_string(stride) +
                                " bytes");
  }
  // Both factors are widened before the multiplication, so the product is not computed in int.
  const auto needed = static_cast<std::size_t>(height) * static_cast<std::size_t>(stride);
  if (bits.size() < needed) {
    throw std::invalid_argument("surface: " + std::to_string(height) + " rows of " +
                                std::to_string(stride) + " bytes need " + std::to_string(needed) +
                                " bytes, the memory has " + std::to_string(bits.size()));
  }
}

std::span<std::uint8_t> Surface::row(int y) const {
  if (y < 0 || y >= height_) {
    throw std::out_of_range("surface: row " + std::to_string(y) + " outside 0.." +
                            std::to_string(height_ - 1));
  }
  // Returns the full stride, including any padding bytes past the last pixel.
  return bits_.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_),
                       static_cast<std::size_t>(stride_));
}

bool Surface::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return false;
  }
  const std::uint8_t byte = bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_) +
                                  static_cast<std::size_t>(x / 8)];
  return (byte & (0x80U >> static_cast<unsigned>(x % 8))) != 0;
}

void Surface::set(int x, int y, bool ink) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return;
  }
  std::uint8_t& byte = bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_) +
                             static_cast<std::size_t>(x / 8)];
  // For x = 10 the byte is 10 / 8 = 1 and the mask 0x80 >> 2 = 0x20; the other seven pixels keep
  // their value.
  const auto mask = static_cast<std::uint8_t>(0x80U >> static_cast<unsigned>(x % 8));
  byte = ink ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

}  // namespace scribant::gfx

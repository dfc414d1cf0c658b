// A small 1 bpp surface for the tests, with guard bytes before and after it and padding at the
// end of each row, so that a write outside the surface's pixels shows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "scribant/gfx/surface.h"

namespace gfx_test {

inline constexpr std::uint8_t kGuard = 0xA5;

class Canvas {
 public:
  // stride defaults to the least that holds a row, plus one byte of padding.
  Canvas(int width, int height, int stride = 0, std::uint8_t fill = 0)
      : width_(width),
        height_(height),
        stride_(stride > 0 ? stride : (width + 7) / 8 + 1),
        memory_(kGuardBytes * 2 + static_cast<std::size_t>(stride_ * height), kGuard),
        surface_(
            std::span(memory_).subspan(kGuardBytes, static_cast<std::size_t>(stride_ * height)),
            width, height, stride_) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        surface_.set(x, y, (fill & (0x80U >> (x & 7))) != 0);
      }
    }
  }

  scribant::gfx::Surface& surface() { return surface_; }
  bool pixel(int x, int y) const { return surface_.pixel(x, y); }
  void setEach(const std::function<bool(int, int)>& ink) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        surface_.set(x, y, ink(x, y));
      }
    }
  }
  // The bytes of row y as the surface holds them, padding excluded.
  std::vector<std::uint8_t> rowBytes(int y) const {
    const auto row = surface_.row(y);
    return {row.begin(), row.begin() + (width_ + 7) / 8};
  }
  // True when nothing outside the pixels of the surface was written: the guards, the row padding
  // and the bits right of the last pixel in a row's last byte.
  bool outsideUntouched() const {
    for (std::size_t i = 0; i < kGuardBytes; ++i) {
      if (memory_[i] != kGuard || memory_[memory_.size() - 1 - i] != kGuard) {
        return false;
      }
    }
    for (int y = 0; y < height_; ++y) {
      const auto row = surface_.row(y);
      const int used = (width_ + 7) / 8;
      for (int i = used; i < stride_; ++i) {
        if (row[static_cast<std::size_t>(i)] != kGuard) {
          return false;
        }
      }
      if (width_ % 8 != 0) {
        const auto tailMask = static_cast<std::uint8_t>(0xFFU >> static_cast<unsigned>(width_ % 8));
        if ((row[static_cast<std::size_t>(used - 1)] & tailMask) != (kGuard & tailMask)) {
          return false;
        }
      }
    }
    return true;
  }
  // The pixels as text, '#' ink and '.' paper, a line a row: for failure messages.
  std::string picture() const {
    std::string s;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        s += pixel(x, y) ? '#' : '.';
      }
      s += '\n';
    }
    return s;
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  static constexpr std::size_t kGuardBytes = 16;
  int width_, height_, stride_;
  std::vector<std::uint8_t> memory_;
  scribant::gfx::Surface surface_;
};

}  // namespace gfx_test

/*
 * Creates, edits and checks pictures packed eight pixels to a byte. blank() fixes the stride by
 * which setInk() finds a pixel's byte, and problem() gives the first reason a picture cannot be
 * used. setInk() does not check its coordinates, so they must lie on the image.
 */
#include "device/display.h"

#include <limits>

namespace device {

DisplayImage DisplayImage::blank(int width, int height) {
  DisplayImage image;
  image.width = width;
  image.height = height;
  // Rounds up to whole bytes: 640 pixels take 80, 641 take 81.
  image.stride = (width + 7) / 8;
  if (width > 0 && height > 0) {
    image.bits.assign(static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(height), 0);
  }
  return image;
}

void DisplayImage::setInk(int x, int y, bool on) {
  const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                  static_cast<std::size_t>(x / 8);
  // The leftmost pixel is the top bit: x = 10 gives byte 1, mask 0x80 >> 2 = 0x20.
  const auto bit = static_cast<std::uint8_t>(0x80U >> static_cast<unsigned>(x % 8));
  if (on) {
    bits[at] = static_cast<std::uint8_t>(bits[at] | bit);
  } else {
    bits[at] = static_cast<std::uint8_t>(bits[at] & ~bit);
  }
}

std::string DisplayImage::problem() const {
  if (width <= 0 || height <= 0) {
    return "the image is " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels; both sides must be positive";
  }
  if (stride < (width + 7) / 8) {
    return "a row of " + std::to_string(stride) + " bytes cannot hold " + std::to_string(width) +
           " pixels";
  }
  // Widened before multiplying, as the product may not fit an int; both factors are positive by
  // now.
  const auto needed = static_cast<unsigned long long>(stride) * static_cast<unsigned>(height);
  if (needed > std::numeric_limits<std::size_t>::max() || bits.size() < needed) {
    return "the image has " + std::to_string(bits.size()) + " bytes of pixels; " +
           std::to_string(height) + " rows of " + std::to_string(stride) + " bytes need " +
           std::to_string(needed);
  }
  return {};
}

}  // namespace device

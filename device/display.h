// What the pen computer's display shows: a 1 bpp image, as the display memory holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace device {

// The panel of the pen computer, in display pixels, as it stands (landscape). The picture it
// shows is this size in landscape and kDisplayHeight x kDisplayWidth in portrait.
inline constexpr int kDisplayWidth = 640;
inline constexpr int kDisplayHeight = 480;
// The largest coordinate of a point on the picture in either orientation.
inline constexpr int kMaxPictureCoordinate = kDisplayWidth - 1;

// 1 bpp, width x height, stride bytes a row, the most significant bit leftmost, a set bit is
// ink. Bits past the width in a row's last byte are padding: they mean nothing.
struct DisplayImage {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint8_t> bits;

  // A blank (inkless) image with the narrowest stride.
  static DisplayImage blank(int width, int height);

  // Whether the pixel has ink; x, y must lie on the image.
  bool ink(int x, int y) const {
    const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                    static_cast<std::size_t>(x / 8);
    return (static_cast<unsigned>(bits[at]) & (0x80U >> static_cast<unsigned>(x % 8))) != 0;
  }
  void setInk(int x, int y, bool on);

  // Why the image cannot be used (a size that is not positive, a stride too narrow for the
  // width, fewer bytes than stride x height), or empty when it is sound.
  std::string problem() const;
};

// A pixel of the picture: x from the left, y from the top.
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Gives the image the display shows at the moment it is called.
using DisplaySource = std::function<DisplayImage()>;

}  // namespace device

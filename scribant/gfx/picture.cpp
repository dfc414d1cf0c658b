/*
 * Copies a 1-bit image onto a painter's surface pixel by pixel, visiting only the part of the
 * image that lies in the clip.
 */
#include "scribant/gfx/picture.h"

#include <algorithm>
#include <cstdint>

namespace scribant::gfx {

void drawPicture(Painter& painter, int x, int y, const Surface& picture) {
  const Rect area = Rect{x, y, picture.width(), picture.height()}.intersect(painter.clip());
  if (area.empty()) {
    return;
  }
  // A Surface is only a view, so writing through this copy changes the painter's own memory.
  Surface target = painter.surface();
  for (int py = area.y; py < area.bottom(); ++py) {
    const std::span<const std::uint8_t> from = picture.row(py - y);
    const std::span<std::uint8_t> to = target.row(py);
    for (int px = area.x; px < area.right(); ++px) {
      // With x = -3 and px = 0, sx is 3: the picture's mask is 0x10, the surface's 0x80.
      const int sx = px - x;
      const bool ink = (from[static_cast<std::size_t>(sx / 8)] & (0x80U >> (sx % 8))) != 0;
      const auto mask = static_cast<std::uint8_t>(0x80U >> (px % 8));
      std::uint8_t& byte = to[static_cast<std::size_t>(px / 8)];
      byte = ink ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
    }
  }
}

}  // namespace scribant::gfx

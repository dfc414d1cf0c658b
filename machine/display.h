// The display controller of the pen computer: the display memory at A000:0000 holds one picture
// at one bit a pixel, rows of `stride` bytes, the most significant bit of a byte its leftmost
// pixel, a set bit ink. The controller shows that picture the way up its layout says: across
// the panel as it stands (landscape, 640 x 480) or along it (portrait, 480 x 640). Both layouts
// take the same 38,400 bytes.
#pragma once

#include <cstddef>
#include <span>

#include "machine/memory.h"
#include "machine/memory_map.h"

namespace machine {

struct DisplayLayout {
  int width = memory_map::kDisplayWidth;
  int height = memory_map::kDisplayHeight;
  int stride = memory_map::kDisplayStride;  // bytes a row

  constexpr std::size_t bytes() const {
    return static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  }
  friend constexpr bool operator==(const DisplayLayout&, const DisplayLayout&) = default;
};

inline constexpr DisplayLayout kLandscapeLayout{
    memory_map::kDisplayWidth, memory_map::kDisplayHeight, memory_map::kDisplayWidth / 8};
inline constexpr DisplayLayout kPortraitLayout{
    memory_map::kDisplayHeight, memory_map::kDisplayWidth, memory_map::kDisplayHeight / 8};
static_assert(kLandscapeLayout.bytes() == kPortraitLayout.bytes());

// The bytes of the picture in the display memory.
std::span<std::uint8_t> displayBytes(Memory& memory, const DisplayLayout& layout);
std::span<const std::uint8_t> displayBytes(const Memory& memory, const DisplayLayout& layout);

}  // namespace machine

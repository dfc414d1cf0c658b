/*
 * Gives writable or read-only spans over the picture, in landscape 80 x 480 bytes from the display
 * segment's start.
 */
#include "machine/display.h"

namespace machine {

std::span<std::uint8_t> displayBytes(Memory& memory, const DisplayLayout& layout) {
  return memory.bytes(linearOf(memory_map::kDisplay, 0), layout.bytes());
}

std::span<const std::uint8_t> displayBytes(const Memory& memory, const DisplayLayout& layout) {
  return memory.bytes(linearOf(memory_map::kDisplay, 0), layout.bytes());
}

}  // namespace machine

/*
 * Hands out zero-filled blocks, each starting at offset 0 of a segment taken from the paragraph
 * allocator, so that the segment alone is enough to release one.
 */
#include "scribant/resident_heap.h"

#include <algorithm>

namespace scribant {

std::optional<machine::FarAddr> ResidentHeap::allocate(std::size_t bytes) {
  if (bytes > 0x10000U) {
    return std::nullopt;
  }
  // Rounds up to 16-byte paragraphs: 17 bytes take 2, and a request of 0 bytes still takes 1.
  const auto paragraphs = static_cast<std::uint16_t>((std::max<std::size_t>(bytes, 1) + 15) / 16);
  const std::uint16_t segment = paragraphs_.allocate(paragraphs);
  if (segment == 0) {
    return std::nullopt;
  }
  auto memory = machine_.memory().bytes(machine::linearOf(segment, 0), paragraphs * 16U);
  std::fill(memory.begin(), memory.end(), std::uint8_t{0});
  return machine::FarAddr(segment, 0);
}

void ResidentHeap::release(machine::FarAddr block) {
  if (!block.isNull()) {
    paragraphs_.release(block.segment());
  }
}

}  // namespace scribant

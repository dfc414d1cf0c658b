/*
 * Hands out segments from one range by first fit. The ordered map of used blocks is the only
 * changing state; free space is whatever lies between them, so a released block joins the gaps
 * beside it by itself.
 */
#include "machine/paragraphs.h"

#include <algorithm>

namespace machine {

std::uint16_t ParagraphAllocator::allocate(std::uint16_t paragraphs) {
  const std::uint16_t want = paragraphs == 0 ? 1 : paragraphs;
  std::uint32_t cursor = first_;
  for (const auto& [segment, size] : blocks_) {
    // With blocks at 0x100 to 0x103 and 0x108 to 0x10F the gap is 4: a request for 4 gets 0x104, a
    // request for 5 moves on past the second block.
    if (segment - cursor >= want) {
      break;
    }
    cursor = std::uint32_t{segment} + size;
  }
  if (cursor + want > end_) {
    return 0;
  }
  const auto segment = static_cast<std::uint16_t>(cursor);
  blocks_[segment] = want;
  return segment;
}

bool ParagraphAllocator::release(std::uint16_t segment) {
  return blocks_.erase(segment) == 1;
}

std::uint16_t ParagraphAllocator::largestFree() const {
  std::uint32_t cursor = first_;
  std::uint32_t largest = 0;
  for (const auto& [segment, size] : blocks_) {
    largest = std::max(largest, segment - cursor);
    cursor = std::uint32_t{segment} + size;
  }
  largest = std::max(largest, end_ > cursor ? end_ - cursor : 0U);
  return static_cast<std::uint16_t>(largest);
}

std::uint16_t ParagraphAllocator::sizeOf(std::uint16_t segment) const {
  const auto it = blocks_.find(segment);
  return it == blocks_.end() ? 0 : it->second;
}

}  // namespace machine

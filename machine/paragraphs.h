// First-fit allocation of memory in paragraphs (16-byte units) over a range of segments: what
// DOS does for programs, and what a resident program does inside its own block.
#pragma once

#include <cstdint>
#include <map>

namespace machine {

class ParagraphAllocator {
 public:
  ParagraphAllocator() = default;
  ParagraphAllocator(std::uint16_t first, std::uint16_t end) : first_(first), end_(end) {}

  // The segment of a new block of at least one paragraph, or 0 when none is free.
  std::uint16_t allocate(std::uint16_t paragraphs);
  bool release(std::uint16_t segment);
  std::uint16_t largestFree() const;
  std::size_t blocksInUse() const { return blocks_.size(); }
  // The size of the block at segment, or 0 when no block starts there.
  std::uint16_t sizeOf(std::uint16_t segment) const;

 private:
  std::uint16_t first_ = 0;
  std::uint16_t end_ = 0;
  std::map<std::uint16_t, std::uint16_t> blocks_;  // segment -> paragraphs
};

}  // namespace machine

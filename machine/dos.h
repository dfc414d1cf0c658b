// The parts of DOS that the program uses: its interrupt 21h functions 09h (display a string
// ending in "$"), 48h and 49h (allocate and free memory, which the far heap is built on) and 4Ch
// (end the process with a return code).
#pragma once

#include <cstdint>

#include "machine/paragraphs.h"

namespace machine {

class Machine;

class Dos {
 public:
  static constexpr std::uint8_t kVector = 0x21;
  static constexpr std::uint16_t kErrorNoMemory = 8;
  static constexpr std::uint16_t kErrorBadBlock = 9;
  static constexpr std::uint16_t kErrorBadFunction = 1;

  // Installs the interrupt handler and starts with all free memory unallocated.
  void install(Machine& machine);

  // Memory allocation in paragraphs; what functions 48h and 49h do.
  // Returns the segment of the block, or 0 when there is not enough memory.
  std::uint16_t allocate(std::uint16_t paragraphs) {
    return outOfMemory_ ? 0 : memory_.allocate(paragraphs);
  }
  bool release(std::uint16_t segment) { return memory_.release(segment); }
  std::uint16_t largestFree() const { return outOfMemory_ ? 0 : memory_.largestFree(); }
  std::size_t blocksInUse() const { return memory_.blocksInUse(); }

  // For tests: every allocation fails as if memory were full.
  void setOutOfMemory(bool on) { outOfMemory_ = on; }

 private:
  void interrupt21(Machine& machine);

  ParagraphAllocator memory_;
  bool outOfMemory_ = false;
};

}  // namespace machine

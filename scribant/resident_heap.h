// The environment's own memory: blocks given out inside its resident block, where the records
// it shares with the program live (forms, controls, strings, window records).
#pragma once

#include <cstddef>
#include <optional>

#include "machine/machine.h"
#include "machine/paragraphs.h"

namespace scribant {

class ResidentHeap {
 public:
  ResidentHeap(machine::Machine& m, std::uint16_t firstSegment, std::uint16_t endSegment)
      : machine_(m), paragraphs_(firstSegment, endSegment) {}

  // A zeroed block of at least `bytes` bytes at offset 0 of its own segment; nothing when the
  // block is full or the size does not fit one segment.
  std::optional<machine::FarAddr> allocate(std::size_t bytes);
  template <class T>
  std::optional<machine::FarPtr<T>> allocate(std::size_t count = 1) {
    const auto block = allocate(sizeof(T) * count);
    return block ? std::optional<machine::FarPtr<T>>(block->as<T>()) : std::nullopt;
  }
  void release(machine::FarAddr block);
  std::size_t blocksInUse() const { return paragraphs_.blocksInUse(); }

 private:
  machine::Machine& machine_;
  machine::ParagraphAllocator paragraphs_;
};

}  // namespace scribant

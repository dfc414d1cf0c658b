/*
 * Lays out the program's statics and copies their initial bytes into machine memory. Each static
 * reserves an offset in its section while the host starts; load later adds the section bases, and
 * far pointers are formed from the same offsets.
 */
#include "machine/program.h"

#include <cstdio>
#include <cstdlib>

namespace machine {

// A function-local static is built on first use, so statics in any translation unit can register
// whatever their initialisation order.
ProgramImage& ProgramImage::linked() {
  static ProgramImage image;
  return image;
}

std::uint16_t ProgramImage::reserve(Section section, std::size_t size, const void* initial) {
  if (sealed_) {
    throw MachineFault("a static of the program was declared after the program was loaded");
  }
  std::size_t& used = sizes_[static_cast<int>(section)];
  // Rounds up to an even offset: after 5 bytes the next object starts at 6.
  const std::size_t offset = (used + 1U) & ~std::size_t{1};
  if (offset + size > 0x10000U) {
    // Declared while the host starts, before anything could catch an exception.
    std::fputs("machine: the program's statics do not fit in one segment\n", stderr);
    std::abort();
  }
  used = offset + size;
  Piece piece{section, static_cast<std::uint16_t>(offset), {}};
  if (initial != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(initial);
    piece.initial.assign(bytes, bytes + size);
  }
  pieces_.push_back(std::move(piece));
  return static_cast<std::uint16_t>(offset);
}

std::size_t ProgramImage::size(Section section) const {
  return sizes_[static_cast<int>(section)];
}

void ProgramImage::load(Memory& memory, FarAddr data, FarAddr bss, FarAddr gate) const {
  for (const Piece& piece : pieces_) {
    const FarAddr base = piece.section == Section::Data  ? data
                         : piece.section == Section::Bss ? bss
                                                         : gate;
    // A piece without initial bytes copies nothing; load itself does not clear its memory.
    auto bytes = memory.segmentBytes(base.byteOffset(piece.offset),
                                     piece.initial.empty() ? 0 : piece.initial.size());
    std::copy(piece.initial.begin(), piece.initial.end(), bytes.begin());
  }
}

ProgramString::ProgramString(std::string_view text, Section section)
    : section_(section), length_(static_cast<std::uint16_t>(text.size())) {
  std::vector<char> bytes(text.begin(), text.end());
  // The NUL is part of the reserved bytes but not of length_.
  bytes.push_back('\0');
  offset_ = ProgramImage::linked().reserve(section, bytes.size(), bytes.data());
}

FarPtr<char> ProgramString::far() const {
  return Machine::current().sectionBase(section_).byteOffset(offset_).as<char>();
}

}  // namespace machine

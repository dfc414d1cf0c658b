/*
 * Reads and writes the machine's memory as little-endian integers at linear addresses and as text
 * at far pointers, and raises the faults behind the bounds checks. The integer functions go
 * through bytes(), which checks only that the range lies inside memory. The text functions split
 * their range at the segment's end and pass the pieces to segmentBytes(), which also shows them to
 * the misuse watch.
 */
#include "machine/memory.h"

#include <algorithm>
#include <cstdio>

namespace machine {

std::string formatAddress(unsigned segment, unsigned offset) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", segment & 0xFFFFU, offset & 0xFFFFU);
  return text;
}

namespace {

std::string linearText(Linear at) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(at.value()));
  return text;
}

// The longest piece of n bytes from offset that lies before the segment's end.
std::size_t pieceBeforeEnd(std::uint16_t offset, std::size_t n) {
  // An offset is at most FFFFh, so a nonzero n gives at least 1 and the loops below advance.
  // Offset FFF0h with n = 20h gives 10h; the other 10h bytes follow from offset 0.
  return std::min<std::size_t>(n, 0x10000U - offset);
}

}  // namespace

void detail::noMachineRunning() {
  throw MachineFault("no machine is running");
}

// pages_ is declared before base_, so its storage exists when data() is taken.
Memory::Memory() : pages_(kArenaSize), base_(pages_.data()) {}

void Memory::outsideMemory(Linear at, std::size_t n) {
  throw MachineFault("memory access of " + std::to_string(n) + " bytes at linear " +
                     linearText(at) + " lies outside memory");
}

void Memory::pastSegmentEnd(FarAddr at, std::size_t n) {
  throw MachineFault("memory access of " + std::to_string(n) + " bytes at " +
                     formatAddress(at.segment(), at.offset()) +
                     " runs past the end of its segment");
}

std::uint16_t Memory::read16(Linear at) const {
  auto b = bytes(at, 2);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t Memory::read32(Linear at) const {
  auto b = bytes(at, 4);
  // Widened before the shift: as a plain int, a byte of 80h or more shifted by 24 would reach the
  // sign bit.
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
         (std::uint32_t{b[3]} << 24);
}

void Memory::write16(Linear at, std::uint16_t value) {
  auto b = bytes(at, 2);
  b[0] = static_cast<std::uint8_t>(value);
  b[1] = static_cast<std::uint8_t>(value >> 8);
}

void Memory::write32(Linear at, std::uint32_t value) {
  auto b = bytes(at, 4);
  for (int i = 0; i < 4; ++i) {
    b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

std::string Memory::readCString(FarAddr at) const {
  // Up to the segment's end, then on from its start (the offset wraps), until the NUL.
  std::string text;
  FarAddr from = at;
  // One whole segment: from offset 1234h, EDCCh bytes up to the end, then 1234h from offset 0.
  std::size_t left = 0x10000U;
  while (left > 0) {
    const std::size_t n = std::min(left, pieceBeforeEnd(from.offset(), left));
    // Looked through past the checks; only the bytes read up to the NUL are an access.
    const auto piece = bytes(from.linear(), n);
    const void* nul = std::memchr(piece.data(), 0, n);
    if (nul != nullptr) {
      const auto length =
          static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - piece.data());
      // Called for its check and the watch, not its result; passing all n bytes would report
      // accesses beyond the NUL.
      segmentBytes(from, length + 1);
      text.append(reinterpret_cast<const char*>(piece.data()), length);
      return text;
    }
    segmentBytes(from, n);
    text.append(reinterpret_cast<const char*>(piece.data()), n);
    left -= n;
    from = from.byteOffset(static_cast<std::int32_t>(n));
  }
  throw MachineFault("string at " + formatAddress(at.segment(), at.offset()) +
                     " has no terminating NUL within its segment");
}

std::string Memory::readText(FarAddr at, std::size_t n) const {
  std::string text;
  text.reserve(n);
  while (text.size() < n) {
    const std::size_t piece = pieceBeforeEnd(at.offset(), n - text.size());
    const auto bytes = segmentBytes(at, piece);
    text.append(reinterpret_cast<const char*>(bytes.data()), piece);
    at = at.byteOffset(static_cast<std::int32_t>(piece));
  }
  return text;
}

void Memory::writeText(FarAddr at, std::string_view text) {
  while (!text.empty()) {
    const std::size_t piece = pieceBeforeEnd(at.offset(), text.size());
    // Must come before the copy: the watch keeps the bytes as they were before the write.
    const auto bytes = segmentBytes(at, piece);
    std::memcpy(bytes.data(), text.data(), piece);
    text.remove_prefix(piece);
    at = at.byteOffset(static_cast<std::int32_t>(piece));
  }
}

}  // namespace machine

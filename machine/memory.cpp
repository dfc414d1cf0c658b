#include "machine/memory.h"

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

}  // namespace

Memory::Memory() : bytes_(new std::uint8_t[kSize]()) {}

void Memory::clear() {
  std::memset(bytes_.get(), 0, kSize);
}

std::span<std::uint8_t> Memory::bytes(Linear at, std::size_t n) {
  if (at.value() > kSize || n > kSize - at.value()) {
    throw MachineFault("memory access of " + std::to_string(n) + " bytes at linear " +
                       linearText(at) + " lies outside memory");
  }
  return {bytes_.get() + at.value(), n};
}

std::span<const std::uint8_t> Memory::bytes(Linear at, std::size_t n) const {
  return const_cast<Memory*>(this)->bytes(at, n);
}

std::span<std::uint8_t> Memory::segmentBytes(FarAddr at, std::size_t n) {
  if (std::size_t{at.offset()} + n > 0x10000U) {
    throw MachineFault("memory access of " + std::to_string(n) + " bytes at " +
                       formatAddress(at.segment(), at.offset()) +
                       " runs past the end of its segment");
  }
  return bytes(at.linear(), n);
}

std::span<const std::uint8_t> Memory::segmentBytes(FarAddr at, std::size_t n) const {
  return const_cast<Memory*>(this)->segmentBytes(at, n);
}

std::uint8_t Memory::read8(Linear at) const {
  return bytes(at, 1)[0];
}

std::uint16_t Memory::read16(Linear at) const {
  auto b = bytes(at, 2);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t Memory::read32(Linear at) const {
  auto b = bytes(at, 4);
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
         (std::uint32_t{b[3]} << 24);
}

void Memory::write8(Linear at, std::uint8_t value) {
  bytes(at, 1)[0] = value;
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
  std::string text;
  for (std::uint32_t i = 0; i < 0x10000U; ++i) {
    const std::uint8_t c = read8(at.byteOffset(static_cast<std::int32_t>(i)).linear());
    if (c == 0) {
      return text;
    }
    text.push_back(static_cast<char>(c));
  }
  throw MachineFault("string at " + formatAddress(at.segment(), at.offset()) +
                     " has no terminating NUL within its segment");
}

std::string Memory::readText(FarAddr at, std::size_t n) const {
  std::string text;
  text.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    text.push_back(static_cast<char>(read8(at.byteOffset(static_cast<std::int32_t>(i)).linear())));
  }
  return text;
}

void Memory::writeText(FarAddr at, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    write8(at.byteOffset(static_cast<std::int32_t>(i)).linear(),
           static_cast<std::uint8_t>(text[i]));
  }
}

}  // namespace machine

// The processor's registers, as far as real-mode code and its callers see them.
#pragma once

#include <cstdint>

namespace machine {

// Holds the 16-bit registers as plain values and reaches the byte halves and the carry flag by
// masking. A whole set can be copied and compared like a number.
struct Registers {
  static constexpr std::uint16_t kCarry = 0x0001;
  static constexpr std::uint16_t kZero = 0x0040;
  static constexpr std::uint16_t kTrapFlag = 0x0100;
  static constexpr std::uint16_t kInterrupt = 0x0200;

  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  std::uint16_t si = 0, di = 0, bp = 0, sp = 0;
  std::uint16_t cs = 0, ds = 0, es = 0, ss = 0;
  // Bit 1 of the flags always reads 1 on x86, hence the start value 2.
  std::uint16_t ip = 0, flags = 0x0002;

  std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  // Keeps AH: 0x1234 with AL set to 0x56 gives 0x1256.
  void setAl(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00U) | v); }
  void setAh(std::uint8_t v) {
    ax = static_cast<std::uint16_t>((ax & 0x00FFU) | (static_cast<unsigned>(v) << 8));
  }

  bool carry() const { return (flags & kCarry) != 0; }
  void setCarry(bool on) {
    flags = static_cast<std::uint16_t>(on ? (flags | kCarry) : (flags & ~kCarry));
  }

  friend bool operator==(const Registers&, const Registers&) = default;
};

}  // namespace machine

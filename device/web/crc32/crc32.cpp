#include "zlib.h"

#include <array>
#include <cstdint>

namespace {

// The table of the reflected polynomial 0xEDB88320, a byte at a time.
constexpr std::array<std::uint32_t, 256> kTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1U) : c >> 1U;
    }
    table[n] = c;
  }
  return table;
}();

}  // namespace

// As zlib's: the CRC-32 of the bytes after the one given; 0 for no bytes (buf null).
extern "C" uLong crc32(uLong crc, const Bytef* buf, uInt len) {
  if (buf == nullptr) {
    return 0;
  }
  auto c = static_cast<std::uint32_t>(~crc);
  for (uInt i = 0; i < len; ++i) {
    c = kTable[(c ^ buf[i]) & 0xFFU] ^ (c >> 8U);
  }
  return static_cast<uLong>(~c);
}

/*
 * Computes the CRC-32 of a block with zlib over the two stretches on either side of the checksum
 * field, carrying the running value from the first into the second as if they adjoined.
 */
#include "scribant/rsc/checksum.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "scribant/rsc/format.h"

namespace scribant::rsc {

namespace {

// zlib takes lengths as uInt: a long span goes in pieces.
uLong crcOf(uLong crc, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), std::numeric_limits<uInt>::max());
    crc = crc32(crc, bytes.data(), static_cast<uInt>(n));
    bytes = bytes.subspan(n);
  }
  return crc;
}

}  // namespace

std::uint32_t blockChecksum(std::span<const std::uint8_t> block) {
  constexpr std::size_t kAfter = format::kChecksumAt + 4;
  // With a null buffer zlib returns the value a CRC starts from.
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crcOf(crc, block.first(format::kChecksumAt));
  crc = crcOf(crc, block.subspan(kAfter));
  return static_cast<std::uint32_t>(crc);
}

}  // namespace scribant::rsc

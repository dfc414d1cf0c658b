// The checksum of a resource block (since version 1.2): the CRC-32 of every byte of the block
// but the four of the checksum field itself, which lies at format::kChecksumAt in the header.
#pragma once

#include <cstdint>
#include <span>

namespace scribant::rsc {

// The block must hold at least the header of version 1.2 (format::kHeaderSize bytes).
std::uint32_t blockChecksum(std::span<const std::uint8_t> block);

}  // namespace scribant::rsc

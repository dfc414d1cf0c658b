// A resource block appended to a program file: the block, then a trailer at the very end of the
// file that gives the block's offset and size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "scribant/rsc/decode.h"

namespace scribant::rsc {

struct BlockLocation {
  std::size_t offset = 0;
  std::size_t size = 0;
  bool appended = false;
};

// Where the block of a resource file lies: the whole file when it starts with the magic, else
// the block the trailer names. NotResourceFile when it is neither; Damaged when the trailer is
// there but names no block.
std::variant<BlockLocation, DecodeError> locateBlock(std::span<const std::uint8_t> file);

// The program's own bytes: everything before an appended block, or the whole file.
std::span<const std::uint8_t> programPart(std::span<const std::uint8_t> file);

// The program followed by the block and its trailer. A block appended to the program earlier is
// replaced, not kept. Throws FormatError when the block is not a plain resource file this
// version decodes, when the program is empty, is itself a resource file or ends with a damaged
// trailer, or when the result would exceed 4 GiB.
std::vector<std::uint8_t> appendTo(std::span<const std::uint8_t> program,
                                   std::span<const std::uint8_t> block);

}  // namespace scribant::rsc

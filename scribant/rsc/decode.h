// Reading a resource file: finding its block (a plain file, or a block appended to a program),
// checking every offset, count and length against what holds it, and building the model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "scribant/rsc/model.h"

namespace scribant::rsc {

enum class DecodeErrorKind {
  NotResourceFile,     // neither starts with the magic nor ends with a resource trailer
  UnsupportedVersion,  // a major version this reader does not know
  Damaged,             // a resource file whose contents are inconsistent or cut short
};
const char* toString(DecodeErrorKind kind);  // "not a resource file", ...

struct DecodeError {
  DecodeErrorKind kind = DecodeErrorKind::Damaged;
  std::size_t offset = 0;  // in the file, where the fault was found
  std::string message;     // "offset 28: form 0x8002, control 2: ..."
};

// Where a decoded block came from.
struct BlockInfo {
  bool appended = false;   // found through the trailer at the end of a program
  std::size_t offset = 0;  // of the block in the file
  std::size_t size = 0;
  std::uint16_t major = 0, minor = 0;
  std::size_t skipped = 0;  // resources and form items of kinds unknown to this reader
  // The checksum the block carries, found right (since 1.2; none in a file of 1.0 or 1.1).
  std::optional<std::uint32_t> checksum;
  std::size_t pictures = 0;  // pictures stored once for the canvases that share them (1.2)
};

class DecodeResult {
 public:
  DecodeResult(ResourceFile file, BlockInfo block);
  DecodeResult(DecodeError error);

  bool ok() const { return std::holds_alternative<Decoded>(value_); }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  const ResourceFile& file() const& { return std::get<Decoded>(value_).file; }
  ResourceFile&& file() && { return std::move(std::get<Decoded>(value_).file); }
  const BlockInfo& block() const { return std::get<Decoded>(value_).block; }
  // Only when !ok().
  const DecodeError& error() const { return std::get<DecodeError>(value_); }

 private:
  struct Decoded {
    ResourceFile file;
    BlockInfo block;
  };
  std::variant<Decoded, DecodeError> value_;
};

// The whole file's bytes, plain or with an appended block. Never reads outside them.
DecodeResult decode(std::span<const std::uint8_t> fileBytes);

// A block read on its own from a program file, where it starts at offsetInFile and a trailer
// that names it follows it: decoded as decode() decodes the whole file, its errors' offsets
// counted from the start of the file. (The program before the block need not be read.)
DecodeResult decodeAppended(std::span<const std::uint8_t> block, std::size_t offsetInFile);

}  // namespace scribant::rsc

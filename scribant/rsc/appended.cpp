/*
 * Finds the resource block in a file and builds program files that carry one at their end.
 * locateBlock tells the two layouts apart, by the magic at the start or the trailer at the end,
 * and programPart and appendTo use its answer to cut off a block appended earlier. appendTo also
 * runs the new block through decode before it writes anything.
 */
#include "scribant/rsc/appended.h"

#include <algorithm>
#include <limits>
#include <string>

#include "scribant/rsc/byte_writer.h"
#include "scribant/rsc/errors.h"
#include "scribant/rsc/format.h"

namespace scribant::rsc {

namespace {

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& magic) {
  return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

std::uint32_t read32(std::span<const std::uint8_t> b) {
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

bool hasTrailerMagic(std::span<const std::uint8_t> file) {
  return file.size() >= format::kTrailerSize &&
         startsWith(file.last(format::kTrailerMagic.size()), format::kTrailerMagic);
}

DecodeError damaged(std::size_t at, const std::string& what) {
  return DecodeError{DecodeErrorKind::Damaged, at, "offset " + std::to_string(at) + ": " + what};
}

}  // namespace

std::variant<BlockLocation, DecodeError> locateBlock(std::span<const std::uint8_t> file) {
  if (startsWith(file, format::kMagic)) {
    return BlockLocation{0, file.size(), false};
  }
  if (!hasTrailerMagic(file)) {
    return DecodeError{DecodeErrorKind::NotResourceFile, 0,
                       "offset 0: the file neither starts with the resource magic nor ends with "
                       "a resource trailer"};
  }
  // hasTrailerMagic has made sure that the file holds a whole trailer, so the subtraction cannot
  // wrap. The trailer is the offset, the size, then its magic.
  const std::size_t trailer = file.size() - format::kTrailerSize;
  const std::uint32_t offset = read32(file.subspan(trailer, 4));
  const std::uint32_t size = read32(file.subspan(trailer + 4, 4));
  // The block must end exactly where the trailer starts: offset 1000 and size 200 pass only with
  // the trailer at 1200.
  if (std::size_t{offset} + size != trailer) {
    return damaged(trailer, "the trailer names a block of " + std::to_string(size) +
                                " bytes at offset " + std::to_string(offset) +
                                ", which does not end where the trailer starts");
  }
  if (!startsWith(file.subspan(offset, size), format::kMagic)) {
    return damaged(offset, "the block the trailer names does not start with the resource magic");
  }
  return BlockLocation{offset, size, true};
}

std::span<const std::uint8_t> programPart(std::span<const std::uint8_t> file) {
  // locateBlock would give offset 0 for such a file, and cutting there would leave nothing.
  if (startsWith(file, format::kMagic)) {
    return file;
  }
  const auto located = locateBlock(file);
  if (const auto* where = std::get_if<BlockLocation>(&located)) {
    return file.first(where->offset);
  }
  // A damaged trailer gives the whole file, just as no trailer does, since the result has no room
  // for an error.
  return file;
}

std::vector<std::uint8_t> appendTo(std::span<const std::uint8_t> program,
                                   std::span<const std::uint8_t> block) {
  const DecodeResult decoded = decode(block);
  if (!decoded) {
    throw FormatError("the block to append is not usable: " + decoded.error().message);
  }
  // decode also accepts a program that carries a block, so its success alone does not show that
  // these bytes start with the magic.
  if (decoded.block().appended) {
    throw FormatError("the block to append is itself appended to a program");
  }
  if (program.empty()) {
    // The block would start the file, which then reads as a plain file.
    throw FormatError("the program is empty");
  }
  if (startsWith(program, format::kMagic)) {
    throw FormatError("the program is itself a resource file");
  }
  std::span<const std::uint8_t> own = program;
  if (hasTrailerMagic(program)) {
    const auto located = locateBlock(program);
    if (const auto* error = std::get_if<DecodeError>(&located)) {
      throw FormatError("the program ends with a damaged resource trailer: " + error->message);
    }
    own = program.first(std::get<BlockLocation>(located).offset);
  }
  const std::size_t total = own.size() + block.size() + format::kTrailerSize;
  // The trailer stores offset and size in 32 bits; with the total inside that range the casts
  // below lose nothing.
  if (own.size() > std::numeric_limits<std::uint32_t>::max() ||
      total > std::numeric_limits<std::uint32_t>::max()) {
    throw FormatError("a program with its resources must be smaller than 4 GiB");
  }
  ByteWriter w;
  w.bytes().reserve(total);
  w.raw(own);
  w.raw(block);
  w.u32(static_cast<std::uint32_t>(own.size()));
  w.u32(static_cast<std::uint32_t>(block.size()));
  w.raw(format::kTrailerMagic);
  // bytes() returns a reference, so without the move the whole vector would be copied.
  return std::move(w.bytes());
}

}  // namespace scribant::rsc

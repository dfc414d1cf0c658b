/*
 * Builds string tables as bytes and reads them back from the emulated memory. The builder records
 * the whole size in a header word, and findTableString uses it to bound each string and to get the
 * last one's length. tableString goes by the count and offsets alone, so it needs a well-formed
 * table.
 */
#include "scribant/string_table.h"

#include "machine/memory.h"

namespace scribant {

namespace {

// The header word that holds the table's size: the first of the unused ones.
constexpr std::size_t kSizeWord = offsetof(RSCSTRINGTYPE, unused);

// Low byte first; bits above the sixteenth are dropped, so callers see to it that larger values
// are not relied on.
void putWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::size_t stringTableHead(std::size_t count) {
  return offsetof(RSCSTRINGTYPE, offsets) + 2 * count;
}

std::vector<std::uint8_t> buildStringTable(const std::vector<std::string>& strings) {
  std::vector<std::uint8_t> bytes(stringTableHead(strings.size()), 0);
  putWord(bytes, 0, kStringTableSignature);
  putWord(bytes, 2, strings.size());
  // Offsets count from the first character, each string taking its length plus a NUL: "AB", "C",
  // "" get 0, 3 and 5.
  std::size_t offset = 0;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    putWord(bytes, offsetof(RSCSTRINGTYPE, offsets) + 2 * i, offset);
    offset += strings[i].size() + 1;
  }
  for (const std::string& s : strings) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
  }
  // A table of more than 64 KiB fits no segment; whoever places it refuses it by its size.
  putWord(bytes, kSizeWord, bytes.size() > 0xFFFF ? 0 : bytes.size());
  return bytes;
}

WORD stringTableSize(FarPtr<RSCSTRINGTYPE> table) {
  return table.as<BYTE>().byteOffset(kSizeWord).as<WORD>().get();
}

TableString findTableString(FarPtr<RSCSTRINGTYPE> table, WORD index) {
  const auto word = [&](std::size_t at) {
    return table.as<BYTE>().byteOffset(static_cast<std::int32_t>(at)).as<WORD>().get();
  };
  // A far pointer's offset limits what can be read: at offset 0xFFF0, 16 bytes are left.
  const std::size_t room = 0x10000U - table.offset();  // the bytes left in its segment
  // The order matters: the signature is read only once the pointer is known not to be null and the
  // header to fit.
  if (table.isNull() || room < offsetof(RSCSTRINGTYPE, offsets) ||
      word(0) != kStringTableSignature) {
    return {nullptr, 0, "not a string table"};
  }
  const WORD count = word(offsetof(RSCSTRINGTYPE, numStrings));
  const std::size_t size = word(kSizeWord);
  const std::size_t head = stringTableHead(count);
  // Once this holds, the whole offsets array lies inside the table and the segment, so the reads
  // below stay in bounds.
  if (size < head || size > room) {
    return {nullptr, 0, "not a string table"};
  }
  if (index >= count) {
    return {nullptr, 0, "no such string"};
  }
  const std::size_t start = head + word(offsetof(RSCSTRINGTYPE, offsets) + 2U * index);
  // A string ends where the next begins, and the last one at the table's size.
  const std::size_t end =
      index + 1U < count ? head + word(offsetof(RSCSTRINGTYPE, offsets) + 2U * (index + 1U)) : size;
  // Each string is followed by its NUL, inside the table.
  if (end <= start || end > size ||
      table.as<BYTE>().byteOffset(static_cast<std::int32_t>(end - 1)).get() != 0) {
    return {nullptr, 0, "a damaged string table"};
  }
  // The length leaves out the NUL: a start of 20 and an end of 23 give 2.
  return {table.as<char>().byteOffset(static_cast<std::int32_t>(start)),
          static_cast<WORD>(end - 1 - start), nullptr};
}

FarPtr<char> tableString(FarPtr<RSCSTRINGTYPE> table, WORD index) {
  if (table.isNull()) {
    return nullptr;
  }
  const WORD count =
      table.as<BYTE>().byteOffset(offsetof(RSCSTRINGTYPE, numStrings)).as<WORD>().get();
  if (index >= count) {
    return nullptr;
  }
  const WORD offset =
      table.as<BYTE>()
          .byteOffset(static_cast<std::int32_t>(offsetof(RSCSTRINGTYPE, offsets) + 2U * index))
          .as<WORD>()
          .get();
  return table.as<char>().byteOffset(static_cast<std::int32_t>(stringTableHead(count) + offset));
}

}  // namespace scribant

#include "scribant/string_table.h"

#include "machine/memory.h"

namespace scribant {

namespace {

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
  std::size_t offset = 0;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    putWord(bytes, offsetof(RSCSTRINGTYPE, offsets) + 2 * i, offset);
    offset += strings[i].size() + 1;
  }
  for (const std::string& s : strings) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
  }
  return bytes;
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

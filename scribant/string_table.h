// The environment's string tables (a form's static strings, the string-table resources): the
// header, one offset a string (from the start of the characters), then the strings, each ending
// with a NUL. Strings are numbered from 0. Of the header's unused words the first holds the
// table's whole size in bytes, so that every string's length is known, NUL bytes in it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gate/records.h"

namespace scribant {

inline constexpr WORD kStringTableSignature = 0x5453;  // "ST"

std::vector<std::uint8_t> buildStringTable(const std::vector<std::string>& strings);
// The size of the header and the offsets of a table of count strings.
std::size_t stringTableHead(std::size_t count);
// String index of a table in memory: its characters, or null when there is no such string.
FarPtr<char> tableString(FarPtr<RSCSTRINGTYPE> table, WORD index);

// A string of a table in memory that may be anything a program handed over: checked against the
// table's own sizes and its segment before anything is read.
struct TableString {
  FarPtr<char> text;              // null when there is no such string
  WORD length = 0;                // without the NUL
  const char* problem = nullptr;  // why there is none: "not a string table", "no such string"
};
TableString findTableString(FarPtr<RSCSTRINGTYPE> table, WORD index);
// The whole size in bytes of a table the environment built.
WORD stringTableSize(FarPtr<RSCSTRINGTYPE> table);

}  // namespace scribant

// The environment's string tables (a form's static strings): the header, one offset a string
// (from the start of the characters), then the strings, each ending with a NUL. Strings are
// numbered from 0.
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

}  // namespace scribant

// Event records compared byte for byte (every field counts) and shown field by field in test
// failures. Kept out of fixture.h so that the fixture can be included beside other tests' own
// comparisons.
#pragma once

#include <cstring>
#include <ostream>

#include "gate/records.h"

// Event records compare byte for byte: every field counts.
inline bool operator==(const EVENTTYPE& a, const EVENTTYPE& b) {
  return std::memcmp(&a, &b, sizeof(EVENTTYPE)) == 0;
}

inline void PrintTo(const EVENTTYPE& e, std::ostream* os) {
  const SWORD type = e.eType;
  const DWORD time = e.timeOfEvent;
  const WORD ch = e.ch;
  const SWORD x = e.screenX, y = e.screenY;
  const WORD d1 = e.data1, d2 = e.data2;
  *os << "{eType " << type << ", time " << time << ", penDown " << unsigned{e.penDown} << ", ch 0x"
      << std::hex << ch << std::dec << ", at " << x << "," << y << ", data1 0x" << std::hex << d1
      << ", data2 0x" << d2 << std::dec << "}";
}

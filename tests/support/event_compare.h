// Event records compared byte for byte (every field counts, the ones left 0 included) and shown
// field by field in test failures.
#pragma once

#include <cstring>
#include <ostream>

#include "gate/records.h"

inline bool operator==(const EVENTTYPE& a, const EVENTTYPE& b) {
  return std::memcmp(&a, &b, sizeof(EVENTTYPE)) == 0;
}

inline void PrintTo(const EVENTTYPE& e, std::ostream* os) {
  // The record is packed: its fields are copied out before they are shown.
  const SWORD type = e.eType;
  const DWORD time = e.timeOfEvent;
  const WORD ch = e.ch;
  const SWORD x = e.screenX, y = e.screenY, ox = e.overlayX, oy = e.overlayY;
  const WORD d[6] = {e.data1, e.data2, e.data3, e.data4, e.data5, e.data6};
  *os << "{eType " << type << ", time " << time << ", penDown " << unsigned{e.penDown} << ", ch 0x"
      << std::hex << ch << std::dec << ", screen " << x << "," << y << ", overlay " << ox << ","
      << oy << ", data";
  for (const WORD w : d) {
    *os << " 0x" << std::hex << w << std::dec;
  }
  *os << "}";
}

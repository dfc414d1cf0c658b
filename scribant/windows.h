// Windows and the forms loaded into them. Every form has a window; the display window stands
// for the whole screen. The environment's record of a window lives in its memory, where the
// program may read it (the flag word at offset 6).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "gate/records.h"
#include "machine/far_ptr.h"

namespace scribant {

#pragma pack(push, 1)
struct WindowRecord {
  WORD handle;
  WORD kind;  // kDisplayWindow or kFormWindow
  FORMID formId;
  WORD flags;
  RECTANGLETYPE bounds;  // on the display
  FarPtr<FORMTYPE> form;
  DWORD reserved;
};
#pragma pack(pop)
static_assert(offsetof(WindowRecord, flags) == kWindowFlagsOffset);

inline constexpr WORD kDisplayWindowKind = 1;
inline constexpr WORD kFormWindowKind = 2;
inline constexpr WORD kWindowVisible = 0x0001;
inline constexpr WORD kWindowModal = 0x0100;
static_assert(kWindowEnabled == 0x0010);

// Screen geometry of the environment, in display pixels.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};

struct Window {
  WORD handle = 0;
  FarPtr<WindowRecord> record;
  Box bounds;
  FORMID form = 0;  // 0 for the display window
};

// What the environment keeps of a loaded form beside the records in memory, which are the
// truth about it (the program may change them).
struct LoadedForm {
  FORMID id = 0;
  WORD window = 0;
  std::string symbol;
  std::vector<std::string> controlSymbols;
  std::vector<std::string> fieldSymbols;
  std::vector<std::string> listSymbols;
  FarPtr<FORMTYPE> record;
  std::vector<machine::FarAddr> blocks;  // the memory it took
  WORD focus = 0;                        // keyboard focus: a control index, 0 none
  WORD currentList = 0;                  // the list Up and Down act on: a list index, 0 none
};

}  // namespace scribant

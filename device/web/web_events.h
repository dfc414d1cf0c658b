// The events of the web page as its bridge hands them over: one 32-bit word each, so that no
// memory is shared between the page and the device but the picture it is shown.
//
//   bits 0-3    the kind
//   bits 4-15   a: the pen's x; the key; the keyboard pen's direction
//   bits 16-27  b: the pen's y; the character of a Character key (Latin-1); 1 for a fine step
#pragma once

#include <cstdint>
#include <optional>

#include "device/input.h"
#include "device/keyboard_pen.h"

namespace device::web {

struct PageEvent {
  enum class Kind : std::uint8_t {
    PenDown = 1,
    PenMove = 2,
    PenUp = 3,
    Key = 4,          // a: the Key, b: the character
    End = 5,          // the input ends (the page restarts the program)
    Lift = 6,         // the page lost the pointer: the pen comes up where it was
    MovePointer = 7,  // the keyboard pen moves: a is the direction, b the fine step
    Tap = 8,          // the keyboard pen taps where it is
    Bounds = 9,       // F2: the bounds of the form's objects are shown or hidden
  };
  Kind kind = Kind::End;
  int a = 0;
  int b = 0;
};

// The event a word holds; nullopt for a word that is none (a kind, key or direction unknown).
std::optional<PageEvent> decodePageEvent(std::int32_t word);

}  // namespace device::web

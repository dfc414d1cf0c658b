// One input of the pen computer's pen or keyboard, as a device hands it to the environment
// (the devices themselves: device/device.h).
#pragma once

#include <cstdint>
#include <string>

namespace device {

enum class Key : std::uint8_t {
  Character,
  Enter,
  Escape,
  Tab,
  Backspace,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  Delete
};

struct Input {
  enum class Kind : std::uint8_t { PenDown, PenMove, PenUp, Key } kind = Kind::PenDown;
  std::int16_t x = 0, y = 0;   // pen position, in pixels of the picture the device shows
  Key key = Key::Character;    // for Kind::Key
  std::uint8_t character = 0;  // for Key::Character: the byte (Latin-1)
  std::uint32_t time = 0;      // the device clock when it was given, milliseconds

  static Input pen(Kind kind, int x, int y) {
    Input in;
    in.kind = kind;
    in.x = static_cast<std::int16_t>(x);
    in.y = static_cast<std::int16_t>(y);
    return in;
  }
  static Input press(Key key, std::uint8_t character = 0) {
    Input in;
    in.kind = Kind::Key;
    in.key = key;
    in.character = key == Key::Character ? character : std::uint8_t{0};
    return in;
  }

  friend bool operator==(const Input&, const Input&) = default;
};

// "Enter", "Left", ...; "Character" for Key::Character.
const char* keyName(Key key);
// One line for traces and messages: "pen down 12,40 at 7 ms", "key 'a' at 9 ms".
std::string describe(const Input& input);

}  // namespace device

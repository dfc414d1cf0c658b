// The pen computer's pen and keyboard, as the environment sees them: a device that hands out
// one input at a time when asked. Drivers (a script player, a terminal, a desktop window)
// implement InputDevice; the environment never knows which one is attached.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/display.h"

namespace device {

enum class Key : std::uint8_t { Character, Enter, Escape, Tab, Backspace, Left, Right, Up, Down };

struct Input {
  enum class Kind : std::uint8_t { PenDown, PenMove, PenUp, Key } kind = Kind::PenDown;
  std::int16_t x = 0, y = 0;   // pen position on the picture the device shows, its pixels
  Key key = Key::Character;    // for Kind::Key
  std::uint8_t character = 0;  // for Key::Character: the byte (Latin-1)
  std::uint32_t time = 0;      // virtual milliseconds since the device started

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

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  // The next input; waits for it if the driver is interactive. nullopt: there will be no more
  // input (the script ended, the window was closed), now and on every later call.
  virtual std::optional<Input> next() = 0;
  // The device clock, virtual milliseconds since the device started.
  virtual std::uint32_t now() const = 0;
  // Whether it is already known, without waiting, that next() will give no more input.
  virtual bool ended() const { return false; }
};

}  // namespace device

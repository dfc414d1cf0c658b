// The bytes a terminal sends, as what they mean to the terminal device: keys, mouse reports
// (xterm's mode 1006, with button-event tracking), the keyboard pen's keys, the picture key and
// the quit keys.
//
//   Enter (CR or LF), Tab, Backspace (DEL or BS), Escape, the arrows (CSI or SS3 A..D) and
//   printable characters (UTF-8, Latin-1 only) are the environment's keys;
//   Ctrl+arrows (CSI 1;5 A..D, or rxvt's SS3 a..d) move the keyboard pen 16 pixels,
//   Ctrl+Shift+arrows (CSI 1;6 A..D) one pixel; Ctrl+Space (NUL) taps it;
//   F2 (SS3 Q, CSI Q or CSI 12 ~) shows or hides the bounds of the form's objects; F12 (CSI 24 ~)
//   takes a picture; Ctrl+Q and Ctrl+C quit.
// Everything else (other control characters, other escape sequences, other mouse buttons,
// characters outside Latin-1) is read and passed over.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "device/input.h"
#include "device/keyboard_pen.h"

namespace device::terminal {

struct TerminalEvent {
  enum class Kind : std::uint8_t {
    Key,           // key: an input for the environment
    MousePress,    // the left button went down at column, row
    MouseDrag,     // ... moved while down
    MouseRelease,  // ... came up
    PenMove,       // the keyboard pen moves: direction, fine
    PenTap,        // the keyboard pen taps
    Picture,       // F12
    Bounds,        // F2
    Quit,
  } kind = Kind::Key;
  Input key;
  int column = 0;  // from 0
  int row = 0;
  KeyboardPen::Direction direction = KeyboardPen::Direction::Left;
  bool fine = false;

  static TerminalEvent of(Kind kind) {
    TerminalEvent e;
    e.kind = kind;
    return e;
  }
  friend bool operator==(const TerminalEvent&, const TerminalEvent&) = default;
};

class InputParser {
 public:
  // More bytes from the terminal.
  void feed(std::string_view bytes);
  // The next complete event, in the order the bytes came.
  std::optional<TerminalEvent> take();

  // A lone Escape byte is held back: it may start a sequence whose rest is on its way. After
  // a short pause with nothing more, the device calls escapeTimedOut() and it is the Escape key.
  bool holdingEscape() const { return buffer_ == "\x1b"; }
  void escapeTimedOut();

 private:
  void parse();
  // Reads one event or sequence at the start of the buffer; false when it is incomplete.
  bool parseOne();
  void sequence(std::string_view parameters, char final);
  void mouse(std::string_view parameters, char final);
  void key(Key k, std::uint8_t character = 0);

  std::string buffer_;
  std::deque<TerminalEvent> events_;
};

}  // namespace device::terminal

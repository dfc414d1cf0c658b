/*
 * Turns a stream of terminal bytes into queued events. feed appends to the buffer and parses as
 * far as it can; parseOne takes one item off the front, handing CSI sequences to sequence and
 * mouse reports on to mouse. An incomplete item stays in the buffer until a later feed completes
 * it, so a sequence may arrive in pieces. take empties the queue from the front. The owner must
 * call escapeTimedOut after a pause, or a lone Escape byte stays held.
 */
#include "device/terminal/input_parser.h"

#include <charconv>
#include <vector>

namespace device::terminal {

namespace {

constexpr char kEscape = '\x1b';

// Accepts both cases; callers that give lower case another meaning, or none, test for it
// themselves.
std::optional<KeyboardPen::Direction> arrow(char c) {
  switch (c) {
    case 'A':
    case 'a':
      return KeyboardPen::Direction::Up;
    case 'B':
    case 'b':
      return KeyboardPen::Direction::Down;
    case 'C':
    case 'c':
      return KeyboardPen::Direction::Right;
    case 'D':
    case 'd':
      return KeyboardPen::Direction::Left;
    default:
      return std::nullopt;
  }
}

Key arrowKey(KeyboardPen::Direction d) {
  switch (d) {
    case KeyboardPen::Direction::Left:
      return Key::Left;
    case KeyboardPen::Direction::Right:
      return Key::Right;
    case KeyboardPen::Direction::Up:
      return Key::Up;
    case KeyboardPen::Direction::Down:
      break;
  }
  return Key::Down;
}

// The numbers of "1;5" or "<0;12;7"; missing ones are 0.
std::vector<int> numbers(std::string_view text) {
  std::vector<int> out;
  std::size_t at = 0;
  // The <= gives an empty text, or one ending in ';', a final 0, so the result has at least one
  // element and front() may be used on it. "1;5" gives 1 and 5.
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(';', at), text.size());
    int value = 0;
    // Where no number can be read, or it is too large for an int, value keeps its 0.
    std::from_chars(text.data() + at, text.data() + end, value);
    out.push_back(value);
    at = end + 1;
  }
  return out;
}

// The length of the UTF-8 sequence that starts with b, 0 for a byte that cannot start one.
std::size_t utf8Length(unsigned char b) {
  if (b < 0x80) {
    return 1;
  }
  if ((b & 0xE0U) == 0xC0U) {
    return 2;
  }
  if ((b & 0xF0U) == 0xE0U) {
    return 3;
  }
  if ((b & 0xF8U) == 0xF0U) {
    return 4;
  }
  return 0;
}

}  // namespace

void InputParser::feed(std::string_view bytes) {
  buffer_.append(bytes);
  parse();
}

std::optional<TerminalEvent> InputParser::take() {
  if (events_.empty()) {
    return std::nullopt;
  }
  TerminalEvent e = events_.front();
  events_.pop_front();
  return e;
}

void InputParser::escapeTimedOut() {
  // Checked again here, so a call that comes after more bytes have arrived does nothing.
  if (holdingEscape()) {
    buffer_.clear();
    key(Key::Escape);
  }
}

void InputParser::parse() {
  // Each true from parseOne has removed at least one byte, so the loop ends.
  while (!buffer_.empty() && parseOne()) {
  }
}

void InputParser::key(Key k, std::uint8_t character) {
  TerminalEvent e;
  e.kind = TerminalEvent::Kind::Key;
  e.key = Input::press(k, character);
  events_.push_back(e);
}

// Picks the item by its first byte and sets used to the bytes it takes. Returning false must leave
// both buffer and queue untouched, because the same bytes are parsed again from the start when
// more arrive.
bool InputParser::parseOne() {
  const auto b = static_cast<unsigned char>(buffer_[0]);
  std::size_t used = 1;
  if (b == static_cast<unsigned char>(kEscape)) {
    if (buffer_.size() == 1) {
      return false;  // held back until more comes or the pause is over
    }
    const char second = buffer_[1];
    if (second == '[') {
      // CSI: parameter bytes 0x30..0x3F, intermediate bytes 0x20..0x2F, a final byte.
      std::size_t at = 2;
      // For ESC [ 1 ; 5 C, at stops at 5 on the 'C': the parameters are "1;5" and six bytes are
      // used.
      while (at < buffer_.size() && buffer_[at] >= 0x20 && buffer_[at] <= 0x3F) {
        ++at;
      }
      if (at >= buffer_.size()) {
        return false;
      }
      // The parameters are a view into buffer_, so the buffer must not change until this returns;
      // the erase comes at the end.
      sequence(std::string_view(buffer_).substr(2, at - 2), buffer_[at]);
      used = at + 1;
    } else if (second == 'O') {
      if (buffer_.size() < 3) {
        return false;
      }
      if (buffer_[2] == 'H' || buffer_[2] == 'F') {
        key(buffer_[2] == 'H' ? Key::Home : Key::End);
      } else if (buffer_[2] == 'Q') {
        events_.push_back(TerminalEvent::of(TerminalEvent::Kind::Bounds));
      } else if (const auto d = arrow(buffer_[2])) {
        if (buffer_[2] >= 'a') {  // rxvt's Ctrl+arrows
          TerminalEvent e;
          e.kind = TerminalEvent::Kind::PenMove;
          e.direction = *d;
          events_.push_back(e);
        } else {
          key(arrowKey(*d));
        }
      }
      // All three bytes go even when the last one means nothing here, so it is not taken for a
      // typed character.
      used = 3;
    } else {
      // Escape followed by anything else: the Escape key, then that on its own.
      key(Key::Escape);
      // Only the Escape byte is used. ESC ESC [ A therefore gives the Escape key and then the Up
      // arrow.
      used = 1;
    }
  } else if (b == '\r' || b == '\n') {
    key(Key::Enter);
  } else if (b == '\t') {
    key(Key::Tab);
  } else if (b == 0x7F || b == 0x08) {
    key(Key::Backspace);
  } else if (b == 0x00) {
    events_.push_back(TerminalEvent::of(TerminalEvent::Kind::PenTap));
  } else if (b == 0x11 || b == 0x03) {
    events_.push_back(TerminalEvent::of(TerminalEvent::Kind::Quit));
  } else if (b < 0x20) {
    // another control character: nothing for the environment
  } else if (b < 0x80) {
    key(Key::Character, b);
  } else {
    const std::size_t length = utf8Length(b);
    if (length == 0) {
      used = 1;  // a stray continuation byte
    } else if (buffer_.size() < length) {
      return false;
    } else {
      // The mask keeps the lead byte's own bits: for length 2 it is 0x1F, so C3 A9 starts from 3
      // and ends as 0xE9.
      unsigned code = b & (0xFFU >> (length + 1));
      bool valid = true;
      for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(buffer_[i]);
        valid = valid && (c & 0xC0U) == 0x80U;
        code = (code << 6U) | (c & 0x3FU);
      }
      // After a bad sequence only the lead byte is dropped, so what follows is read on its own: C3
      // 41 still gives 'A'.
      used = valid ? length : 1;
      // Leaves out the control characters 0x80 to 0x9F as well as what lies beyond Latin-1.
      if (valid && code >= 0xA0 && code <= 0xFF) {
        key(Key::Character, static_cast<std::uint8_t>(code));
      }
    }
  }
  buffer_.erase(0, used);
  return true;
}

void InputParser::sequence(std::string_view parameters, char final) {
  if (!parameters.empty() && parameters[0] == '<') {
    mouse(parameters.substr(1), final);
    return;
  }
  // arrow also takes lower case, which is no arrow in a CSI sequence; the test against 'D' keeps
  // those out.
  if (const auto d = arrow(final); d && final <= 'D') {
    const std::vector<int> n = numbers(parameters);
    // The modifier is the second number, and 1 (none) when there is no second: a bare ESC [ A is a
    // plain arrow. Values other than those tested below give no event.
    const int modifiers = n.size() >= 2 ? n[1] : 1;
    if (modifiers == 5 || modifiers == 6) {  // Ctrl, Ctrl+Shift
      TerminalEvent e;
      e.kind = TerminalEvent::Kind::PenMove;
      e.direction = *d;
      e.fine = modifiers == 6;
      events_.push_back(e);
    } else if (modifiers == 1 || modifiers == 2) {  // plain, Shift
      key(arrowKey(*d));
    }
    return;
  }
  if (final == 'H' || final == 'F') {  // Home and End, plain or with a modifier
    key(final == 'H' ? Key::Home : Key::End);
    return;
  }
  if (final == 'Q' && parameters.empty()) {  // F2
    events_.push_back(TerminalEvent::of(TerminalEvent::Kind::Bounds));
    return;
  }
  if (final == '~') {
    // Only the first number counts, so Delete with a modifier, "3;5", is still Delete.
    switch (numbers(parameters).front()) {
      case 24:
        events_.push_back(TerminalEvent::of(TerminalEvent::Kind::Picture));
        break;
      case 12:
        events_.push_back(TerminalEvent::of(TerminalEvent::Kind::Bounds));
        break;
      case 1:
      case 7:
        key(Key::Home);
        break;
      case 4:
      case 8:
        key(Key::End);
        break;
      case 3:
        key(Key::Delete);
        break;
      default:
        break;
    }
  }
}

void InputParser::mouse(std::string_view parameters, char final) {
  const std::vector<int> n = numbers(parameters);
  // A report is button code, column and row, ended by 'M' for a press or movement and by 'm' for a
  // release.
  if (n.size() != 3 || (final != 'M' && final != 'm')) {
    return;
  }
  const int code = n[0];
  const bool motion = (code & 32) != 0;
  const bool wheel = (code & 64) != 0;
  // The low two bits are 0 for the left button. A drag with it has code 32 and passes; movement
  // with no button has code 35 and is dropped. The bits for Shift, Alt and Ctrl are not looked at.
  if (wheel || (code & 3) != 0) {
    return;  // the left button only
  }
  TerminalEvent e;
  // Reports count from 1 and events from 0: "0;12;7" with 'M' is a press at column 11, row 6.
  e.column = n[1] - 1;
  e.row = n[2] - 1;
  if (final == 'm') {
    e.kind = TerminalEvent::Kind::MouseRelease;
  } else {
    e.kind = motion ? TerminalEvent::Kind::MouseDrag : TerminalEvent::Kind::MousePress;
  }
  events_.push_back(e);
}

}  // namespace device::terminal

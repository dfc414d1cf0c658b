/*
 * Puts keys and inputs into words for people to read. describe() builds the text by the kind of
 * input, takes the names of keys other than characters from keyName(), and adds the time at the
 * end for all kinds.
 */
#include "device/input.h"

namespace device {

const char* keyName(Key key) {
  switch (key) {
    case Key::Character:
      return "Character";
    case Key::Enter:
      return "Enter";
    case Key::Escape:
      return "Escape";
    case Key::Tab:
      return "Tab";
    case Key::Backspace:
      return "Backspace";
    case Key::Left:
      return "Left";
    case Key::Right:
      return "Right";
    case Key::Up:
      return "Up";
    case Key::Down:
      return "Down";
    case Key::Home:
      return "Home";
    case Key::End:
      return "End";
    case Key::Delete:
      return "Delete";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from a number.
  return "?";
}

std::string describe(const Input& input) {
  std::string text;
  const auto at = [&input] { return std::to_string(input.x) + "," + std::to_string(input.y); };
  switch (input.kind) {
    case Input::Kind::PenDown:
      text = "pen down " + at();
      break;
    case Input::Kind::PenMove:
      text = "pen move " + at();
      break;
    case Input::Kind::PenUp:
      text = "pen up " + at();
      break;
    case Input::Kind::Key:
      if (input.key != Key::Character) {
        text = std::string("key ") + keyName(input.key);
      } else if (input.character >= 0x20 && input.character != 0x7F) {
        // Bytes from 0x80 up are copied as they are, so the text is Latin-1 there and not UTF-8.
        text = "key '" + std::string(1, static_cast<char>(input.character)) + "'";
      } else {
        // Control bytes and 0x7F would garble a line of text, so they appear as decimal numbers: a
        // character 9 gives "key byte 9".
        text = "key byte " + std::to_string(input.character);
      }
      break;
  }
  return text + " at " + std::to_string(input.time) + " ms";
}

}  // namespace device

// What the terminal's bytes mean to the terminal view: keys, mouse reports, the keyboard pen,
// the bounds, picture and quit keys, also when a sequence arrives in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/terminal/input_parser.h"

namespace {

using device::Input;
using device::Key;
using device::terminal::InputParser;
using device::terminal::TerminalEvent;
using Kind = TerminalEvent::Kind;
using Direction = device::KeyboardPen::Direction;

// Starts from TerminalEvent::of, so whatever a case does not name keeps the value of() gives it.
// The character stays 0 for keys such as Enter or Up, which carry none.
TerminalEvent key(Key k, std::uint8_t c = 0) {
  TerminalEvent e = TerminalEvent::of(Kind::Key);
  e.key = Input::press(k, c);
  return e;
}
// The cast to an unsigned byte matters because char may be signed. The Latin-1 cases go round this
// helper and pass 0xE9 and 0xA0 to key directly.
TerminalEvent chr(char c) {
  return key(Key::Character, static_cast<std::uint8_t>(c));
}
// Column and row count from 0 here, while the reports in the byte strings count from 1:
// "\x1b[<0;81;26M" is expected as column 80, row 25.
TerminalEvent mouse(Kind kind, int column, int row) {
  TerminalEvent e = TerminalEvent::of(kind);
  e.column = column;
  e.row = row;
  return e;
}
// fine stands for Shift held along with Ctrl. The modifier in a sequence is 1 plus its bits, Shift
// 1 and Ctrl 4, so "1;5A" is a plain move up and "1;6C" a fine move right.
TerminalEvent pen(Direction d, bool fine = false) {
  TerminalEvent e = TerminalEvent::of(Kind::PenMove);
  e.direction = d;
  e.fine = fine;
  return e;
}

// Takes events until the parser has none ready. Bytes of an unfinished sequence give no event yet,
// so this may be called between two feeds without losing them.
std::vector<TerminalEvent> drain(InputParser& p) {
  std::vector<TerminalEvent> out;
  while (const auto e = p.take()) {
    out.push_back(*e);
  }
  return out;
}

// Text for failure messages. It leaves out direction and fine, so two pen moves that differ just
// there fail the comparison but print alike.
std::string describe(const std::vector<TerminalEvent>& events) {
  std::string text;
  for (const TerminalEvent& e : events) {
    text += "[kind " + std::to_string(static_cast<int>(e.kind)) + " " + device::describe(e.key) +
            " " + std::to_string(e.column) + "," + std::to_string(e.row) + "]";
  }
  return text;
}

TEST(TerminalInput, BytesBecomeKeysPenAndCommands) {
  struct Case {
    const char* name;
    // A std::string with an explicit length where needed: Ctrl+Space is a NUL byte, at which a
    // plain literal would end. "\0\x1b[24~" is 6 bytes.
    std::string bytes;
    std::vector<TerminalEvent> events;
  } cases[] = {
      {"characters", "aZ5 ~", {chr('a'), chr('Z'), chr('5'), chr(' '), chr('~')}},
      {"Latin-1 in UTF-8",
       "\xC3\xA9\xC2\xA0",
       {key(Key::Character, 0xE9), key(Key::Character, 0xA0)}},
      {"outside Latin-1 passed over",
       "\xE2\x82\xAC"
       "a\xF0\x9F\x98\x80",
       {chr('a')}},
      {"a stray continuation byte", "\x80z", {chr('z')}},
      {"Enter, Tab, Backspace",
       std::string("\r\n\t\x7f\x08", 5),
       {key(Key::Enter), key(Key::Enter), key(Key::Tab), key(Key::Backspace), key(Key::Backspace)}},
      {"arrows, both encodings, Shift too",
       "\x1b[A\x1b[B\x1bOC\x1bOD\x1b[1;2A",
       {key(Key::Up), key(Key::Down), key(Key::Right), key(Key::Left), key(Key::Up)}},
      {"Home, End and Delete in every encoding",
       "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1b[1;2H\x1b[3~",
       {key(Key::Home), key(Key::End), key(Key::Home), key(Key::End), key(Key::Home), key(Key::End),
        key(Key::Home), key(Key::End), key(Key::Home), key(Key::Delete)}},
      {"Ctrl+arrows move the keyboard pen",
       "\x1b[1;5A\x1b[1;6C\x1bOb",
       {pen(Direction::Up), pen(Direction::Right, true), pen(Direction::Down)}},
      {"Alt+arrows are nothing", "\x1b[1;3A", {}},
      {"Ctrl+Space taps, F12 takes a picture",
       std::string("\0\x1b[24~", 6),
       {TerminalEvent::of(Kind::PenTap), TerminalEvent::of(Kind::Picture)}},
      {"F2 shows the bounds, in each encoding; Shift+F2 is nothing",
       "\x1bOQ\x1b[Q\x1b[12~\x1b[1;2Q",
       {TerminalEvent::of(Kind::Bounds), TerminalEvent::of(Kind::Bounds),
        TerminalEvent::of(Kind::Bounds)}},
      {"Ctrl+Q and Ctrl+C quit",
       "\x11\x03",
       {TerminalEvent::of(Kind::Quit), TerminalEvent::of(Kind::Quit)}},
      {"other control characters and sequences", "\x01\x1b[2~\x1b[?1;2c\x1b[Zq", {chr('q')}},
      {"Escape before a character", "\x1bx", {key(Key::Escape), chr('x')}},
      {"two Escapes", "\x1b\x1b[A", {key(Key::Escape), key(Key::Up)}},
      {"the left button: press, drag, release",
       "\x1b[<0;81;26M\x1b[<32;82;27M\x1b[<0;90;30m",
       {mouse(Kind::MousePress, 80, 25), mouse(Kind::MouseDrag, 81, 26),
        mouse(Kind::MouseRelease, 89, 29)}},
      {"other buttons and the wheel passed over",
       "\x1b[<2;5;5M\x1b[<2;5;5m\x1b[<64;5;5M\x1b[<35;6;6M\x1b[<1;5;5M",
       {}},
      {"a modifier with the left button", "\x1b[<16;3;4M", {mouse(Kind::MousePress, 2, 3)}},
  };
  // Each case runs through two new parsers, so nothing held over from one case can reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputParser whole;
    whole.feed(c.bytes);
    const auto events = drain(whole);
    EXPECT_EQ(events, c.events) << describe(events);
    // No case ends in a bare Escape, so nothing may still be waiting for a time-out once the bytes
    // are used up.
    EXPECT_FALSE(whole.holdingEscape());
    // The same bytes one at a time, as a slow line may bring them.
    InputParser piecewise;
    // Draining after every byte and joining the results must give the same list as one feed.
    // "\x1b[A" yields nothing for two bytes and Up at the third.
    std::vector<TerminalEvent> pieces;
    for (const char b : c.bytes) {
      // The count-and-character constructor keeps a NUL byte as a string of length 1; a C string
      // would lose it.
      piecewise.feed(std::string(1, b));
      const auto some = drain(piecewise);
      pieces.insert(pieces.end(), some.begin(), some.end());
    }
    EXPECT_EQ(pieces, c.events) << describe(pieces);
  }
}

TEST(TerminalInput, ALoneEscapeWaitsForWhatFollowsThenIsTheKey) {
  InputParser p;
  p.feed("\x1b");
  // At this point the byte could be the key or the start of a sequence, so the parser reports that
  // it holds it and gives no event.
  EXPECT_TRUE(p.holdingEscape());
  EXPECT_FALSE(p.take().has_value());
  // The caller decides when the wait is over; this call turns the held byte into the Escape key.
  p.escapeTimedOut();
  EXPECT_EQ(drain(p), std::vector<TerminalEvent>{key(Key::Escape)});
  EXPECT_FALSE(p.holdingEscape());
  // A pause that ends with nothing held changes nothing.
  p.escapeTimedOut();
  EXPECT_FALSE(p.take().has_value());
  // An unfinished sequence is not a lone Escape: it waits for its end, however long.
  p.feed("\x1b[1;");
  EXPECT_FALSE(p.holdingEscape());
  p.escapeTimedOut();
  EXPECT_FALSE(p.take().has_value());
  // Completes "\x1b[1;5D", Ctrl+Left. It works only if the time-out above left the four earlier
  // bytes in place.
  p.feed("5D");
  EXPECT_EQ(drain(p), std::vector<TerminalEvent>{pen(Direction::Left)});
}

}  // namespace

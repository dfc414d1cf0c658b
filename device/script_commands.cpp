#include "device/script_commands.h"

#include <limits>

#include "device/script_arguments.h"
#include "device/script_text.h"

namespace device::script {

namespace {

constexpr long long kDefaultDragSteps = 8;
constexpr long long kMostDragSteps = 1000;
constexpr long long kLongestWait = std::numeric_limits<std::uint32_t>::max();

// a and b are the same but for the case of ASCII letters.
bool sameInAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

// tap, down, move and up: the pen at one place, an object by its symbol or an item of a list.
template <PenLine::Command kCommand>
Checked penAt(Arguments& arguments, Step& step) {
  step.kind = Step::Kind::Pen;
  step.pen.command = kCommand;
  if (auto problem = arguments.place(step.pen.from)) {
    return problem;
  }
  return step.pen.from.symbol.empty() ? std::nullopt : arguments.item(step.pen.from);
}

// A drag's ends may be items of lists too. A quoted text after an end's symbol is its item; a
// number is only where the line cannot be read otherwise, so that every drag line written
// before ends had items is read as it was: after the first end, one number and then a symbol or
// a text (drag A_LST 2 B_BTN), or four numbers (an item, X2 Y2 and STEPS); after the second,
// two numbers (an item and STEPS).
Checked drag(Arguments& arguments, Step& step) {
  using Word = Arguments::Word;
  step.kind = Step::Kind::Pen;
  step.pen.command = PenLine::Command::Drag;
  long long moves = kDefaultDragSteps;
  if (auto problem = arguments.place(step.pen.from)) {
    return problem;
  }
  if (!step.pen.from.symbol.empty()) {
    const Arguments::Ahead next = arguments.ahead();
    const bool item = next.numbers == 0 ? next.after == Word::Quoted
                                        : (next.numbers == 1 && next.after != Word::End) ||
                                              next.numbers == 4;
    if (item) {
      if (auto problem = arguments.item(step.pen.from)) {
        return problem;
      }
    }
  }
  if (auto problem = arguments.place(step.pen.to)) {
    return problem;
  }
  if (!step.pen.to.symbol.empty()) {
    const Arguments::Ahead next = arguments.ahead();
    if (next.numbers == 0 ? next.after == Word::Quoted : next.numbers == 2) {
      if (auto problem = arguments.item(step.pen.to)) {
        return problem;
      }
    }
  }
  if (auto problem = arguments.number(1, kMostDragSteps, moves)) {
    return problem;
  }
  step.pen.moves = static_cast<int>(moves);
  return std::nullopt;
}

struct KeyName {
  std::string_view name;
  Key key;
  std::uint8_t character;
};

constexpr KeyName kKeyNames[] = {
    {"enter", Key::Enter, 0},   {"return", Key::Enter, 0}, {"escape", Key::Escape, 0},
    {"esc", Key::Escape, 0},    {"tab", Key::Tab, 0},      {"backspace", Key::Backspace, 0},
    {"left", Key::Left, 0},     {"right", Key::Right, 0},  {"up", Key::Up, 0},
    {"down", Key::Down, 0},     {"home", Key::Home, 0},    {"end", Key::End, 0},
    {"delete", Key::Delete, 0}, {"del", Key::Delete, 0},   {"space", Key::Character, ' '},
};

// A key name in any case, or one character.
Checked key(Arguments& arguments, Step& step) {
  Token token;
  if (auto problem = arguments.text(token)) {
    return problem;
  }
  step.kind = Step::Kind::Input;
  if (token.text.size() > 1 && !token.quoted) {
    for (const KeyName& k : kKeyNames) {
      if (sameInAnyCase(token.text, k.name)) {
        step.input = Input::press(k.key, k.character);
        return std::nullopt;
      }
    }
  }
  if (token.text.empty()) {
    return LineProblem{token.begin, "empty key: give a key name or one character"};
  }
  std::string typed;
  if (auto problem = typedCharacters(token, typed)) {
    return problem;
  }
  if (typed.size() != 1) {
    return LineProblem{token.begin,
                       "unknown key '" + shown(token) +
                           "' (names: Enter, Escape, Tab, Backspace, Delete, Left, Right, Up, "
                           "Down, Home, End, Space; or one character)"};
  }
  step.input = typedKey(typed[0]);
  return std::nullopt;
}

// The characters of a quoted text, kept as the text and typed one at a time as it is played.
Checked type(Arguments& arguments, Step& step) {
  Token token;
  if (auto problem = arguments.text(token)) {
    return problem;
  }
  if (!token.quoted) {
    return LineProblem{token.begin, "the text to type must be in double quotes: type \"" +
                                        shown(token) + "\""};
  }
  step.kind = Step::Kind::Type;
  return typedCharacters(token, step.text);
}

Checked wait(Arguments& arguments, Step& step) {
  long long ms = 0;
  if (auto problem = arguments.number(0, kLongestWait, ms)) {
    return problem;
  }
  step.kind = Step::Kind::Wait;
  step.ms = static_cast<std::uint32_t>(ms);
  return std::nullopt;
}

// snap and check: a picture of the display, named by a file that ends in .png.
template <Step::Kind kKind>
Checked picture(Arguments& arguments, Step& step) {
  Token file;
  if (auto problem = arguments.text(file)) {
    return problem;
  }
  step.kind = kKind;
  resolve(file, step.text);
  const std::string_view name = step.text;
  const auto command = [&] { return std::string(arguments.command().name); };
  if (name.empty()) {
    return LineProblem{file.begin, "empty " + command() + " file name"};
  }
  if (name.find_first_of("\n\t") != std::string_view::npos) {
    return LineProblem{file.begin, "a control character in the " + command() + " file name"};
  }
  if (name.size() < 4 || !sameInAnyCase(name.substr(name.size() - 4), ".png")) {
    return LineProblem{file.begin,
                       command() + " file name '" + shown(name) + "' must end in .png"};
  }
  return std::nullopt;
}

Checked echo(Arguments& arguments, Step& step) {
  Token text;
  if (auto problem = arguments.rest(text)) {
    return problem;
  }
  step.kind = Step::Kind::Echo;
  resolve(text, step.text);
  return std::nullopt;
}

using Pen = PenLine::Command;

// A new command is its parse function above and its row here, and its forms in the table of
// commands of docs/script.md (a test compares the two); a command that does something no step
// does yet also needs its kind of step (script.h) and its playing (script_player.cpp).
constexpr Command kCommands[] = {
    // The pen commands take a point as X Y or as the SYMBOL of an object of the active form;
    // Arguments::place reads either.
    {"tap", {"tap X Y", "tap SYMBOL [ITEM]"}, {}, {"X Y"}, 1, PenNeeds::Up, PenLeaves::Up,
     penAt<Pen::Tap>},
    {"down", {"down X Y", "down SYMBOL [ITEM]"}, {}, {"X Y"}, 1, PenNeeds::Up, PenLeaves::Down,
     penAt<Pen::Down>},
    {"move", {"move X Y", "move SYMBOL [ITEM]"}, {}, {"X Y"}, 1, PenNeeds::Down,
     PenLeaves::AsItWas, penAt<Pen::Move>},
    {"up", {"up X Y", "up SYMBOL [ITEM]"}, {}, {"X Y"}, 1, PenNeeds::Down, PenLeaves::Up,
     penAt<Pen::Up>},
    {"drag", {"drag X1 Y1 X2 Y2 [STEPS]", "drag FROM TO [STEPS]"},
     "drag X1 Y1 X2 Y2 [STEPS], either end may be a SYMBOL [ITEM]", {"X1 Y1", "X2 Y2", "STEPS"},
     2, PenNeeds::Up, PenLeaves::Up, drag},
    {"key", {"key NAME"}, {}, {"NAME"}, 1, PenNeeds::Either, PenLeaves::AsItWas, key},
    {"type", {"type \"TEXT\""}, {}, {"TEXT"}, 1, PenNeeds::Either, PenLeaves::AsItWas, type},
    {"wait", {"wait MS"}, {}, {"MS"}, 1, PenNeeds::Either, PenLeaves::AsItWas, wait},
    {"snap", {"snap FILE.png"}, {}, {"FILE"}, 1, PenNeeds::Either, PenLeaves::AsItWas,
     picture<Step::Kind::Snap>},
    {"check", {"check FILE.png"}, {}, {"FILE"}, 1, PenNeeds::Either, PenLeaves::AsItWas,
     picture<Step::Kind::Check>},
    {"echo", {"echo [TEXT]"}, {}, {"TEXT"}, 0, PenNeeds::Either, PenLeaves::AsItWas, echo},
};

}  // namespace

std::span<const Command> commands() {
  return kCommands;
}

const Command* findCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (sameInAnyCase(name, command.name)) {
      return &command;
    }
  }
  return nullptr;
}

std::string commandList() {
  std::string list;
  for (const Command& command : kCommands) {
    list += list.empty() ? "" : ", ";
    list += command.name;
  }
  return list;
}

std::string usageOf(const Command& command) {
  if (!command.usage.empty()) {
    return std::string(command.usage);
  }
  std::string usage;
  for (const std::string_view form : command.forms) {
    if (!form.empty()) {
      usage += usage.empty() ? "" : ", or ";
      usage += form;
    }
  }
  return usage;
}

}  // namespace device::script

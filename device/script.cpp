#include "device/script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include "device/display.h"
#include "device/script_lexer.h"

namespace device {

namespace {

using script::LineLexer;
using script::Token;

constexpr int kDefaultDragSteps = 8;
constexpr int kMaxDragSteps = 1000;
constexpr std::uint64_t kClockLimit = std::numeric_limits<std::uint32_t>::max();

struct CommandInfo {
  std::string_view name;
  std::string_view usage;
  std::vector<std::string_view> arguments;  // names of the arguments in order
  std::size_t required;                     // how many of them must be given
};

const std::vector<CommandInfo>& commands() {
  static const std::vector<CommandInfo> table = {
      // The pen commands take a point as X Y or as the SYMBOL of an object of the active form;
      // LineParser::place reads either, so their arguments here are those of the X Y form.
      {"tap", "tap X Y, or tap SYMBOL", {"X", "Y"}, 2},
      {"down", "down X Y, or down SYMBOL", {"X", "Y"}, 2},
      {"move", "move X Y, or move SYMBOL", {"X", "Y"}, 2},
      {"up", "up X Y, or up SYMBOL", {"X", "Y"}, 2},
      {"drag",
       "drag X1 Y1 X2 Y2 [STEPS], either end may be a SYMBOL",
       {"X1", "Y1", "X2", "Y2", "STEPS"},
       4},
      {"key", "key NAME", {"NAME"}, 1},
      {"type", "type \"TEXT\"", {"TEXT"}, 1},
      {"wait", "wait MS", {"MS"}, 1},
      {"snap", "snap FILE.png", {"FILE"}, 1},
      {"check", "check FILE.png", {"FILE"}, 1},
      {"echo", "echo TEXT", {"TEXT"}, 0},
  };
  return table;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return out;
}

const CommandInfo* findCommand(std::string_view name) {
  const std::string key = lower(name);
  for (const CommandInfo& c : commands()) {
    if (c.name == key) {
      return &c;
    }
  }
  return nullptr;
}

std::string commandList() {
  std::string list;
  for (const CommandInfo& c : commands()) {
    list += list.empty() ? "" : ", ";
    list += c.name;
  }
  return list;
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

// A token as a message shows it: a long one is cut, so that a message stays one short line,
// and control characters (a quoted text may hold a line end) are written as escapes.
constexpr std::size_t kShownBytes = 40;

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20U || byte == 0x7FU) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4U];
      out += kHex[byte & 0xFU];
    } else {
      out += c;
    }
  }
  return out;
}

std::string shown(const std::string& text) {
  if (text.size() <= kShownBytes) {
    return escaped(text);
  }
  std::size_t cut = kShownBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
    --cut;  // not inside a UTF-8 character
  }
  return escaped(std::string_view(text).substr(0, cut)) + "... (" + std::to_string(text.size()) +
         " bytes)";
}

// A problem found on a line, before it is given its column.
struct Failure {
  int offset;
  std::string message;
};

// One character of Latin-1 from UTF-8 text at text[at], or a failure.
struct Decoded {
  unsigned codePoint = 0;
  std::size_t length = 0;
};

std::optional<Decoded> decodeUtf8(std::string_view text, std::size_t at) {
  const auto b0 = static_cast<unsigned char>(text[at]);
  if (b0 < 0x80) {
    return Decoded{b0, 1};
  }
  std::size_t length = 0;
  unsigned cp = 0;
  if ((b0 & 0xE0U) == 0xC0U) {
    length = 2;
    cp = b0 & 0x1FU;
  } else if ((b0 & 0xF0U) == 0xE0U) {
    length = 3;
    cp = b0 & 0x0FU;
  } else if ((b0 & 0xF8U) == 0xF0U) {
    length = 4;
    cp = b0 & 0x07U;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[at + i]);
    if ((b & 0xC0U) != 0x80U) {
      return std::nullopt;
    }
    cp = (cp << 6) | (b & 0x3FU);
  }
  constexpr unsigned kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;  // overlong or not a character
  }
  return Decoded{cp, length};
}

std::string codePointName(unsigned cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", cp);
  return text;
}

// The key presses a text stands for: each character (UTF-8 in the script, Latin-1 on the
// device); \n is Enter and \t is Tab.
std::optional<Failure> keysOf(const Token& token, std::vector<Input>& keys) {
  for (std::size_t at = 0; at < token.text.size();) {
    const int offset = token.offsets[at];
    if (token.text[at] == '\n' || token.text[at] == '\t') {
      keys.push_back(Input::press(token.text[at] == '\n' ? Key::Enter : Key::Tab));
      ++at;
      continue;
    }
    const auto decoded = decodeUtf8(token.text, at);
    if (!decoded) {
      return Failure{offset, "not valid UTF-8 text (scripts are UTF-8)"};
    }
    const unsigned cp = decoded->codePoint;
    if (cp > 0xFF) {
      return Failure{offset, "character " + codePointName(cp) +
                                 " is not in Latin-1, which is all the keyboard can give"};
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
      return Failure{offset, "character " + codePointName(cp) + " is not printable"};
    }
    keys.push_back(Input::press(Key::Character, static_cast<std::uint8_t>(cp)));
    at += decoded->length;
  }
  return std::nullopt;
}

class LineParser {
 public:
  LineParser(std::vector<Step>& steps, int line) : steps_(steps), line_(line) {}

  // Reads one line; the pen state and the clock carry from line to line.
  std::optional<Failure> parse(std::string_view text, bool& penDown, int& penDownLine,
                               std::uint64_t& clock);

 private:
  std::optional<Failure> number(const Token& token, std::string_view name, long long low,
                                long long high, long long& value) const;
  std::optional<Failure> point(std::size_t first, std::string_view names, int& x, int& y) const;
  std::optional<Failure> place(std::size_t& at, std::string_view names, const Token& command,
                               std::string_view usage, Place& out) const;
  std::optional<Failure> keyOf(const Token& token, Input& key) const;
  void input(Input in) { steps_.push_back(Step{Step::Kind::Input, in, 0, {}, line_}); }

  std::vector<Step>& steps_;
  int line_;
  std::vector<Token> args_;
};

std::optional<Failure> LineParser::number(const Token& token, std::string_view name, long long low,
                                          long long high, long long& value) const {
  const std::string& t = token.text;
  const bool negative = !t.empty() && t[0] == '-';
  const std::size_t digitsAt = negative ? 1 : 0;
  const bool digits = !token.quoted && t.size() > digitsAt &&
                      std::all_of(t.begin() + static_cast<std::ptrdiff_t>(digitsAt), t.end(),
                                  [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) {
    return Failure{token.begin, "bad number '" + shown(t) + "' for " + std::string(name) +
                                    ": decimal digits expected"};
  }
  long long magnitude = 0;
  bool huge = false;
  for (std::size_t i = digitsAt; i < t.size(); ++i) {
    magnitude = magnitude * 10 + (t[i] - '0');
    if (magnitude > 100'000'000'000LL) {
      huge = true;
      break;
    }
  }
  value = negative ? -magnitude : magnitude;
  if (huge || value < low || value > high) {
    return Failure{token.begin, std::string(name) + " " + shown(t) + " is out of range (" +
                                    std::to_string(low) + ".." + std::to_string(high) + ")"};
  }
  return std::nullopt;
}

// Two coordinates at args_[first], named as in "X Y" or "X1 Y1".
std::optional<Failure> LineParser::point(std::size_t first, std::string_view names, int& x,
                                         int& y) const {
  const std::size_t space = names.find(' ');
  long long vx = 0;
  long long vy = 0;
  // The picture is 640 x 480 or 480 x 640 as the display is turned when the line is played, so
  // either coordinate may reach 639.
  if (auto f = number(args_[first], names.substr(0, space), 0, kMaxPictureCoordinate, vx)) {
    return f;
  }
  if (auto f = number(args_[first + 1], names.substr(space + 1), 0, kMaxPictureCoordinate, vy)) {
    return f;
  }
  x = static_cast<int>(vx);
  y = static_cast<int>(vy);
  return std::nullopt;
}

// A symbol as the resource language writes one: a letter or _, then letters, digits and _.
bool startsSymbol(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  const auto c = static_cast<unsigned char>(text[0]);
  return c == '_' || (c < 0x80 && std::isalpha(c) != 0);
}

bool isSymbol(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == '_' || (b < 0x80 && std::isalnum(b) != 0);
  });
}

// A place at args_[at], named as in "X Y" or "X1 Y1": a symbol (one word) or a point (two).
// at moves on past it.
std::optional<Failure> LineParser::place(std::size_t& at, std::string_view names,
                                         const Token& command, std::string_view usage,
                                         Place& out) const {
  const std::size_t space = names.find(' ');
  const auto missing = [&](std::string_view name) {
    const int offset = at == 0 ? command.end : args_[at - 1].end;
    return Failure{
        offset, "missing argument " + std::string(name) + " (usage: " + std::string(usage) + ")"};
  };
  if (at >= args_.size()) {
    return missing(names.substr(0, space));
  }
  const Token& first = args_[at];
  if (first.quoted && startsSymbol(first.text) && isSymbol(first.text)) {
    return Failure{first.begin, "a symbol is written without quotes: " + shown(first.text)};
  }
  if (!first.quoted && startsSymbol(first.text)) {
    if (!isSymbol(first.text)) {
      return Failure{first.begin, "'" + shown(first.text) +
                                      "' is not a symbol: a symbol is a letter or _ followed by "
                                      "letters, digits and _"};
    }
    out.symbol = first.text;
    ++at;
    return std::nullopt;
  }
  if (at + 1 >= args_.size()) {
    long long x = 0;  // a bad X is the first problem; else Y is missing
    if (auto f = number(first, names.substr(0, space), 0, kMaxPictureCoordinate, x)) {
      return f;
    }
    ++at;
    return missing(names.substr(space + 1));
  }
  if (auto f = point(at, names, out.x, out.y)) {
    return f;
  }
  at += 2;
  return std::nullopt;
}

std::optional<Failure> LineParser::keyOf(const Token& token, Input& key) const {
  std::vector<Input> keys;
  if (token.text.size() > 1 && !token.quoted) {
    const std::string name = lower(token.text);
    for (const KeyName& k : kKeyNames) {
      if (k.name == name) {
        key = Input::press(k.key, k.character);
        return std::nullopt;
      }
    }
  }
  if (token.text.empty()) {
    return Failure{token.begin, "empty key: give a key name or one character"};
  }
  if (auto f = keysOf(token, keys)) {
    return f;
  }
  if (keys.size() != 1) {
    return Failure{token.begin,
                   "unknown key '" + shown(token.text) +
                       "' (names: Enter, Escape, Tab, Backspace, Delete, Left, Right, Up, Down, "
                       "Home, End, Space; or one character)"};
  }
  key = keys[0];
  return std::nullopt;
}

std::optional<Failure> LineParser::parse(std::string_view text, bool& penDown, int& penDownLine,
                                         std::uint64_t& clock) {
  LineLexer lexer(text);
  Token command;
  switch (lexer.next(command)) {
    case LineLexer::Result::End:
      return std::nullopt;
    case LineLexer::Result::Problem:
      return Failure{lexer.problem().offset, lexer.problem().message};
    case LineLexer::Result::Token:
      break;
  }
  const CommandInfo* info = command.quoted ? nullptr : findCommand(command.text);
  if (info == nullptr) {
    return Failure{command.begin, "unknown command '" + shown(command.text) +
                                      "' (commands: " + commandList() + ")"};
  }
  const std::string name(info->name);

  // The pen state changes with the command even when its arguments are wrong, so that one
  // mistake does not bring a problem on every later line.
  const bool wasDown = penDown;
  const int downSince = penDownLine;
  if (name == "down") {
    penDown = true;
    penDownLine = line_;
  } else if (name == "up" || name == "tap" || name == "drag") {
    penDown = false;
  }

  Token arg;
  if (name == "echo") {
    switch (lexer.rest(arg)) {
      case LineLexer::Result::Problem:
        return Failure{lexer.problem().offset, lexer.problem().message};
      case LineLexer::Result::End:
        arg = Token{};
        break;
      case LineLexer::Result::Token:
        break;
    }
    steps_.push_back(Step{Step::Kind::Echo, {}, 0, arg.text, line_});
    return std::nullopt;
  }
  for (;;) {
    const LineLexer::Result r = lexer.next(arg);
    if (r == LineLexer::Result::End) {
      break;
    }
    if (r == LineLexer::Result::Problem) {
      return Failure{lexer.problem().offset, lexer.problem().message};
    }
    args_.push_back(arg);
  }
  const bool pen =
      name == "tap" || name == "down" || name == "move" || name == "up" || name == "drag";
  if (!pen && args_.size() < info->required) {
    const int at = args_.empty() ? command.end : args_.back().end;
    return Failure{at, "missing argument " + std::string(info->arguments[args_.size()]) +
                           " (usage: " + std::string(info->usage) + ")"};
  }
  if (!pen && args_.size() > info->arguments.size()) {
    const Token& extra = args_[info->arguments.size()];
    return Failure{extra.begin, "extra argument '" + shown(extra.text) +
                                    "' (usage: " + std::string(info->usage) + ")"};
  }

  const auto penMustBeUp = [&]() -> std::optional<Failure> {
    if (wasDown) {
      return Failure{command.begin, name + " while the pen is down (since line " +
                                        std::to_string(downSince) + "); lift it with up X Y"};
    }
    return std::nullopt;
  };
  const auto penMustBeDown = [&]() -> std::optional<Failure> {
    if (!wasDown) {
      return Failure{command.begin, name + " while the pen is up; put it down with down X Y"};
    }
    return std::nullopt;
  };

  const std::size_t before = steps_.size();
  if (pen) {
    PenLine line;
    line.command = name == "tap"    ? PenLine::Command::Tap
                   : name == "down" ? PenLine::Command::Down
                   : name == "move" ? PenLine::Command::Move
                   : name == "up"   ? PenLine::Command::Up
                                    : PenLine::Command::Drag;
    const bool drag = line.command == PenLine::Command::Drag;
    std::size_t at = 0;
    if (auto f = place(at, drag ? "X1 Y1" : "X Y", command, info->usage, line.from)) {
      return f;
    }
    if (drag) {
      if (auto f = place(at, "X2 Y2", command, info->usage, line.to)) {
        return f;
      }
      long long moves = kDefaultDragSteps;
      if (at < args_.size()) {
        if (auto f = number(args_[at], "STEPS", 1, kMaxDragSteps, moves)) {
          return f;
        }
        ++at;
      }
      line.moves = static_cast<int>(moves);
    }
    if (at < args_.size()) {
      return Failure{args_[at].begin, "extra argument '" + shown(args_[at].text) +
                                          "' (usage: " + std::string(info->usage) + ")"};
    }
    const bool needsUp =
        line.command == PenLine::Command::Tap || line.command == PenLine::Command::Down || drag;
    if (auto f = needsUp ? penMustBeUp() : penMustBeDown()) {
      return f;
    }
    if (line.from.symbol.empty() && line.to.symbol.empty()) {
      for (const Input& in : penInputs(line, line.from.x, line.from.y, line.to.x, line.to.y)) {
        input(in);
      }
    } else {
      steps_.push_back(Step{Step::Kind::Pen, {}, 0, {}, line_, std::move(line)});
    }
  } else if (name == "key") {
    Input key;
    if (auto f = keyOf(args_[0], key)) {
      return f;
    }
    input(key);
  } else if (name == "type") {
    if (!args_[0].quoted) {
      return Failure{args_[0].begin, "the text to type must be in double quotes: type \"" +
                                         shown(args_[0].text) + "\""};
    }
    std::vector<Input> keys;
    if (auto f = keysOf(args_[0], keys)) {
      return f;
    }
    for (const Input& k : keys) {
      input(k);
    }
  } else if (name == "wait") {
    long long ms = 0;
    if (auto f = number(args_[0], "MS", 0, static_cast<long long>(kClockLimit), ms)) {
      return f;
    }
    steps_.push_back(Step{Step::Kind::Wait, {}, static_cast<std::uint32_t>(ms), {}, line_});
    clock += static_cast<std::uint64_t>(ms);
  } else if (name == "snap" || name == "check") {
    const Token& file = args_[0];
    if (file.text.empty()) {
      return Failure{file.begin, "empty " + name + " file name"};
    }
    if (std::any_of(file.text.begin(), file.text.end(),
                    [](char c) { return c == '\n' || c == '\t'; })) {
      return Failure{file.begin, "a control character in the " + name + " file name"};
    }
    if (file.text.size() < 4 || lower(file.text.substr(file.text.size() - 4)) != ".png") {
      return Failure{file.begin, name + " file name '" + shown(file.text) + "' must end in .png"};
    }
    steps_.push_back(
        Step{name == "snap" ? Step::Kind::Snap : Step::Kind::Check, {}, 0, file.text, line_});
  }
  // Every input takes one millisecond of the clock.
  for (std::size_t i = before; i < steps_.size(); ++i) {
    if (steps_[i].kind == Step::Kind::Input) {
      ++clock;
    } else if (steps_[i].kind == Step::Kind::Pen) {
      clock += penInputCount(steps_[i].pen);
    }
  }
  if (clock > kClockLimit) {
    return Failure{command.begin, "the clock would pass " + std::to_string(kClockLimit) +
                                      " ms here (the device clock is 32 bits)"};
  }
  return std::nullopt;
}

}  // namespace

const char* commandName(PenLine::Command command) {
  switch (command) {
    case PenLine::Command::Tap:
      return "tap";
    case PenLine::Command::Down:
      return "down";
    case PenLine::Command::Move:
      return "move";
    case PenLine::Command::Up:
      return "up";
    case PenLine::Command::Drag:
      return "drag";
  }
  return "?";
}

std::vector<Input> penInputs(const PenLine& line, int x, int y, int x2, int y2) {
  switch (line.command) {
    case PenLine::Command::Tap:
      return {Input::pen(Input::Kind::PenDown, x, y), Input::pen(Input::Kind::PenUp, x, y)};
    case PenLine::Command::Down:
      return {Input::pen(Input::Kind::PenDown, x, y)};
    case PenLine::Command::Move:
      return {Input::pen(Input::Kind::PenMove, x, y)};
    case PenLine::Command::Up:
      return {Input::pen(Input::Kind::PenUp, x, y)};
    case PenLine::Command::Drag:
      break;
  }
  const long long moves = std::max(line.moves, 1);
  std::vector<Input> inputs{Input::pen(Input::Kind::PenDown, x, y)};
  for (long long i = 1; i <= moves; ++i) {
    // Evenly spaced, rounded to the nearest pixel; the last move reaches the end point.
    const auto along = [&](int from, int to) {
      const long long span = static_cast<long long>(to - from) * i * 2;
      const long long offset =
          span >= 0 ? (span + moves) / (2 * moves) : -((-span + moves) / (2 * moves));
      return static_cast<int>(from + offset);
    };
    inputs.push_back(Input::pen(Input::Kind::PenMove, along(x, x2), along(y, y2)));
  }
  inputs.push_back(Input::pen(Input::Kind::PenUp, x2, y2));
  return inputs;
}

std::size_t penInputCount(const PenLine& line) {
  switch (line.command) {
    case PenLine::Command::Tap:
      return 2;
    case PenLine::Command::Drag:
      return static_cast<std::size_t>(std::max(line.moves, 1)) + 2;
    default:
      return 1;
  }
}

std::string formatProblem(const std::string& fileName, const ScriptProblem& problem) {
  if (problem.line == 0) {
    return fileName + ": " + problem.message;
  }
  return fileName + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) +
         ": " + problem.message;
}

std::string ParsedScript::report() const {
  std::string text;
  for (std::size_t i = 0; i < problems.size() && i < kReportedProblems; ++i) {
    text += text.empty() ? "" : "\n";
    text += formatProblem(script.fileName, problems[i]);
  }
  if (problems.size() > kReportedProblems) {
    const std::size_t rest = problems.size() - kReportedProblems;
    text += "\n" + script.fileName + ": " + std::to_string(rest) + " more problem" +
            (rest == 1 ? "" : "s") + " not shown (" + std::to_string(problems.size()) + " in all)";
  }
  return text;
}

namespace {

// What carries from one line of a script to the next.
struct ParseState {
  bool penDown = false;
  int penDownLine = 0;
  std::uint64_t clock = 0;
};

// Appends the steps of one line (without its line end); a line with a problem gives none.
std::optional<ScriptProblem> parseLine(std::string_view line, int lineNumber, ParseState& state,
                                       std::vector<Step>& steps) {
  if (lineNumber == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") {
    line.remove_prefix(3);  // a UTF-8 byte order mark
  }
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  const std::size_t before = steps.size();
  const std::uint64_t clockBefore = state.clock;
  LineParser parser(steps, lineNumber);
  if (const auto failure = parser.parse(line, state.penDown, state.penDownLine, state.clock)) {
    steps.resize(before);
    state.clock = clockBefore;
    return ScriptProblem{lineNumber, script::columnOf(line, failure->offset), failure->message};
  }
  return std::nullopt;
}

}  // namespace

ParsedScript parseScript(std::string_view text, const std::string& fileName) {
  ParsedScript parsed;
  parsed.script.fileName = fileName;
  ParseState state;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (auto problem = parseLine(line, lineNumber, state, parsed.script.steps)) {
      parsed.problems.push_back(std::move(*problem));
    }
  }
  return parsed;
}

ScriptError::ScriptError(std::string fileName, std::vector<ScriptProblem> problems)
    : Failure([&] {
        ParsedScript p;
        p.script.fileName = fileName;
        p.problems = problems;
        return p.report();
      }()),
      fileName_(std::move(fileName)),
      problems_(std::move(problems)) {}

Script scriptFromText(std::string_view text, const std::string& fileName) {
  ParsedScript parsed = parseScript(text, fileName);
  if (!parsed.ok()) {
    throw ScriptError(fileName, std::move(parsed.problems));
  }
  return std::move(parsed.script);
}

// The open file and where its reading has got to.
struct ScriptFile::Reader {
  std::ifstream file;
  std::string line;
  int lineNumber = 0;
  ParseState state;

  ScriptError refusal(const char* what, int error) const {
    return ScriptError(path, {ScriptProblem{0, 0, std::string(what) + std::strerror(error)}});
  }
  // The next line into `line`; false at the end of the file.
  bool nextLine() {
    errno = 0;
    if (!std::getline(file, line)) {
      if (file.bad()) {
        throw refusal("cannot read the script: ", errno != 0 ? errno : EIO);
      }
      return false;
    }
    ++lineNumber;
    return true;
  }
  void rewind() {
    file.clear();
    file.seekg(0);
    if (!file) {
      throw refusal("cannot read the script again: ", errno != 0 ? errno : EIO);
    }
    lineNumber = 0;
    state = ParseState{};
  }

  std::string path;
};

ScriptFile::ScriptFile(const std::string& path) : path_(path), reader_(std::make_unique<Reader>()) {
  Reader& r = *reader_;
  r.path = path;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw r.refusal("cannot read the script: ", EISDIR);
  }
  // A script that is not a regular file (a pipe) cannot be read again: its steps are kept
  // from the check.
  const bool again = std::filesystem::is_regular_file(path, ec);
  r.file.open(path, std::ios::binary);
  if (!r.file) {
    throw r.refusal("cannot open the script: ", errno);
  }
  std::vector<ScriptProblem> problems;
  std::vector<Step> steps;
  while (r.nextLine()) {
    if (again) {
      steps.clear();
    }
    if (auto problem = parseLine(r.line, r.lineNumber, r.state, steps)) {
      problems.push_back(std::move(*problem));
    }
  }
  if (!problems.empty()) {
    throw ScriptError(path, std::move(problems));
  }
  if (!again) {
    r.file.close();
    held_ = true;
    next_ = std::move(steps);
    ended_ = next_.empty();
    return;
  }
  r.rewind();
  readAhead();
}

ScriptFile::~ScriptFile() = default;

void ScriptFile::readAhead() {
  Reader& r = *reader_;
  next_.clear();
  if (held_) {
    ended_ = true;  // every step was given at once
    return;
  }
  try {
    while (next_.empty()) {
      if (!r.nextLine()) {
        ended_ = true;
        return;
      }
      if (auto problem = parseLine(r.line, r.lineNumber, r.state, next_)) {
        problem->message = "the script was changed after it was checked: " + problem->message;
        throw ScriptError(path_, {std::move(*problem)});
      }
    }
  } catch (const ScriptError& e) {
    error_ = e;  // raised when play reaches it, after the lines before it
  }
}

bool ScriptFile::take(std::vector<Step>& steps) {
  if (error_) {
    throw *error_;
  }
  if (ended_) {
    return false;
  }
  steps.insert(steps.end(), next_.begin(), next_.end());
  readAhead();
  return true;
}

Script loadScript(const std::string& path) {
  Script script;
  script.fileName = path;
  script.file = std::make_shared<ScriptFile>(path);
  return script;
}

}  // namespace device

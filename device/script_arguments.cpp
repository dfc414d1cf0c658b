/*
 * Reads a command's arguments off the lexer one by one, pairing each with the name its row gives
 * it, and returns either nothing or a LineProblem that says what is wrong and where. index_ moves
 * along the row while end_ follows the words actually read, so a parse function must ask for its
 * arguments in row order and finish() comes last. item() and finish() take words without moving
 * along the row. The numeric readers share one range-checked conversion.
 */
#include "device/script_arguments.h"

#include <stdexcept>
#include <string>

#include "device/display.h"
#include "device/script_commands.h"
#include "device/script_text.h"

namespace device::script {

namespace {

LineProblem badNumber(const Token& token, std::string_view name) {
  return LineProblem{token.begin, "bad number '" + shown(token) + "' for " + std::string(name) +
                                      ": decimal digits expected"};
}

// Shows the token as written, since the value worked out from it may have been capped.
LineProblem outOfRange(const Token& token, std::string_view name, long long low, long long high) {
  return LineProblem{token.begin, std::string(name) + " " + shown(token) + " is out of range (" +
                                      std::to_string(low) + ".." + std::to_string(high) + ")"};
}

// Past any range a number is taken as this, however many more digits it has.
constexpr long long kHuge = 100'000'000'000LL;

// Takes an optional minus and decimal digits only: "+5", a lone "-" and a quoted "5" are bad
// numbers. On a bad number value is left alone, but on one out of range it has already been
// overwritten.
Checked number(const Token& token, std::string_view name, long long low, long long high,
               long long& value) {
  std::string_view digits = token.text;
  const bool negative = !digits.empty() && digits[0] == '-';
  digits.remove_prefix(negative ? 1 : 0);
  if (token.quoted || digits.empty()) {
    return badNumber(token, name);
  }
  long long magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      return badNumber(token, name);
    }
    // Capping stops a long run of digits from overflowing, while the loop still goes on to the
    // end, so that a stray letter after many digits is reported as a bad number and not as out of
    // range.
    magnitude = magnitude < kHuge ? magnitude * 10 + (c - '0') : kHuge;
  }
  value = negative ? -magnitude : magnitude;
  if (magnitude >= kHuge || value < low || value > high) {
    return outOfRange(token, name, low, high);
  }
  return std::nullopt;
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// A symbol as the resource language writes one: a letter or _, then letters, digits and _.
bool startsSymbol(std::string_view text) {
  return !text.empty() && isLetter(text[0]);
}

// Does not look at what the first character is, and accepts an empty text; callers test
// startsSymbol first.
bool isSymbol(std::string_view text) {
  for (const char c : text) {
    if (!isLetter(c) && (c < '0' || c > '9')) {
      return false;
    }
  }
  return true;
}

// A mismatch between a parse function and its row is a mistake in the program, not in the script,
// so it is thrown and not returned as a LineProblem.
[[noreturn]] void readsTooMany(const Command& command) {
  throw std::logic_error("the parse function of " + std::string(command.name) +
                         " reads more arguments than its row names");
}

}  // namespace

// Moves along the row even if the argument then turns out to be left out. For drag, with 2
// required, "X1 Y1" and "X2 Y2" must be given and "STEPS" at index 2 need not be.
std::string_view Arguments::next(bool& required) {
  if (index_ >= command_.arguments.size() || command_.arguments[index_].empty()) {
    readsTooMany(command_);
  }
  required = index_ < command_.required;
  return command_.arguments[index_++];
}

Checked Arguments::word(Token& token, bool& given) {
  Checked problem = lexer_.take(token, given);
  // end_ stays put when the line has run out, so a missing argument is reported just past the last
  // word that was there.
  if (given) {
    end_ = token.end;
  }
  return problem;
}

Checked Arguments::needed(Token& token, std::string_view name) {
  bool given = false;
  if (auto problem = word(token, given)) {
    return problem;
  }
  if (!given) {
    return missing(name);
  }
  return std::nullopt;
}

LineProblem Arguments::missing(std::string_view name) const {
  return LineProblem{
      end_, "missing argument " + std::string(name) + " (usage: " + usageOf(command_) + ")"};
}

Checked Arguments::text(Token& token) {
  bool required = false;
  const std::string_view name = next(required);
  if (required) {
    return needed(token, name);
  }
  bool given = false;
  if (auto problem = word(token, given)) {
    return problem;
  }
  if (!given) {
    // The empty word still gets a position, so a parse function that objects to it can point into
    // the line.
    token = Token{{}, end_, end_, false};
  }
  return std::nullopt;
}

Checked Arguments::rest(Token& token) {
  bool required = false;
  const std::string_view name = next(required);
  switch (lexer_.rest(token)) {
    case LineLexer::Result::Problem:
      return lexer_.problem();
    case LineLexer::Result::End:
      if (required) {
        return missing(name);
      }
      token = Token{{}, end_, end_, false};
      return std::nullopt;
    case LineLexer::Result::Token:
      break;
  }
  // The lexer was asked directly, not through word(), so end_ has to be brought up to date here.
  end_ = token.end;
  return std::nullopt;
}

Checked Arguments::number(long long low, long long high, long long& value) {
  bool required = false;
  const std::string_view name = next(required);
  Token token;
  bool given = false;
  if (auto problem = required ? needed(token, name) : word(token, given)) {
    return problem;
  }
  // The untouched value is how a caller's default survives: a drag without STEPS keeps its 8
  // moves.
  if (!required && !given) {
    return std::nullopt;
  }
  return script::number(token, name, low, high, value);
}

// Uses up one entry of the row for one word or two. The point form does not clear place.symbol,
// and an empty symbol is what marks a point to the parse functions, so the place must come in with
// none.
Checked Arguments::place(Place& place) {
  bool required = false;
  const std::string_view names = next(required);
  const std::size_t space = names.find(' ');
  // "X1 Y1" is split into X1 and Y1, so a message names the very coordinate that is missing or
  // bad.
  const std::string_view xName = names.substr(0, space);
  const std::string_view yName = names.substr(space + 1);
  Token first;
  if (auto problem = needed(first, xName)) {
    return problem;
  }
  // Caught here for a clearer message; other quoted text falls through to script::number, which
  // refuses it as a bad number.
  if (first.quoted && startsSymbol(first.text) && isSymbol(first.text)) {
    return LineProblem{first.begin, "a symbol is written without quotes: " + shown(first)};
  }
  if (!first.quoted && startsSymbol(first.text)) {
    if (!isSymbol(first.text)) {
      return LineProblem{first.begin, "'" + shown(first) +
                                          "' is not a symbol: a symbol is a letter or _ followed "
                                          "by letters, digits and _"};
    }
    place.symbol.assign(first.text);
    return std::nullopt;
  }
  // The picture is 640 x 480 or 480 x 640 as the display is turned when the line is played, so
  // either coordinate may reach 639. A bad X is the first problem; else a missing Y.
  long long x = 0;
  long long y = 0;
  if (auto problem = script::number(first, xName, 0, kMaxPictureCoordinate, x)) {
    return problem;
  }
  Token second;
  if (auto problem = needed(second, yName)) {
    return problem;
  }
  if (auto problem = script::number(second, yName, 0, kMaxPictureCoordinate, y)) {
    return problem;
  }
  // Stored only once both coordinates are good, so a bad Y does not leave a new X behind.
  place.x = static_cast<int>(x);
  place.y = static_cast<int>(y);
  return std::nullopt;
}

namespace {

// How ahead() sees a token: a number is a word that starts as one does (its digits are checked
// when it is read).
Arguments::Word kindOf(const Token& token) {
  // Quotes are tested first, so a quoted "12" counts as a text and not as a number.
  if (token.quoted) {
    return Arguments::Word::Quoted;
  }
  const char c = token.text.empty() ? ' ' : token.text[0];
  return (c >= '0' && c <= '9') || c == '-' ? Arguments::Word::Number : Arguments::Word::Other;
}

constexpr long long kMostItem = 0xFFFF;

}  // namespace

// Stops at the first token that is not a number. With "2 B_BTN" left on the line it gives numbers
// 1 and after Other; with "2 10 20 8", numbers 4 and after End.
Arguments::Ahead Arguments::ahead() const {
  LineLexer lexer = lexer_;  // a copy: nothing is read from the line
  Ahead out;
  Token token;
  while (lexer.next(token) == LineLexer::Result::Token) {
    out.after = kindOf(token);
    if (out.after != Word::Number) {
      return out;
    }
    ++out.numbers;
  }
  out.after = Word::End;  // also at a problem, which reading the argument reports
  return out;
}

// Takes any number that comes next as the item, so where it could be something else, as in a drag,
// the caller must decide with ahead() before calling.
Checked Arguments::item(Place& place) {
  const Ahead next = ahead();
  if (next.numbers == 0 && next.after != Word::Quoted) {
    return std::nullopt;
  }
  Token token;
  bool given = false;
  // given needs no test: ahead() has just seen a number or a quoted text here.
  if (auto problem = word(token, given)) {
    return problem;
  }
  if (token.quoted) {
    place.byText = true;
    return latin1Characters(token, place.itemText, "a list's item holds");
  }
  long long item = 0;
  if (auto problem = script::number(token, "ITEM", 1, kMostItem, item)) {
    return problem;
  }
  place.item = static_cast<int>(item);
  return std::nullopt;
}

// Also brings out a lexer problem in what is left of the line, such as one that ahead() passed
// over as the end.
Checked Arguments::finish() {
  Token extra;
  bool given = false;
  if (auto problem = word(extra, given)) {
    return problem;
  }
  if (given) {
    return LineProblem{extra.begin,
                       "extra argument '" + shown(extra) + "' (usage: " + usageOf(command_) + ")"};
  }
  return std::nullopt;
}

}  // namespace device::script

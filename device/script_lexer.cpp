/*
 * Cuts one line into tokens by moving a single offset, at_, forward over a view of it. next() and
 * rest() skip spaces, then choose by the first byte between quoted() and, for bare text, word() or
 * toComment(); each fills the caller's token with a view into the line. Escapes are only checked
 * while lexing, and resolve() turns them into bytes later, relying on that check. Problems carry
 * byte offsets, which columnOf() turns into columns for messages.
 */
#include "device/script_lexer.h"

#include <array>
#include <cstdio>

namespace device::script {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

// The cast matters: where char is signed, the bytes of a UTF-8 character are negative and would
// count as below 0x20.
bool isControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b < 0x20 && c != '\t') || b == 0x7F;
}

// The bytes that stand in a word as they are: all but spaces and tabs, which end it, '#', which
// starts a comment, quotes and control characters.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (std::size_t b = 0; b < plain.size(); ++b) {
    // The first test drops space, tab and the low control characters together. Bytes from 0x80 up
    // pass, so UTF-8 words stay whole.
    plain[b] = b > 0x20 && b != 0x7F && b != '#' && b != '"';
  }
  return plain;
}();

std::string controlMessage(char c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
  return std::string("control character 0x") + hex + " in the script";
}

}  // namespace

char resolveEscape(char e) {
  switch (e) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    default:
      return e;  // \" and \\ stand for the character itself
  }
}

void resolve(const Token& token, std::string& text) {
  if (!token.quoted) {
    text.assign(token.text);
    return;
  }
  text.clear();
  for (std::size_t at = 0; at < token.text.size(); ++at) {
    const char c = token.text[at];
    // The increment consumes the escaped character too, so the four bytes a\"b give three. There
    // is no bounds check: quoted() lets no token end in a lone backslash.
    text += c == '\\' ? resolveEscape(token.text[++at]) : c;
  }
}

std::string resolved(const Token& token) {
  std::string text;
  resolve(token, text);
  return text;
}

// Counts the bytes before offset that do not continue a UTF-8 character (10xxxxxx). After a
// two-byte é, offset 2 is column 2. An offset past the end stops at the line's length.
int columnOf(std::string_view line, int offset) {
  int column = 1;
  for (std::size_t i = 0; i < static_cast<std::size_t>(offset) && i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0U) != 0x80U) {
      ++column;
    }
  }
  return column;
}

void LineLexer::skipSpaces() {
  while (at_ < line_.size() && isSpace(line_[at_])) {
    ++at_;
  }
}

LineLexer::Result LineLexer::fail(std::size_t offset, std::string message) {
  problem_ = LineProblem{static_cast<int>(offset), std::move(message)};
  // Nothing after a problem is read: a further next() or rest() gives End, while problem_ keeps
  // what was found.
  at_ = line_.size();
  return Result::Problem;
}

LineLexer::Result LineLexer::next(Token& token) {
  skipSpaces();
  if (at_ >= line_.size() || line_[at_] == '#') {
    at_ = line_.size();
    return Result::End;
  }
  return line_[at_] == '"' ? quoted(token) : word(token);
}

LineLexer::Result LineLexer::rest(Token& token) {
  skipSpaces();
  if (at_ >= line_.size() || line_[at_] == '#') {
    at_ = line_.size();
    return Result::End;
  }
  if (line_[at_] == '"') {
    const Result r = quoted(token);
    if (r != Result::Token) {
      return r;
    }
    // One more token is read only to see that the line ends: "a" # b is sound, "a" b fails at the
    // b. A problem in that token is already in problem_.
    Token after;
    switch (next(after)) {
      case Result::End:
        return Result::Token;
      case Result::Problem:
        return Result::Problem;
      case Result::Token:
        break;
    }
    return fail(static_cast<std::size_t>(after.begin),
                "text after the closing quote; quote all of the text or none of it");
  }
  return toComment(token);
}

LineLexer::Result LineLexer::quoted(Token& token) {
  const std::size_t open = at_++;
  token = Token{};
  token.quoted = true;
  token.begin = static_cast<int>(open);
  while (at_ < line_.size()) {
    const char c = line_[at_];
    if (c == '"') {
      // With the opening quote at 4 and the closing one at 7, this takes 2 bytes from 5, and end
      // becomes 8.
      token.text = line_.substr(open + 1, at_ - open - 1);
      ++at_;
      token.end = static_cast<int>(at_);
      if (at_ < line_.size() && !isSpace(line_[at_]) && line_[at_] != '#') {
        return fail(at_, "text right after the closing quote; separate it with a space");
      }
      return Result::Token;
    }
    if (isControl(c)) {
      return fail(at_, controlMessage(c));
    }
    if (c == '\\') {
      // A backslash as the last byte has nothing to escape, so the line is reported as
      // unterminated, at its opening quote.
      if (at_ + 1 >= line_.size()) {
        break;  // unterminated
      }
      const char e = line_[at_ + 1];
      if (e != '"' && e != '\\' && e != 'n' && e != 't') {
        return fail(at_, std::string("unknown escape \\") + (isControl(e) ? '?' : e) +
                             " in quoted text (known: \\\" \\\\ \\n \\t)");
      }
      // Both bytes are passed together, so that an escaped quote does not close the text.
      at_ += 2;
      continue;
    }
    ++at_;
  }
  return fail(open, "unterminated string: the closing quote is missing");
}

LineLexer::Result LineLexer::word(Token& token) {
  const std::size_t begin = at_;
  std::size_t end = begin;
  while (end < line_.size() && kPlain[static_cast<unsigned char>(line_[end])]) {
    ++end;
  }
  at_ = end;
  // A space, a tab, a '#' or the end of the line ends the word; anything else is a mistake.
  if (end < line_.size() && !isSpace(line_[end]) && line_[end] != '#') {
    return badInWord(end);
  }
  token.text = line_.substr(begin, end - begin);
  token.begin = static_cast<int>(begin);
  token.end = static_cast<int>(end);
  token.quoted = false;
  return Result::Token;
}

LineLexer::Result LineLexer::badInWord(std::size_t offset) {
  const char c = line_[offset];
  if (isControl(c)) {
    return fail(offset, controlMessage(c));
  }
  // word() has ruled out spaces, tabs and '#', so a byte that is neither plain nor a control
  // character is a quote.
  return fail(offset, "a quote inside a word; put the whole argument in quotes");
}

// Inner spaces and quotes are kept: from say "hi"  # x the token is say "hi". at_ stops on the
// '#', so the next call gives End.
LineLexer::Result LineLexer::toComment(Token& token) {
  const std::size_t begin = at_;
  std::size_t last = at_;  // just past the last byte that is not a space
  while (at_ < line_.size() && line_[at_] != '#') {
    const char c = line_[at_];
    if (isControl(c)) {
      return fail(at_, controlMessage(c));
    }
    ++at_;
    if (!isSpace(c)) {
      last = at_;
    }
  }
  token.text = line_.substr(begin, last - begin);
  token.begin = static_cast<int>(begin);
  token.end = static_cast<int>(last);
  token.quoted = false;
  return Result::Token;
}

}  // namespace device::script

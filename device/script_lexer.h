// Splits one line of a script into words and quoted texts. A word ends at a space, a tab or a
// '#'; a quoted text is "..." with the escapes \" \\ \n \t; '#' outside quoted text starts a
// comment that runs to the end of the line.
//
// A token is a view of the line it was read from: reading a line makes no copy of its words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace device::script {

struct Token {
  // As written in the line: a quoted text without its quotes, its escapes as written (the
  // lexer has checked them; resolved() gives the text they stand for).
  std::string_view text;
  int begin = 0;  // byte offset of the first byte (the opening quote if quoted)
  int end = 0;    // byte offset just past the last byte (the closing quote if quoted)
  bool quoted = false;

  // The byte offset in the line of text[at].
  int offsetOf(std::size_t at) const { return begin + (quoted ? 1 : 0) + static_cast<int>(at); }
};

// The byte an escape of quoted text stands for: e is the character after the backslash, one of
// those the lexer lets through.
char resolveEscape(char e);

// The text a token stands for: a quoted text with its escapes resolved. resolve writes it into
// text in place of what it held.
void resolve(const Token& token, std::string& text);
std::string resolved(const Token& token);

// A problem found on a line, before it is given its column.
struct LineProblem {
  int offset = 0;  // byte offset in the line
  std::string message;
};
// What checking something of a line found: nullopt when it is sound.
using Checked = std::optional<LineProblem>;

class LineLexer {
 public:
  enum class Result { Token, End, Problem };

  explicit LineLexer(std::string_view line) : line_(line) {}

  // The next token; End at the end of the line or at a comment.
  Result next(Token& token);
  // The same as a check: given is false at the end of the line or at a comment.
  Checked take(Token& token, bool& given);
  // What is left of the line after the spaces that follow the last token, up to a comment,
  // without trailing spaces, as a token (a quoted text stays one token that must end the
  // line). End when nothing is left.
  Result rest(Token& token);
  const LineProblem& problem() const { return problem_; }

 private:
  void skipSpaces();
  Result fail(std::size_t offset, std::string message);
  Result quoted(Token& token);
  Result word(Token& token);
  Result badInWord(std::size_t offset);  // a quote or control character where a word is
  Result toComment(Token& token);

  std::string_view line_;
  std::size_t at_ = 0;
  LineProblem problem_;
};

inline Checked LineLexer::take(Token& token, bool& given) {
  const Result result = next(token);
  given = result == Result::Token;
  if (result == Result::Problem) {
    return problem_;
  }
  return std::nullopt;
}

// The 1-based column of a byte offset, counting characters of UTF-8 text (a tab counts one).
int columnOf(std::string_view line, int offset);

}  // namespace device::script

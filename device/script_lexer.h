// Splits one line of a script into words and quoted texts. A word ends at a space, a tab or a
// '#'; a quoted text is "..." with the escapes \" \\ \n \t; '#' outside quoted text starts a
// comment that runs to the end of the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace device::script {

struct Token {
  std::string text;          // a quoted text without its quotes, escapes resolved
  std::vector<int> offsets;  // for each byte of text, its byte offset in the line
  int begin = 0;             // byte offset of the first byte (the opening quote if quoted)
  int end = 0;               // byte offset just past the last byte
  bool quoted = false;
};

struct LexProblem {
  int offset = 0;  // byte offset in the line
  std::string message;
};

class LineLexer {
 public:
  enum class Result { Token, End, Problem };

  explicit LineLexer(std::string_view line) : line_(line) {}

  // The next token; End at the end of the line or at a comment.
  Result next(Token& token);
  // What is left of the line after the spaces that follow the last token, up to a comment,
  // without trailing spaces, as a token (a quoted text stays one token that must end the
  // line). End when nothing is left.
  Result rest(Token& token);
  const LexProblem& problem() const { return problem_; }

 private:
  void skipSpaces();
  Result fail(std::size_t offset, std::string message);
  Result quoted(Token& token);
  Result word(Token& token, bool toComment);

  std::string_view line_;
  std::size_t at_ = 0;
  LexProblem problem_;
};

// The 1-based column of a byte offset, counting characters of UTF-8 text (a tab counts one).
int columnOf(std::string_view line, int offset);

}  // namespace device::script

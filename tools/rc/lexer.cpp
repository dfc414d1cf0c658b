/*
 * Splits source text into tokens in one forward pass and words them for messages. tokenize runs a
 * Lexer, whose run() alternates between skipping blanks and comments and reading one token.
 * Characters are consumed only through advance(), which keeps the offset and the line and column
 * in step. Faults go to the shared error list and scanning goes on, so one run can report several.
 */
#include "tools/rc/lexer.h"

#include <cstdio>

namespace rc {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// These characters end a word without a blank before them: "rect{" gives an atom and a brace, and
// "a#b" gives the atom "a" and a comment.
bool endsAtom(char c) {
  return isSpace(c) || c == '{' || c == '}' || c == '"' || c == '#';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

class Lexer {
 public:
  Lexer(std::string_view source, ErrorList& errors) : source_(source), errors_(errors) {}

  std::vector<Token> run() {
    std::vector<Token> tokens;
    while (true) {
      skipSpaceAndComments();
      Token t;
      // Taken after the blanks, so it points at the token's first character. At the end of the
      // source t goes out as it is, since its default kind is End.
      t.at = here_;
      if (pos_ == source_.size()) {
        tokens.push_back(t);
        return tokens;
      }
      const char c = source_[pos_];
      if (c == '{' || c == '}') {
        t.kind = c == '{' ? Token::Kind::Open : Token::Kind::Close;
        t.text = std::string(1, c);
        advance();
      } else if (c == '"') {
        t.kind = Token::Kind::String;
        t.text = string(t.at);
      } else {
        t.kind = Token::Kind::Atom;
        // The first character cannot end an atom, as blanks, comments, braces and quotes were
        // dealt with above. Each turn therefore consumes something and run() must finish.
        while (pos_ < source_.size() && !endsAtom(source_[pos_])) {
          t.text += source_[pos_];
          advance();
        }
      }
      tokens.push_back(std::move(t));
    }
  }

 private:
  // Needs pos_ to be inside the source. A column is one byte, so a tab counts as one and a
  // two-byte UTF-8 character as two.
  void advance() {
    if (source_[pos_] == '\n') {
      ++here_.line;
      here_.column = 1;
    } else {
      ++here_.column;
    }
    ++pos_;
  }

  void skipSpaceAndComments() {
    while (pos_ < source_.size()) {
      if (isSpace(source_[pos_])) {
        advance();
      } else if (source_[pos_] == '#') {
        // Stops before the newline, which the outer loop then takes as a blank.
        while (pos_ < source_.size() && source_[pos_] != '\n') {
          advance();
        }
      } else {
        return;
      }
    }
  }

  // From the opening quote to the closing one; a string ends at the end of its line.
  std::string string(Location start) {
    std::string value;
    advance();
    while (true) {
      // The line end is left for run() to skip, so a missing quote spoils one line only. The text
      // gathered so far is still returned.
      if (pos_ == source_.size() || source_[pos_] == '\n' || source_[pos_] == '\r') {
        errors_.add({start, "unterminated string"});
        return value;
      }
      const char c = source_[pos_];
      if (c == '"') {
        advance();
        return value;
      }
      if (c != '\\') {
        value += c;
        advance();
        continue;
      }
      const Location escape = here_;
      advance();
      // '\0' stands in at the end of the source; the pos_ test further down tells that from a real
      // zero byte.
      const char e = pos_ < source_.size() ? source_[pos_] : '\0';
      if (e == '"' || e == '\\') {
        value += e;
        advance();
      } else if (e == 'n') {
        value += '\n';
        advance();
      } else if (e == 't') {
        value += '\t';
        advance();
      } else if (e == 'x') {
        advance();
        // "\x4A" gives 4 * 16 + 10 = 74, the letter J. After a fault only the "\x" has been
        // consumed, so "\xZ1" reports an error and leaves "Z1" as plain text.
        const int hi = pos_ < source_.size() ? hexDigit(source_[pos_]) : -1;
        const int lo = pos_ + 1 < source_.size() ? hexDigit(source_[pos_ + 1]) : -1;
        if (hi < 0 || lo < 0) {
          errors_.add({escape, "'\\x' must be followed by two hex digits"});
        } else {
          value += static_cast<char>(hi * 16 + lo);
          advance();
          advance();
        }
      } else if (e == '\n' || e == '\r' || pos_ == source_.size()) {
        // The line ends inside the string: reported above on the next turn.
      } else {
        errors_.add({escape, "unknown escape '\\" + printable(std::string_view(&e, 1)) +
                                 "' (use \\\" \\\\ \\n \\t or \\xHH)"});
        advance();
      }
    }
  }

  std::string_view source_;
  ErrorList& errors_;
  std::size_t pos_ = 0;
  Location here_;
};

}  // namespace

std::vector<Token> tokenize(std::string_view source, ErrorList& errors) {
  return Lexer(source, errors).run();
}

std::string describe(const Token& token) {
  switch (token.kind) {
    case Token::Kind::Atom:
      return "'" + shown(token.text) + "'";
    case Token::Kind::String:
      return "a string";
    case Token::Kind::Open:
      return "'{'";
    case Token::Kind::Close:
      return "'}'";
    case Token::Kind::End:
      return "the end of the file";
  }
  return "?";
}

std::string printable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would otherwise be negative and print as more than
    // two hex digits.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", u);
      out += buffer;
    }
  }
  return out;
}

// The cut is made before escaping, so 40 unprintable bytes still show as 160 characters.
std::string shown(std::string_view word) {
  if (word.size() <= kShownBytes) {
    return printable(word);
  }
  return printable(word.substr(0, kShownBytes)) + "... (" + std::to_string(word.size()) + " bytes)";
}

}  // namespace rc

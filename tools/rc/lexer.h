// The tokens of the resource language: words and numbers ("atoms"), quoted strings, braces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/rc/diagnostic.h"

namespace rc {

struct Token {
  enum class Kind { Atom, String, Open, Close, End };
  Kind kind = Kind::End;
  std::string text;  // an atom as written; a string's bytes after its escapes
  Location at;
};

// Every token of the source, ending with an End token. Faults (an unterminated string, an
// unknown escape) are added to errors; the tokens around them are still produced.
std::vector<Token> tokenize(std::string_view source, ErrorList& errors);

// How a message shows a token: 'rect', a string, '{', the end of the file.
std::string describe(const Token& token);

// Bytes as a message shows them: printable ones as they are, others as \xHH.
std::string printable(std::string_view bytes);

// A word of the source (a number, a name, a file name) as a message shows it: printable, and
// when longer than kShownBytes cut there, saying how long it was ("aaaa... (10000000 bytes)"),
// so that a message stays one short line.
inline constexpr std::size_t kShownBytes = 40;
std::string shown(std::string_view word);

}  // namespace rc

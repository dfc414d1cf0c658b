// The arguments of one script line, as its command's parse function reads them: in the order
// the command's row names them, each read as what it is (a word or quoted text, a number, a
// place). Which argument is missing and which is one too many is found here, with the
// messages that say so, for every command alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/script.h"
#include "device/script_lexer.h"

namespace device::script {

struct Command;

class Arguments {
 public:
  // The arguments of `command` follow its name, `word`, in the line the lexer reads.
  Arguments(LineLexer& lexer, const Command& command, const Token& word)
      : lexer_(lexer), command_(command), end_(word.end) {}

  const Command& command() const { return command_; }

  // The next argument: one word or one quoted text. An optional one left out is an empty word.
  Checked text(Token& token);
  // The next argument: the rest of the line up to a comment, without its trailing spaces, or
  // one quoted text that ends the line. Left out, it is an empty word.
  Checked rest(Token& token);
  // The next argument, a decimal number from low to high. An optional one left out leaves value
  // as it was.
  Checked number(long long low, long long high, long long& value);
  // The next argument, a place: the symbol of an object (one word) or a point X Y (two numbers
  // from 0 to kMaxPictureCoordinate), its numbers named as the row names the argument ("X Y").
  Checked place(Place& place);
  // After a place that names a symbol: the item of the list it names, as the next argument
  // gives it (a number from 1, or a quoted text), when the next is a number or a quoted text.
  // An item is no argument of the command's row: it belongs to the place before it.
  Checked item(Place& place);
  // After the last argument: a problem when the line has more.
  Checked finish();

  // What the arguments from the next one on are, without reading them: how many numbers come
  // one after another, and what comes after them.
  enum class Word : std::uint8_t { End, Number, Quoted, Other };
  struct Ahead {
    std::size_t numbers = 0;
    Word after = Word::End;
  };
  Ahead ahead() const;

 private:
  // The name of the argument to be read next, and whether it must be given; the parse
  // function reads no more arguments than its row names.
  std::string_view next(bool& required);
  // The next word into token; given is false when the line has no more.
  Checked word(Token& token, bool& given);
  // A word that must be there: missing, it is reported by the name given.
  Checked needed(Token& token, std::string_view name);
  LineProblem missing(std::string_view name) const;

  LineLexer& lexer_;
  const Command& command_;
  std::size_t index_ = 0;  // of the next argument in the command's row
  int end_;                // just past the last word read: where a missing one is reported
};

}  // namespace device::script

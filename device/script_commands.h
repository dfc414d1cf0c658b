// The commands of the script language, one row each: the command's name, how it is written,
// its arguments, what it needs of the pen and leaves it as, and its parse function. What every
// command has in common (finding the row, missing and extra arguments, the pen, the clock) is
// done around the parse functions (script_line.h), so that a command is its row and its parse
// function. docs/script.md's table of commands gives the same forms as the rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "device/script.h"
#include "device/script_lexer.h"

namespace device::script {

class Arguments;

// What a command needs of the pen before it: a pen goes down only while it is up, and moves and
// lifts only while it is down.
enum class PenNeeds : std::uint8_t { Either, Up, Down };
// What a command leaves the pen as, even when its line has a problem, so that one mistake does
// not bring a problem on every later line.
enum class PenLeaves : std::uint8_t { AsItWas, Up, Down };

// Reads the arguments of its line into the step the line gives: its kind and what the kind
// holds. The step comes to it empty, its line set.
using ParseFunction = Checked (*)(Arguments& arguments, Step& step);

inline constexpr std::size_t kMostArguments = 3;

struct Command {
  std::string_view name;  // lower case; a script may write it in any case
  // The forms it is written in, as docs/script.md's table of commands gives them (the second
  // empty when there is one).
  std::array<std::string_view, 2> forms;
  // As messages give it (usageOf); empty when that is the forms, one after the other.
  std::string_view usage;
  // The names of its arguments in order (a place is named by its two numbers, "X Y"), the rest
  // empty; the first `required` of them must be given.
  std::array<std::string_view, kMostArguments> arguments;
  std::size_t required;
  PenNeeds needs;
  PenLeaves leaves;
  ParseFunction parse;
};

// Every command, in the order messages list them.
std::span<const Command> commands();
// The command with that name in any case, or nullptr.
const Command* findCommand(std::string_view name);
// "tap, down, ...": the names of every command, for a message.
std::string commandList();
// How a command is written, as a message of one of its lines gives it: "tap X Y, or tap SYMBOL".
std::string usageOf(const Command& command);

}  // namespace device::script

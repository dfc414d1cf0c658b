// One line of a script read into the step it gives: the command found by its name, its
// arguments read by the command's own parse function, and around it what every command has in
// common: the arguments counted (script_arguments.h), the pen's state, and the clock.
#pragma once

#include <cstdint>
#include <string_view>

#include "device/script.h"

namespace device::script {

// What carries from one line of a script to the next.
struct ParseState {
  bool penDown = false;
  int penDownLine = 0;      // the line that put it down
  std::uint64_t clock = 0;  // the device clock once the lines so far are played, in ms
};

enum class LineGives { Nothing, Step, Problem };

// Reads one line (without its line end; number counts from 1) into step, which a blank line
// leaves as it was. A line with a problem gives no step (what step holds then is of no use) and
// leaves the clock as it was; the pen is left as its command leaves it all the same.
LineGives parseLine(std::string_view line, int number, ParseState& state, Step& step,
                    ScriptProblem& problem);

}  // namespace device::script

#include "device/script_line.h"

#include <limits>
#include <string>

#include "device/script_arguments.h"
#include "device/script_commands.h"
#include "device/script_lexer.h"
#include "device/script_text.h"

namespace device::script {

namespace {

constexpr std::uint64_t kClockLimit = std::numeric_limits<std::uint32_t>::max();

// The step as a parse function is given it: empty, with its line. Its strings keep what they
// hold of memory, so that the lines of a long script are read without allocating.
void clear(Step& step, int line) {
  step.kind = Step::Kind::Input;
  step.input = Input{};
  step.ms = 0;
  step.text.clear();
  step.line = line;
  step.pen.command = PenLine::Command::Tap;
  for (Place* place : {&step.pen.from, &step.pen.to}) {
    place->x = 0;
    place->y = 0;
    place->symbol.clear();
    place->item = 0;
    place->byText = false;
    place->itemText.clear();
  }
  step.pen.moves = 0;
}

Checked penAllows(const Command& command, const Token& word, bool wasDown, int downSince) {
  const auto name = [&] { return std::string(command.name); };
  if (command.needs == PenNeeds::Up && wasDown) {
    return LineProblem{word.begin, name() + " while the pen is down (since line " +
                                       std::to_string(downSince) + "); lift it with up X Y"};
  }
  if (command.needs == PenNeeds::Down && !wasDown) {
    return LineProblem{word.begin, name() + " while the pen is up; put it down with down X Y"};
  }
  return std::nullopt;
}

void leavePen(const Command& command, int line, ParseState& state) {
  switch (command.leaves) {
    case PenLeaves::Up:
      state.penDown = false;
      break;
    case PenLeaves::Down:
      state.penDown = true;
      state.penDownLine = line;
      break;
    case PenLeaves::AsItWas:
      break;
  }
}

// The line's command read into step; gave is false for a line without one.
Checked parseCommand(std::string_view text, int line, ParseState& state, Step& step, bool& gave) {
  LineLexer lexer(text);
  Token word;
  if (auto problem = lexer.take(word, gave); problem || !gave) {
    return problem;
  }
  const Command* command = word.quoted ? nullptr : findCommand(word.text);
  if (command == nullptr) {
    return LineProblem{word.begin, "unknown command '" + shown(word) +
                                       "' (commands: " + commandList() + ")"};
  }
  const bool wasDown = state.penDown;
  const int downSince = state.penDownLine;
  leavePen(*command, line, state);
  clear(step, line);
  Arguments arguments(lexer, *command, word);
  if (auto problem = command->parse(arguments, step)) {
    return problem;
  }
  if (auto problem = arguments.finish()) {
    return problem;
  }
  if (auto problem = penAllows(*command, word, wasDown, downSince)) {
    return problem;
  }
  // Every input takes one millisecond of the clock, and a step holds it for its ms besides.
  const std::uint64_t clock = state.clock + inputCount(step) + step.ms;
  if (clock > kClockLimit) {
    return LineProblem{word.begin, "the clock would pass " + std::to_string(kClockLimit) +
                                       " ms here (the device clock is 32 bits)"};
  }
  state.clock = clock;
  return std::nullopt;
}

}  // namespace

LineGives parseLine(std::string_view line, int number, ParseState& state, Step& step,
                    ScriptProblem& problem) {
  if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") {
    line.remove_prefix(3);  // a UTF-8 byte order mark
  }
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  bool gave = false;
  if (auto failure = parseCommand(line, number, state, step, gave)) {
    problem = ScriptProblem{number, columnOf(line, failure->offset), std::move(failure->message)};
    return LineGives::Problem;
  }
  return gave ? LineGives::Step : LineGives::Nothing;
}

}  // namespace device::script

/*
 * Turns script text into steps, and steps into single inputs. parseScript cuts the text into lines
 * and passes each to script::parseLine with one shared state, collecting steps and problems side
 * by side; scriptFromText then returns the script or throws the problems as one ScriptError. For
 * playing, inputCount gives the number of inputs in a step, and penInput builds a pen line's
 * inputs one by one from an index.
 */
#include "device/script.h"

#include <algorithm>

#include "device/script_line.h"

namespace device {

const char* commandName(PenLine::Command command) {
  switch (command) {
    case PenLine::Command::Tap:
      return "tap";
    case PenLine::Command::Down:
      return "down";
    case PenLine::Command::Move:
      return "move";
    case PenLine::Command::Up:
      return "up";
    case PenLine::Command::Drag:
      return "drag";
  }
  return "?";
}

std::size_t penInputCount(const PenLine& line) {
  switch (line.command) {
    case PenLine::Command::Tap:
      return 2;
    case PenLine::Command::Drag:
      // A drag whose moves is 0 still gets one move, so 3 inputs in all. penInput applies the same
      // minimum; the two must change together.
      return static_cast<std::size_t>(std::max(line.moves, 1)) + 2;
    default:
      return 1;
  }
}

// The index is not checked and must be below penInputCount(line). For a drag of 8 moves, index 0
// is the down, 1 to 8 are the moves and 9 is the up.
Input penInput(const PenLine& line, std::size_t index, Point from, Point to) {
  switch (line.command) {
    case PenLine::Command::Tap:
      return Input::pen(index == 0 ? Input::Kind::PenDown : Input::Kind::PenUp, from.x, from.y);
    case PenLine::Command::Down:
      return Input::pen(Input::Kind::PenDown, from.x, from.y);
    case PenLine::Command::Move:
      return Input::pen(Input::Kind::PenMove, from.x, from.y);
    case PenLine::Command::Up:
      return Input::pen(Input::Kind::PenUp, from.x, from.y);
    case PenLine::Command::Drag:
      break;
  }
  const long long moves = std::max(line.moves, 1);
  const auto i = static_cast<long long>(index);
  if (i == 0) {
    return Input::pen(Input::Kind::PenDown, from.x, from.y);
  }
  if (i > moves) {
    return Input::pen(Input::Kind::PenUp, to.x, to.y);
  }
  // Evenly spaced, rounded to the nearest pixel; the last move reaches the end point.
  const auto along = [&](int a, int b) {
    // Doubling both sides lets half a step be added in whole numbers. From 0 to 5 in 2 moves, i =
    // 1 gives span 10 and (10 + 2) / 4 = 3. Division truncates toward zero, so a negative span is
    // rounded as its mirror image: from 5 to 0 the offset is -3, which gives 2.
    const long long span = static_cast<long long>(b - a) * i * 2;
    const long long offset =
        span >= 0 ? (span + moves) / (2 * moves) : -((-span + moves) / (2 * moves));
    return static_cast<int>(a + offset);
  };
  return Input::pen(Input::Kind::PenMove, along(from.x, to.x), along(from.y, to.y));
}

Input typedKey(char byte) {
  switch (byte) {
    case '\n':
      return Input::press(Key::Enter);
    case '\t':
      return Input::press(Key::Tab);
    default:
      // The cast keeps bytes above 0x7F in 128..255 where char is signed.
      return Input::press(Key::Character, static_cast<std::uint8_t>(byte));
  }
}

std::size_t inputCount(const Step& step) {
  switch (step.kind) {
    case Step::Kind::Input:
      return 1;
    case Step::Kind::Type:
      return step.text.size();
    case Step::Kind::Pen:
      return penInputCount(step.pen);
    case Step::Kind::Wait:
    case Step::Kind::Snap:
    case Step::Kind::Echo:
    case Step::Kind::Check:
      break;
  }
  return 0;
}

std::string formatProblem(const std::string& fileName, const ScriptProblem& problem) {
  if (problem.line == 0) {
    return fileName + ": " + problem.message;
  }
  return fileName + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) +
         ": " + problem.message;
}

std::string ParsedScript::report() const {
  std::string text;
  for (std::size_t i = 0; i < problems.size() && i < kReportedProblems; ++i) {
    text += text.empty() ? "" : "\n";
    text += formatProblem(script.fileName, problems[i]);
  }
  // With 20 problems kept and 3 unkept, the last line says "3 more problems not shown (23 in
  // all)".
  const std::size_t all = problems.size() + unkept;
  if (all > kReportedProblems) {
    const std::size_t rest = all - kReportedProblems;
    text += "\n" + script.fileName + ": " + std::to_string(rest) + " more problem" +
            (rest == 1 ? "" : "s") + " not shown (" + std::to_string(all) + " in all)";
  }
  return text;
}

ParsedScript parseScript(std::string_view text, const std::string& fileName) {
  ParsedScript parsed;
  parsed.script.fileName = fileName;
  script::ParseState state;
  Step step;
  ScriptProblem problem;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    // A last line without a newline takes all that is left; a text that ends in a newline gives no
    // empty line after it.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    switch (script::parseLine(line, lineNumber, state, step, problem)) {
      case script::LineGives::Step:
        parsed.script.steps.push_back(step);
        break;
      case script::LineGives::Problem:
        parsed.problems.push_back(std::move(problem));
        break;
      case script::LineGives::Nothing:
        break;
    }
  }
  return parsed;
}

ScriptError::ScriptError(std::string fileName, std::vector<ScriptProblem> problems,
                         std::size_t unkept)
    : Failure([&] {
        // The base is built before the members, so the report works on copies: moving from the
        // arguments here would leave nothing for fileName_ and problems_.
        ParsedScript p;
        p.script.fileName = fileName;
        p.problems = problems;
        p.unkept = unkept;
        return p.report();
      }()),
      fileName_(std::move(fileName)),
      problems_(std::move(problems)) {}

Script scriptFromText(std::string_view text, const std::string& fileName) {
  ParsedScript parsed = parseScript(text, fileName);
  if (!parsed.ok()) {
    throw ScriptError(fileName, std::move(parsed.problems));
  }
  return std::move(parsed.script);
}

}  // namespace device

// Scripts of pen and key input for the headless driver (the language is described for users in
// docs/script.md). A script is checked as a whole before anything runs: parseScript gives
// every problem, each as FILE:LINE:COLUMN: what is wrong.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device/input.h"

namespace device {

// One thing the player does, in script order. A command may give several steps (a tap gives a
// pen down and a pen up; a type gives one key a character).
struct Step {
  enum class Kind : std::uint8_t { Input, Wait, Snap, Echo } kind = Kind::Input;
  Input input;           // Kind::Input; its time is set when it is handed out
  std::uint32_t ms = 0;  // Kind::Wait
  std::string text;      // Kind::Snap: the file name; Kind::Echo: the text
  int line = 0;          // the script line it comes from

  friend bool operator==(const Step&, const Step&) = default;
};

struct Script {
  std::string fileName;
  std::vector<Step> steps;
};

struct ScriptProblem {
  int line = 0;  // from 1; 0 for a problem with the file as a whole
  int column = 0;
  std::string message;
};
// "FILE:LINE:COLUMN: message", or "FILE: message" for line 0.
std::string formatProblem(const std::string& fileName, const ScriptProblem& problem);

struct ParsedScript {
  Script script;  // to be played only when there are no problems
  std::vector<ScriptProblem> problems;

  bool ok() const { return problems.empty(); }
  // The problems formatted, one a line, in line order: the first kReportedProblems of them,
  // then a line that counts the rest.
  static constexpr std::size_t kReportedProblems = 20;
  std::string report() const;
};

ParsedScript parseScript(std::string_view text, const std::string& fileName);

// A script that cannot be read or has problems; what() is the report of every problem.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(std::string fileName, std::vector<ScriptProblem> problems);
  const std::string& fileName() const { return fileName_; }
  const std::vector<ScriptProblem>& problems() const { return problems_; }

 private:
  std::string fileName_;
  std::vector<ScriptProblem> problems_;
};

// The script, or a ScriptError with every problem.
Script scriptFromText(std::string_view text, const std::string& fileName);
// Reads and parses the file (ScriptError also when it cannot be read).
Script loadScript(const std::string& path);

}  // namespace device

// Scripts of pen and key input for the headless driver (the language is described for users in
// docs/script.md). A script is checked as a whole before anything runs: parseScript gives
// every problem, each as FILE:LINE:COLUMN: what is wrong. A script file is checked whole and
// then read again a line at a time as it is played, so that what it holds does not grow with
// its length.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device/failure.h"
#include "device/input.h"

namespace device {

// Where a pen line puts the pen: a point of the picture, or the object of the active form that
// has the symbol its resource source gave it (the point is then found when the line is played).
struct Place {
  int x = 0, y = 0;
  std::string symbol;  // empty: the point x, y

  friend bool operator==(const Place&, const Place&) = default;
};

// A pen line that names an object by its symbol: what it does and where.
struct PenLine {
  enum class Command : std::uint8_t { Tap, Down, Move, Up, Drag } command = Command::Tap;
  Place from;     // where the pen is put (for a drag, where it goes down)
  Place to;       // Drag: where it is lifted
  int moves = 0;  // Drag: the moves between

  friend bool operator==(const PenLine&, const PenLine&) = default;
};

// "tap", "down", "move", "up" or "drag".
const char* commandName(PenLine::Command command);

// The pen inputs of a pen line once its places are points of the picture (x, y; for a drag also
// x2, y2): a tap's down and up, a drag's down, its moves evenly spaced and rounded to the
// nearest pixel, the last on x2, y2, and its up there.
std::vector<Input> penInputs(const PenLine& line, int x, int y, int x2 = 0, int y2 = 0);
// How many inputs the line gives.
std::size_t penInputCount(const PenLine& line);

// One thing the player does, in script order. A command may give several steps (a tap gives a
// pen down and a pen up; a type gives one key a character).
struct Step {
  enum class Kind : std::uint8_t { Input, Wait, Snap, Echo, Check, Pen } kind = Kind::Input;
  Input input;           // Kind::Input; its time is set when it is handed out
  std::uint32_t ms = 0;  // Kind::Wait
  std::string text;      // Kind::Snap, Kind::Check: the file name; Kind::Echo: the text
  int line = 0;          // the script line it comes from
  // Kind::Pen: a pen line that names an object by symbol; the player gives its inputs when it
  // gets there, once it has found where the object is.
  PenLine pen{};

  friend bool operator==(const Step&, const Step&) = default;
};

struct ScriptProblem {
  int line = 0;  // from 1; 0 for a problem with the file as a whole
  int column = 0;
  std::string message;
};

// A script that cannot be read or has problems; what() is the report of every problem. Found
// before the run, it is a usage error; found as the script is played (the file could not be
// read again as it was checked), the run stops with kSimulatorFailure.
class ScriptError : public Failure {
 public:
  ScriptError(std::string fileName, std::vector<ScriptProblem> problems);
  const std::string& fileName() const { return fileName_; }
  const std::vector<ScriptProblem>& problems() const { return problems_; }

 private:
  std::string fileName_;
  std::vector<ScriptProblem> problems_;
};

// A script file checked whole, then read again from its start a line at a time. It keeps the
// file open from the check to the end of play. A script that is not a regular file (a pipe)
// cannot be read again: its steps are kept from the check.
class ScriptFile {
 public:
  // Reads the file through once, checking every line. Throws ScriptError with every problem,
  // or with the reason the file cannot be read.
  explicit ScriptFile(const std::string& path);
  ~ScriptFile();
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  const std::string& path() const { return path_; }
  // Appends the steps of the next line that gives any; false, and nothing appended, once the
  // file has given them all. Throws ScriptError when the file cannot be read any more or a
  // line no longer reads as it did when it was checked (the file was changed meanwhile).
  bool take(std::vector<Step>& steps);
  // True when take() has no more steps to give.
  bool ended() const { return ended_; }

 private:
  struct Reader;
  void readAhead();

  std::string path_;
  std::unique_ptr<Reader> reader_;
  std::vector<Step> next_;  // the steps of the next line that gives any
  bool ended_ = false;
  bool held_ = false;                 // not a regular file: all its steps were kept from the check
  std::optional<ScriptError> error_;  // what reading the next line found instead
};

struct Script {
  std::string fileName;
  std::vector<Step> steps;           // a script given as text: all its steps
  std::shared_ptr<ScriptFile> file;  // a script file: its steps come from here as it is played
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

// The script, or a ScriptError with every problem.
Script scriptFromText(std::string_view text, const std::string& fileName);
// Reads and checks the file (ScriptError also when it cannot be read); the Script reads it again
// as it is played.
Script loadScript(const std::string& path);

}  // namespace device

// Scripts of pen and key input for the headless driver (the language is described for users in
// docs/script.md; its commands are the rows of script_commands.h). A script is checked as a
// whole before anything runs: parseScript gives every problem, each as FILE:LINE:COLUMN: what
// is wrong. A script file is checked whole and then read again a line at a time as it is
// played, so that what it holds does not grow with its length.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device/display.h"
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

// A pen line: what it does and where.
struct PenLine {
  enum class Command : std::uint8_t { Tap, Down, Move, Up, Drag } command = Command::Tap;
  Place from;     // where the pen is put (for a drag, where it goes down)
  Place to;       // Drag: where it is lifted
  int moves = 0;  // Drag: the moves between

  friend bool operator==(const PenLine&, const PenLine&) = default;
};

// "tap", "down", "move", "up" or "drag".
const char* commandName(PenLine::Command command);

// How many pen inputs a pen line gives: a tap's down and up, a drag's down, its moves and its
// up, one for the others.
std::size_t penInputCount(const PenLine& line);
// The index-th pen input of a pen line once its places are points of the picture (for a drag,
// from where it goes down to where it is lifted): a drag's moves are evenly spaced and rounded to
// the nearest pixel, the last on `to`, and it lifts there.
Input penInput(const PenLine& line, std::size_t index, Point from, Point to = {});

// The key a byte of a type line's text stands for: Enter for \n, Tab for \t, else the
// character.
Input typedKey(char byte);

// What one line of a script does; a line gives one step, or none when it is blank or only a
// comment. A step that gives inputs gives them one at a time as it is played.
struct Step {
  enum class Kind : std::uint8_t { Input, Type, Pen, Wait, Snap, Echo, Check } kind = Kind::Input;
  Input input;           // Kind::Input: a key; its time is set when it is handed out
  // The milliseconds the step holds the clock for besides its inputs: Kind::Wait's wait; for a
  // pen line, a pause before its last input.
  std::uint32_t ms = 0;
  // Kind::Type: the characters to type, a byte each (see typedKey); Kind::Snap, Kind::Check:
  // the file name; Kind::Echo: the text.
  std::string text;
  int line = 0;  // the script line it comes from
  // Kind::Pen: where the pen goes; a place that names an object by symbol is found when the
  // line is played.
  PenLine pen{};

  friend bool operator==(const Step&, const Step&) = default;
};

// How many inputs a step gives (none for a wait, a snap, a check or an echo).
std::size_t inputCount(const Step& step);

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
  // unkept: the problems found past those given, counted in the report.
  ScriptError(std::string fileName, std::vector<ScriptProblem> problems, std::size_t unkept = 0);
  const std::string& fileName() const { return fileName_; }
  const std::vector<ScriptProblem>& problems() const { return problems_; }

 private:
  std::string fileName_;
  std::vector<ScriptProblem> problems_;
};

// The name that reads a script from standard input, where a pipe or a terminal may give it.
inline constexpr const char* kStandardInput = "-";
// The longest line of a script; a longer one is refused at its line (it is no script a person
// or a tool writes, and reading it must not take the memory without bound).
inline constexpr std::size_t kMaxScriptLineBytes = std::size_t{1} << 20;
// The most a script given on standard input as a pipe may hold: its steps are all kept, as it
// cannot be read again.
inline constexpr std::size_t kMaxHeldScriptBytes = std::size_t{16} << 20;

// A script file checked whole, then read again from its start a line at a time. It keeps the
// file open from the check to the end of play. Only a regular file, or standard input given as
// kStandardInput, is read: a FIFO, a device or a socket by name is refused before anything is
// read from it. Standard input that is not a regular file cannot be read again: its steps are
// kept from the check.
class ScriptFile {
 public:
  // Reads the file through once, checking every line. Throws ScriptError with every problem,
  // or with the reason the file cannot be read.
  explicit ScriptFile(const std::string& path);
  ~ScriptFile();
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  const std::string& path() const { return path_; }
  // The step of the next line that gives one, good until the next take(); nullptr once the
  // file has given them all. Throws ScriptError when the file cannot be read any more or a
  // line no longer reads as it did when it was checked (the file was changed meanwhile).
  const Step* take();
  // True when take() has no more steps to give.
  bool ended() const { return ended_; }

 private:
  struct Reader;
  void readAhead();

  std::string path_;
  std::unique_ptr<Reader> reader_;
  // The step last given and the step of the next line that gives one, read ahead: each line
  // is read into the one the line before did not use, so that their memory is used again.
  Step steps_[2];
  int next_ = 0;  // of steps_
  bool ended_ = false;
  // Not a regular file: all its steps were kept from the check, and are given from here.
  bool holds_ = false;
  std::vector<Step> held_;
  std::size_t given_ = 0;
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
  // Problems found after those kept (a file checked as it is read keeps only the first
  // kReportedProblems).
  std::size_t unkept = 0;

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

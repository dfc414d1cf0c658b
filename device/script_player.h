// The headless driver: plays a script as the device's input, one input each time the
// environment asks, and writes snapshots of the display as the script reaches them.
//
// Timing: the clock starts at 0. Each input is stamped with the clock when it is handed out and
// then the clock moves on by 1 ms, so no two inputs share a time (a tap's pen up comes 1 ms
// after its pen down, at the same place). "wait MS" moves the clock on by MS.
//
// Laziness: a script line is consumed only when next() is called, and the inputs of a line are
// made one at a time as they are handed out. A script file is read as it is played: the player
// holds the step of one line at a time (a line is read one ahead, to know whether the script
// has ended). Snapshots and echoes are carried out when next() reaches them while looking for
// the next input, that is once the program has taken everything before them and is waiting
// again; those after the last input are carried out by the next() that then returns nullopt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/display.h"
#include "device/failure.h"
#include "device/script.h"

namespace device {

// A snapshot that could not be taken or written (also a golden picture that a check updating
// its picture could not write). what() is "SCRIPT:LINE: COMMAND FILE: reason", the command
// "snapshot" or "check". The snap is consumed: a later next() goes on after it.
class SnapshotError : public Failure {
 public:
  SnapshotError(const std::string& scriptName, int line, std::string path, std::string reason,
                const std::string& command = "snapshot");
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  int line() const { return line_; }

 private:
  std::string path_;
  std::string reason_;
  int line_;
};

// A check whose display differs from its golden picture, or that has none. what() is
// "SCRIPT:LINE: check FILE: reason". The run ends there.
class CheckFailure : public Failure {
 public:
  CheckFailure(const std::string& scriptName, int line, const std::string& path,
               const std::string& reason);
};

// A pen line that names an object by symbol and cannot be played: no object of the active form
// has that symbol when the line is reached, or the list item it names is not shown. what() is
// "SCRIPT:LINE: COMMAND SYMBOL: reason", the symbol with the item it names ("tap Kind_LST 7").
// The run ends there.
class SymbolError : public Failure {
 public:
  SymbolError(const std::string& scriptName, int line, const std::string& command,
              std::string symbol, std::string reason);
  const std::string& symbol() const { return symbol_; }
  const std::string& reason() const { return reason_; }
  int line() const { return line_; }

 private:
  std::string symbol_;
  std::string reason_;
  int line_;
};

// Where the object with a symbol is: a point of the picture the display shows now (its centre),
// or why there is none.
struct SymbolPlace {
  bool found = false;
  int x = 0, y = 0;
  std::string problem;  // when not found: one line, for the person who wrote the script
};
// Finds the object of the active form with the place's symbol, or the row of the list item it
// names; set by whoever knows the forms (the environment). A player without one refuses every
// symbol.
using SymbolLocator = std::function<SymbolPlace(const Place& place)>;

struct PlayerOptions {
  std::ostream* echo = nullptr;  // where echo texts go, one a line; nullptr: standard error
  // A check writes the display as its golden picture instead of comparing with it, unless the
  // picture there shows the same pixels already, and says so when it writes one.
  bool updateGolden = false;
  // Where the lines that name the golden pictures written go, one a line
  // ("SCRIPT:LINE: check FILE: wrote the golden picture (why)"); unset: standard error.
  std::function<void(const std::string&)> report = {};
};

// Where a check's golden picture is: its name as it stands when absolute, else in the script's
// own directory.
std::string goldenPath(const std::string& scriptName, const std::string& name);

class ScriptPlayer final : public Device {
 public:
  // Snapshots take their image from display (relative file names are relative to the current
  // working directory).
  ScriptPlayer(Script script, DisplaySource display, PlayerOptions options = {});
  // Not copied: the step a player is playing is one of its script's.
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;
  ScriptPlayer(ScriptPlayer&&) = default;
  ScriptPlayer& operator=(ScriptPlayer&&) = default;

  // Pen lines that name objects by symbol ask the locator where they are when they are reached.
  void locateWith(SymbolLocator locator) { locator_ = std::move(locator); }

  // Throws SnapshotError when a snapshot reached on the way cannot be written, CheckFailure
  // when a check reached on the way fails, SymbolError when a pen line reached names a symbol
  // the locator does not find, ScriptError when the script file cannot be read any more or was
  // changed after it was checked.
  std::optional<Input> next() override;
  std::uint32_t now() const override { return clock_; }
  // True once the whole script, snapshots included, has been played.
  bool ended() const override {
    return given_ == count_ && at_ >= script_.steps.size() &&
           (!script_.file || script_.file->ended());
  }

  // The script line of the last input handed out; 0 before the first.
  int line() const { return line_; }
  // The files written so far, in order.
  const std::vector<std::string>& snapshots() const { return snapshots_; }
  const Script& script() const { return script_; }

 private:
  // The step after the one played: from the steps of a script given as text, else from the
  // script file (good until the next is taken). nullptr at the end of the script.
  const Step* nextStep();
  // Starts playing a step: a step that gives inputs is made the one they come from; the
  // others are carried out.
  void start(const Step& step);
  void snap(const Step& step);
  void check(const Step& step);
  // Where a pen line's place is when the line is reached.
  Point locate(const Step& step, const Place& place) const;
  Input handOut(Input input, int line);

  Script script_;
  DisplaySource display_;
  PlayerOptions options_;
  std::size_t at_ = 0;  // the next of script_.steps
  // The step whose inputs are being handed out, how many it gives and how many it has given,
  // and for a pen line where its places were found.
  const Step* playing_ = nullptr;
  std::size_t count_ = 0;
  std::size_t given_ = 0;
  Point from_, to_;
  std::uint32_t clock_ = 0;
  int line_ = 0;
  std::vector<std::string> snapshots_;
  SymbolLocator locator_;
};

}  // namespace device

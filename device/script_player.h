// The headless driver: plays a script as the device's input, one input each time the
// environment asks, and writes snapshots of the display as the script reaches them.
//
// Timing: the clock starts at 0. Each input is stamped with the clock when it is handed out and
// then the clock moves on by 1 ms, so no two inputs share a time (a tap's pen up comes 1 ms
// after its pen down, at the same place). "wait MS" moves the clock on by MS.
//
// Laziness: a script line is consumed only when next() is called. A script file is read as it
// is played: the player holds the steps of one line at a time (a line is read one ahead, to
// know whether the script has ended). Snapshots and echoes are
// carried out when next() reaches them while looking for the next input, that is once the
// program has taken everything before them and is waiting again; those after the last input
// are carried out by the next() that then returns nullopt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/display.h"
#include "device/script.h"

namespace device {

// A snapshot that could not be taken or written. what() is
// "SCRIPT:LINE: snapshot FILE: reason". The snap is consumed: a later next() goes on after it.
class SnapshotError : public std::runtime_error {
 public:
  SnapshotError(const std::string& scriptName, int line, std::string path, std::string reason);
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
class CheckFailure : public std::runtime_error {
 public:
  CheckFailure(const std::string& scriptName, int line, const std::string& path,
               const std::string& reason);
};

struct PlayerOptions {
  std::ostream* echo = nullptr;  // where echo texts go, one a line; nullptr: standard error
  // A check writes the display as its golden picture instead of comparing with it.
  bool updateGolden = false;
};

// Where a check's golden picture is: its name as it stands when absolute, else in the script's
// own directory.
std::string goldenPath(const std::string& scriptName, const std::string& name);

class ScriptPlayer final : public Device {
 public:
  // Snapshots take their image from display (relative file names are relative to the current
  // working directory).
  ScriptPlayer(Script script, DisplaySource display, PlayerOptions options = {});

  // Throws SnapshotError when a snapshot reached on the way cannot be written, CheckFailure
  // when a check reached on the way fails, ScriptError when the script file cannot be read any
  // more or was changed after it was checked.
  std::optional<Input> next() override;
  std::uint32_t now() const override { return clock_; }
  // True once the whole script, snapshots included, has been played.
  bool ended() const override {
    return at_ >= script_.steps.size() && (!script_.file || script_.file->ended());
  }

  // The script line of the last input handed out; 0 before the first.
  int line() const { return line_; }
  // The files written so far, in order.
  const std::vector<std::string>& snapshots() const { return snapshots_; }
  const Script& script() const { return script_; }

 private:
  void snap(const Step& step);
  void check(const Step& step);
  // The steps of the script file's next line in place of those played; false at its end.
  bool refill();

  Script script_;
  DisplaySource display_;
  PlayerOptions options_;
  std::size_t at_ = 0;
  std::uint32_t clock_ = 0;
  int line_ = 0;
  std::vector<std::string> snapshots_;
};

}  // namespace device

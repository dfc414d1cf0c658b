// Recording: the inputs a device gives, written as they are given in the script language, so
// that the headless script player replays the session (docs/script.md).
//
// A pause longer than the script player's own millisecond between two inputs becomes a "wait"
// line, so that the replayed inputs carry the times they were given. Pen positions are written
// as the device reported them, in display pixels, whatever the device's scale.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "device/device.h"

namespace device {

// One input as a script line: "down 12 40", "key Enter", "key a", "key \"#\"", "key Space".
std::string scriptLineOf(const Input& input);

// A device that hands on another device's inputs and writes each one to out as it goes (every
// line flushed at once, so that a session cut short leaves a record of what came before).
class Recorder final : public Device {
 public:
  // out must outlive the recorder; header is written first as a comment (one line).
  Recorder(Device& device, std::ostream& out, const std::string& header);

  void displayChanged(DisplayChanges& changes) override { device_.displayChanged(changes); }
  std::optional<Input> next() override;
  std::uint32_t now() const override { return device_.now(); }
  bool ended() const override { return device_.ended(); }

  // Whether writing failed (the disk is full, ...): the record is then incomplete.
  bool failed() const { return failed_; }

 private:
  void write(const std::string& line);

  Device& device_;
  std::ostream& out_;
  std::uint64_t replayClock_ = 0;  // the script player's clock when it reaches the next input
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace device

// A device that gives a list of inputs, in order, and then no more: a run's inputs given again
// (the horde's replays), or inputs made up by a test or a fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "device/device.h"

namespace device {

class InputList : public Device {
 public:
  enum class Times : std::uint8_t {
    AsGiven,  // each input keeps the time it holds
    Stamped,  // each input is stamped with the clock, which moves on by 1 ms, as a script's are
  };
  explicit InputList(std::vector<Input> inputs = {}, Times times = Times::AsGiven)
      : inputs_(std::move(inputs)), times_(times) {}

  // The inputs to give from now on, from the first, the clock back at 0.
  void set(std::vector<Input> inputs) {
    inputs_ = std::move(inputs);
    at_ = 0;
    clock_ = 0;
  }

  std::optional<Input> next() override {
    if (at_ >= inputs_.size()) {
      return std::nullopt;
    }
    Input input = inputs_[at_++];
    if (times_ == Times::Stamped) {
      input.time = clock_;
    }
    clock_ = input.time + 1;
    return input;
  }
  // The time after the last input given: 1 ms after it, as the script player's clock stands.
  std::uint32_t now() const override { return clock_; }
  bool ended() const override { return at_ >= inputs_.size(); }

  std::size_t given() const { return at_; }

 private:
  std::vector<Input> inputs_;
  Times times_;
  std::size_t at_ = 0;
  std::uint32_t clock_ = 0;
};

}  // namespace device

// The clock of a person's device: real milliseconds since the device started.
#pragma once

#include <chrono>
#include <cstdint>

namespace device {

class RealClock {
 public:
  std::uint32_t now() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace device

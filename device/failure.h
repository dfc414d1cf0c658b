// A failure that ends a run of the simulator, with the exit status the process ends with. Every
// error that may stop a run under way derives from it (a check that found the display unlike
// its golden picture, a snapshot that could not be written, a script that could no longer be
// read); the simulator reports what() as one line and ends with status().
#pragma once

#include <stdexcept>
#include <string>

namespace device {

// The exit statuses of the simulator's own ends (the program's own end gives its status).
inline constexpr int kUsageError = 2;  // a bad command line or script: nothing ran
// A line of the script failed: a check line's display differs from its golden picture, or a
// pen line names an object that the active form does not have when the line is reached.
inline constexpr int kCheckFailed = 124;
inline constexpr int kSimulatorFailure = 125;  // the simulator itself failed during the run

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& what, int status = kSimulatorFailure)
      : std::runtime_error(what), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace device

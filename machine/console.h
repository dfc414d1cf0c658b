// DOS standard output: the console device that both the C library's buffered output and DOS
// function 09h reach. It writes to the host's standard output, or keeps what was written so
// that a test can read it.
#pragma once

#include <string>
#include <string_view>

namespace machine {

class Console {
 public:
  enum class Mode { HostStdout, Capture };

  explicit Console(Mode mode = Mode::Capture) : mode_(mode) {}

  void write(std::string_view bytes);
  // Everything written since the last clear, in the order it reached the console.
  const std::string& captured() const { return captured_; }
  void clear() { captured_.clear(); }
  Mode mode() const { return mode_; }
  void setMode(Mode mode) { mode_ = mode; }

 private:
  Mode mode_;
  std::string captured_;
};

}  // namespace machine

// A fault in a source, where it is, and how it is shown: FILE:LINE:COLUMN: error: ...
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

struct Location {
  int line = 1;
  int column = 1;  // counts bytes from 1
  friend bool operator==(const Location&, const Location&) = default;
  friend auto operator<=>(const Location&, const Location&) = default;
};

struct Diagnostic {
  Location at;
  std::string message;
};

// The errors of a compilation: how many there are, and the first kKept of them in source
// order, so that a source of a million faults costs the memory of a few.
class ErrorList {
 public:
  static constexpr std::size_t kKept = 20;

  void add(Diagnostic d);
  std::size_t count() const { return count_; }
  // The first kKept in source order (errors at one place in the order they were found).
  std::vector<Diagnostic> first() &&;

 private:
  void trim();

  std::vector<Diagnostic> kept_;  // the first kKept and those found since the last trim
  std::size_t count_ = 0;
};

std::string formatLocation(const Location& at);  // "3:14"
std::string formatDiagnostic(std::string_view file, const Diagnostic& d);

}  // namespace rc

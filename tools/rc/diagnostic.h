// A fault in a source, where it is, and how it is shown: FILE:LINE:COLUMN: error: ...
#pragma once

#include <string>
#include <string_view>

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

std::string formatLocation(const Location& at);  // "3:14"
std::string formatDiagnostic(std::string_view file, const Diagnostic& d);

}  // namespace rc

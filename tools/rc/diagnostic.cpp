#include "tools/rc/diagnostic.h"

namespace rc {

std::string formatLocation(const Location& at) {
  return std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::string formatDiagnostic(std::string_view file, const Diagnostic& d) {
  return std::string(file) + ":" + formatLocation(d.at) + ": error: " + d.message;
}

}  // namespace rc

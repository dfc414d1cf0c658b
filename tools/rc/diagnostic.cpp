#include "tools/rc/diagnostic.h"

#include <algorithm>

namespace rc {

void ErrorList::add(Diagnostic d) {
  ++count_;
  kept_.push_back(std::move(d));
  if (kept_.size() == 2 * kKept) {
    trim();
  }
}

std::vector<Diagnostic> ErrorList::first() && {
  trim();
  return std::move(kept_);
}

// A stable sort keeps errors at one place in the order they came; those past the first kKept
// can never come back among them.
void ErrorList::trim() {
  std::stable_sort(kept_.begin(), kept_.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.at < b.at; });
  if (kept_.size() > kKept) {
    kept_.resize(kKept);
  }
}

std::string formatLocation(const Location& at) {
  return std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::string formatDiagnostic(std::string_view file, const Diagnostic& d) {
  return std::string(file) + ":" + formatLocation(d.at) + ": error: " + d.message;
}

}  // namespace rc

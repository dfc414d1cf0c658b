// Fault injection: a named service fails with a given error code, on every call or only on its
// Nth call. A failing service does nothing else: it writes the code into its error word and
// answers 0 (or null).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace scribant {

struct Fault {
  std::uint16_t code = 0;
  std::uint32_t onCall = 0;  // 0: every call; n: only the nth call (counting from 1)
};

class FaultPlan {
 public:
  // Parses "SERVICE=CODE" or "SERVICE=CODE@N" (CODE decimal or 0x hex, nonzero; N from 1).
  // Refuses services that do not exist or have no error word. Returns an error message, or
  // nothing when the fault was added.
  std::optional<std::string> add(std::string_view spec);
  void add(const std::string& service, Fault fault);
  void clear() { faults_.clear(); }
  bool empty() const { return faults_.empty(); }

  // The code the call'th call (from 1) of the service must fail with, if it must.
  std::optional<std::uint16_t> failure(const std::string& service, std::uint32_t call) const;

 private:
  std::multimap<std::string, Fault> faults_;
};

}  // namespace scribant

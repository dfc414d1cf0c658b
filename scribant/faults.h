// Fault injection: a named service fails with a given error code, on every call or only on its
// Nth call. A failing service does nothing else: it writes the code into its error word and
// answers 0 (or null). The plan keeps one flag a service, so that a call of a service without a
// fault costs one test.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gate/protocol.h"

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
  // Throws std::invalid_argument when there is no such service.
  void add(const std::string& service, Fault fault);
  void clear();
  bool empty() const { return armed_.none(); }

  // Whether the service of this index in gate::kServiceTable has a fault at all.
  bool armed(std::size_t service) const { return armed_[service]; }
  // The code the call'th call (from 1) of the service must fail with, if it must.
  std::optional<std::uint16_t> failure(std::size_t service, std::uint32_t call) const;
  std::optional<std::uint16_t> failure(const std::string& service, std::uint32_t call) const;

 private:
  std::bitset<gate::kServiceCount> armed_;
  std::array<std::vector<Fault>, gate::kServiceCount> faults_;
};

}  // namespace scribant

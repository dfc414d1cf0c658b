// Errors of the simulated machine itself: what a real machine would answer with a crash.
#pragma once

#include <stdexcept>
#include <string>

namespace machine {

// The program or a stand-in did something the machine cannot carry out (an access outside
// memory, control transferred to an address where no code is, a stack that overflowed).
class MachineFault : public std::runtime_error {
 public:
  explicit MachineFault(const std::string& what) : std::runtime_error(what) {}
};

// Formats seg:off as DOS debuggers show it: 1234:00AB.
std::string formatAddress(unsigned segment, unsigned offset);

}  // namespace machine

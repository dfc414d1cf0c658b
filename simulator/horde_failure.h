// What a horde does with the seed that failed: writes its input as a script, shrinks that
// script to a short one that still fails the same way, and says where both are. Under a
// sanitizer, whose report ends the process at once, the input of the seed under way is written
// as the process dies.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "machine/machine.h"
#include "simulator/horde.h"
#include "simulator/run.h"

namespace simulator {

// "1 event", "3 events".
std::string count(std::uint64_t n, const std::string& one, const std::string& many);

struct FailedSeed {
  std::uint64_t seed = 0;
  const RunOutcome& outcome;
  machine::Machine& machine;  // for the replays of the shrinking
  const RunSetup& setup;
  const std::string& replay;             // what a replay is given besides --script
  const std::function<bool()>& restore;  // puts the files back before a replay; false if it cannot
  const std::string& restoreProblem;     // why they could not be put back
};

// Writes the failed seed's scripts, shrunk, and says so on out; the horde's exit status.
int reportFailure(const FailedSeed& failed, std::ostream& out);

// Writes the script of the seed under way when a sanitizer's report ends the process (in a
// sanitized build; elsewhere it does nothing).
class DyingSeed {
 public:
  DyingSeed(const std::string& appName, const std::string& replay);
  ~DyingSeed();
  DyingSeed(const DyingSeed&) = delete;
  DyingSeed& operator=(const DyingSeed&) = delete;

  void seed(std::uint64_t seed);  // the seed under way
  // What runOnce is given, to know the inputs as they grow.
  LiveInputs live();

 private:
  [[maybe_unused]] const std::string& appName_;
  [[maybe_unused]] const std::string& replay_;
};

}  // namespace simulator

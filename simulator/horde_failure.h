// What a horde does with the seed that failed: writes its input as a script, shrinks that
// script to a short one that still fails the same way (each replay in a process of its own, as
// the seeds run), and says where both are.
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
  Run& run;              // the loaded program the replays of the shrinking play
  SeedProcesses& seeds;  // where they are played
  const RunSetup& setup;
  const std::string& replay;  // what a replay is given besides --script
};

// The scripts written of a failed seed.
struct FailureScripts {
  std::string script;  // its input; empty when it could not be written
  std::string shrunk;  // shrunk; empty when it could not be, or could not be written
  std::size_t shrunkEvents = 0;
};

// Writes the failed seed's scripts, shrunk, and says so on out; the horde's exit status.
int reportFailure(const FailedSeed& failed, std::ostream& out, FailureScripts& scripts);

}  // namespace simulator

// The horde: gremlin runs of many seeds in one process, the machine booted afresh for each,
// until one fails. A seed fails when the machine faults, when the program shows the error
// notice (titled "Warning"), when it misuses memory under --strict (a machine fault then), when
// it ends with a status other than 0, or when the simulator stops the run. The inputs that led
// there are written as a script that --script replays, and that script is shrunk by delta
// debugging (whole gestures at a time: a tap, a drag, a press, a key) to a short one that still
// fails the same way. At the end a summary: the seeds run, the events given, the forms visited,
// the services called, the failure.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/device.h"
#include "device/gremlins.h"
#include "machine/machine.h"
#include "scribant/environment.h"
#include "simulator/run.h"

namespace simulator {

inline constexpr int kHordeFailed = 1;  // the exit status of a horde that found a failure

struct HordePlan {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t events = device::GremlinPlan::kDefaultEvents;  // a seed
};

// "FIRST..LAST" or "FIRST..LAST:EVENTS"; the plan, or the reason it is refused in *problem.
std::optional<HordePlan> parseHordePlan(const std::string& text, std::string* problem);

// One run of the program on a machine booted afresh.
struct RunOutcome {
  std::string failure;                // one line; empty when the run went well
  std::vector<device::Input> inputs;  // the inputs given before it ended or failed
  // The number of inputs after each whole gesture (gremlin runs only).
  std::vector<std::size_t> gestureEnds;
  std::vector<std::string> forms;  // the symbols of the forms input was taken on, first seen first
  std::vector<std::uint32_t> calls;  // by gate::kServiceTable's order
};

// Makes the device of a run once the environment is resident.
using DeviceMaker = std::function<std::unique_ptr<device::Device>(scribant::Environment&)>;

class SeedProcesses;

// Plays the loaded program of run once, in a child process of the horde, with the device the
// maker gives, and watches it: its inputs go to the horde through channel as they are given.
RunOutcome playSeed(Run& run, const DeviceMaker& maker, SeedProcesses& channel);

// The inputs as a script (the Recorder's form), with header as its first comment.
std::string scriptOf(const std::vector<device::Input>& inputs, const std::string& header);

// Delta debugging over whole units (each a run of inputs, in order): a shorter list of units
// whose inputs still make fails() true. fails is called at most budget times.
struct Shrunk {
  std::vector<std::pair<std::size_t, std::size_t>> units;  // [begin, end) into the inputs
  std::size_t tries = 0;
  bool budgetSpent = false;
};
Shrunk shrink(
    std::vector<std::pair<std::size_t, std::size_t>> units,
    const std::function<bool(const std::vector<std::pair<std::size_t, std::size_t>>&)>& fails,
    std::size_t budget);

// Runs the horde; writes the summary to out; the exit status (0, or kHordeFailed; 128 and the
// signal's number when SIGINT or SIGTERM interrupted it). replay is what a replay of its scripts
// must be given besides --script (replayArguments).
// How the summary is written: lines for a person, or one JSON object (with those lines in its
// "text") for a tool that merges many hordes' summaries.
enum class SummaryFormat : std::uint8_t { Text, Json };
int runHorde(const HordePlan& plan, const RunSetup& setup, const std::string& replay,
             std::ostream& out, SummaryFormat format = SummaryFormat::Text);

}  // namespace simulator

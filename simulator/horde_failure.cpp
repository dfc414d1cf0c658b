#include "simulator/horde_failure.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <ostream>

#include "device/script.h"
#include "device/script_player.h"
#include "simulator/seed_process.h"

namespace simulator {

namespace {

// Replays the shrinking may take for one failure.
constexpr std::size_t kShrinkBudget = 3000;

using Units = std::vector<std::pair<std::size_t, std::size_t>>;

// Writes the text to the file; the reason it could not, or empty.
std::string writeFile(const std::string& path, const std::string& text) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.flush();
  if (out) {
    return {};
  }
  return errno == 0 ? "cannot be written"
                    : std::string("cannot be written: ") + std::strerror(errno);
}

std::vector<device::Input> inputsOf(const std::vector<device::Input>& all, const Units& units) {
  std::vector<device::Input> inputs;
  for (const auto& [begin, end] : units) {
    inputs.insert(inputs.end(), all.begin() + static_cast<std::ptrdiff_t>(begin),
                  all.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return inputs;
}

// Whole pen gestures, and what was given of the last one when the failure came; keys (a typed
// text too) one by one.
Units unitsOf(const RunOutcome& failed) {
  Units units;
  std::size_t begin = 0;
  std::vector<std::size_t> ends = failed.gestureEnds;
  if (ends.empty() || ends.back() < failed.inputs.size()) {
    ends.push_back(failed.inputs.size());
  }
  for (const std::size_t end : ends) {
    if (end == begin) {
      continue;
    }
    if (failed.inputs[begin].kind == device::Input::Kind::Key) {
      for (std::size_t i = begin; i < end; ++i) {
        units.emplace_back(i, i + 1);
      }
    } else {
      units.emplace_back(begin, end);
    }
    begin = end;
  }
  return units;
}

// The shortest input found that fails as the seed did, and what finding it took.
struct Least {
  bool replays = false;  // the seed's own script replays to the same failure
  Shrunk shrunk;
  std::vector<device::Input> inputs;
  std::size_t replaysDone = 0;
};

Least shrinkFailure(const FailedSeed& f, const std::string& stem) {
  const auto failsWith = [&](const std::vector<device::Input>& inputs) {
    device::Script script;
    try {
      script = device::scriptFromText(scriptOf(inputs, "shrinking"), stem);
    } catch (const device::ScriptError&) {
      return false;  // not a script the player takes: not a candidate
    }
    bool same = false;
    f.seeds.runEach(
        0, 0,
        [&](std::uint64_t, bool, SeedProcesses& channel) {
          // The replays say nothing of the program's misuse: the run that failed has said it.
          f.run.machine().misuse().setOutput([](const std::string&) {});
          return playSeed(
              f.run,
              [&script](scribant::Environment& env) {
                return std::make_unique<device::ScriptPlayer>(
                    std::move(script), [&env] { return env.displayImage(); });
              },
              channel);
        },
        [&](std::uint64_t, SeedRun replay) {
          same = replay.outcome.failure == f.outcome.failure;
          return false;
        });
    return same && f.seeds.interrupted() == 0;
  };
  const auto fails = [&](const Units& candidate) {
    return failsWith(inputsOf(f.outcome.inputs, candidate));
  };
  Least least;
  const Units units = unitsOf(f.outcome);
  least.replays = fails(units);
  least.shrunk = least.replays ? shrink(units, fails, kShrinkBudget) : Shrunk{};
  least.inputs = inputsOf(f.outcome.inputs, least.shrunk.units);
  least.replaysDone = least.shrunk.tries + 1;
  // Without its pauses, if it fails so too: each input 1 ms after the one before, as the lines
  // of a script without wait lines are.
  std::vector<device::Input> compact = least.inputs;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    compact[i].time = static_cast<std::uint32_t>(i);
  }
  if (least.replays && compact != least.inputs) {
    ++least.replaysDone;
    if (failsWith(compact)) {
      least.inputs = std::move(compact);
    }
  }
  return least;
}

}  // namespace

std::string count(std::uint64_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int reportFailure(const FailedSeed& f, std::ostream& out, FailureScripts& scripts) {
  const std::string& app = f.setup.appName;
  const RunOutcome& failed = f.outcome;
  const std::string stem = app + "-gremlins-" + std::to_string(f.seed);
  out << "failures: seed " << f.seed << ", after " << count(failed.inputs.size(), "event", "events")
      << ": " << failed.failure << "\n";
  const std::string fullName = stem + ".script";
  const std::string full =
      scriptOf(failed.inputs, "Seed " + std::to_string(f.seed) + " of the gremlins on " + app +
                                  ": the input up to " + failed.failure + ". Replay: " + app +
                                  " --script " + fullName + f.replay);
  // The scripts are written once the shrinking is done.
  const auto write = [&](const std::string& name, const std::string& text, const std::string& what,
                         const std::string& said) {
    if (const std::string problem = writeFile(name, text); !problem.empty()) {
      out << "  " << what << ": " << name << " " << problem << "\n" << std::flush;
      return false;
    }
    out << "  " << what << ": " << name << " (" << said << ")\n" << std::flush;
    return true;
  };
  const Least least = shrinkFailure(f, stem);
  if (!f.seeds.restoreProblem().empty()) {
    out << "the files the program wrote could not be put back: " << f.seeds.restoreProblem() << "\n"
        << std::flush;
    return kSimulatorFailure;
  }
  if (!write(fullName, full, "its input", count(failed.inputs.size(), "event", "events"))) {
    return kHordeFailed;
  }
  scripts.script = fullName;
  if (!least.replays) {
    out << "  the script does not replay to the same failure; it is not shrunk\n" << std::flush;
    return kHordeFailed;
  }
  const std::string leastName = stem + ".min.script";
  const std::string text =
      scriptOf(least.inputs, "Seed " + std::to_string(f.seed) + " of the gremlins on " + app +
                                 ", shrunk: " + failed.failure + ". Replay: " + app + " --script " +
                                 leastName + f.replay);
  if (write(
          leastName, text, "shrunk to",
          count(least.inputs.size(), "event", "events") + ", " +
              count(least.shrunk.units.size(), "gesture or key", "gestures and keys") + ", after " +
              count(least.replaysDone, "replay", "replays") +
              (least.shrunk.budgetSpent ? "; the replays allowed were spent, it may shrink further"
                                        : ""))) {
    scripts.shrunk = leastName;
    scripts.shrunkEvents = least.inputs.size();
  }
  return kHordeFailed;
}

}  // namespace simulator

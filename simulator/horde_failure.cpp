#include "simulator/horde_failure.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <ostream>

#include "device/script.h"
#include "device/script_player.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#endif
#endif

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
  // The replays say nothing of the program's misuse: the run that failed has said it.
  RunSetup quiet = f.setup;
  quiet.misuse = [](const std::string&) {};
  const auto failsWith = [&](const std::vector<device::Input>& inputs) {
    device::Script script;
    try {
      script = device::scriptFromText(scriptOf(inputs, "shrinking"), stem);
    } catch (const device::ScriptError&) {
      return false;  // not a script the player takes: not a candidate
    }
    if (!f.restore()) {
      return false;
    }
    const RunOutcome replay = runOnce(f.machine, quiet, [&script](scribant::Environment& env) {
      return std::make_unique<device::ScriptPlayer>(std::move(script),
                                                    [&env] { return env.displayImage(); });
    });
    return replay.failure == f.outcome.failure;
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

#if defined(__SANITIZE_ADDRESS__)
#define LATCHET_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LATCHET_SANITIZED 1
#endif
#endif

#ifdef LATCHET_SANITIZED
// The seed under way when a sanitizer reports: the report ends the process, and its death
// callback reaches nothing but this. The one global of the horde.
struct Dying {
  const std::vector<device::Input>* inputs = nullptr;
  std::string name;
  std::string header;
};
Dying* dying = nullptr;

extern "C" void writeDyingSeed() {
  if (dying == nullptr || dying->inputs == nullptr) {
    return;
  }
  const std::string problem = writeFile(dying->name, scriptOf(*dying->inputs, dying->header));
  std::cerr << "the input up to the report: " << dying->name << (problem.empty() ? "" : " ")
            << problem << "\n"
            << std::flush;
}
#endif

}  // namespace

std::string count(std::uint64_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int reportFailure(const FailedSeed& f, std::ostream& out) {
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
  if (!f.restore()) {
    out << "the files the program wrote could not be put back: " << f.restoreProblem << "\n"
        << std::flush;
    return kSimulatorFailure;
  }
  if (!write(fullName, full, "its input", count(failed.inputs.size(), "event", "events"))) {
    return kHordeFailed;
  }
  if (!least.replays) {
    out << "  the script does not replay to the same failure; it is not shrunk\n" << std::flush;
    return kHordeFailed;
  }
  const std::string leastName = stem + ".min.script";
  const std::string text =
      scriptOf(least.inputs, "Seed " + std::to_string(f.seed) + " of the gremlins on " + app +
                                 ", shrunk: " + failed.failure + ". Replay: " + app + " --script " +
                                 leastName + f.replay);
  write(leastName, text, "shrunk to",
        count(least.inputs.size(), "event", "events") + ", " +
            count(least.shrunk.units.size(), "gesture or key", "gestures and keys") + ", after " +
            count(least.replaysDone, "replay", "replays") +
            (least.shrunk.budgetSpent ? "; the replays allowed were spent, it may shrink further"
                                      : ""));
  return kHordeFailed;
}

#ifdef LATCHET_SANITIZED
DyingSeed::DyingSeed(const std::string& appName, const std::string& replay)
    : appName_(appName), replay_(replay) {
  static Dying state;
  state = Dying{};
  dying = &state;
  __sanitizer_set_death_callback(&writeDyingSeed);
}

DyingSeed::~DyingSeed() {
  dying = nullptr;
}

void DyingSeed::seed(std::uint64_t seed) {
  dying->name = appName_ + "-gremlins-" + std::to_string(seed) + ".script";
  dying->header = "Seed " + std::to_string(seed) + " of the gremlins on " + appName_ +
                  ": the input up to a sanitizer's report. Replay: " + appName_ + " --script " +
                  dying->name + replay_;
}

LiveInputs DyingSeed::live() {
  return [](const std::vector<device::Input>* inputs) {
    if (dying != nullptr) {
      dying->inputs = inputs;
    }
  };
}
#else
DyingSeed::DyingSeed(const std::string& appName, const std::string& replay)
    : appName_(appName), replay_(replay) {}
DyingSeed::~DyingSeed() = default;
void DyingSeed::seed(std::uint64_t) {}
LiveInputs DyingSeed::live() {
  return nullptr;
}
#endif

}  // namespace simulator

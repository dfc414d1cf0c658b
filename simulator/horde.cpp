#include "simulator/horde.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <ostream>
#include <sstream>

#include "device/recorder.h"
#include "device/script.h"
#include "device/script_player.h"
#include "gate/protocol.h"
#include "simulator/file_keeper.h"
#include "simulator/gremlin_view.h"
#include "simulator/run.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#endif
#endif

namespace simulator {

namespace {

// The title of the notice in which the application shows an error it judged.
constexpr const char* kErrorNoticeTitle = "Warning";
// Replays the shrinking may take for one failure.
constexpr std::size_t kShrinkBudget = 3000;

using Units = std::vector<std::pair<std::size_t, std::size_t>>;

// Stands between the environment and the device of a run: notes the inputs and the forms they
// were taken on, and ends the input once the program shows the error notice.
class Watch final : public device::Device {
 public:
  Watch(scribant::Environment& env, device::Device& inner, RunOutcome& out)
      : env_(env),
        inner_(inner),
        gremlins_(dynamic_cast<device::GremlinDevice*>(&inner)),
        out_(out) {}

  void displayChanged(device::DisplayChanges& c) override { inner_.displayChanged(c); }
  std::optional<device::Input> next() override {
    if (stopped_) {
      return std::nullopt;
    }
    if (const auto& notice = env_.notice(); notice && notice->title == kErrorNoticeTitle) {
      // A notice left waiting when the input ended fails for want of an answer; the error
      // notice that reports it is the end of the input, not a fault of the program.
      if (!endedInNotice_) {
        out_.failure = "an error notice: \"" + notice->message + "\"";
      }
      stopped_ = true;
      return std::nullopt;
    }
    if (const FORMID id = activeForm(env_); id != 0 && id != lastForm_) {
      lastForm_ = id;
      const scribant::LoadedForm* form = env_.form(id);
      const std::string symbol =
          form == nullptr || form->symbol.empty() ? "form " + std::to_string(id) : form->symbol;
      if (std::find(out_.forms.begin(), out_.forms.end(), symbol) == out_.forms.end()) {
        out_.forms.push_back(symbol);
      }
    }
    std::optional<device::Input> input = inner_.next();
    if (!input && env_.notice()) {
      endedInNotice_ = true;
    }
    if (input) {
      out_.inputs.push_back(*input);
      if (gremlins_ != nullptr && gremlins_->betweenGestures()) {
        out_.gestureEnds.push_back(out_.inputs.size());
      }
    }
    return input;
  }
  std::uint32_t now() const override { return inner_.now(); }
  bool ended() const override { return stopped_ || inner_.ended(); }

 private:
  scribant::Environment& env_;
  device::Device& inner_;
  device::GremlinDevice* gremlins_;
  RunOutcome& out_;
  FORMID lastForm_ = 0;
  bool stopped_ = false;
  bool endedInNotice_ = false;  // the input ended while a notice waited for its answer
};

// Gives a list of inputs as they stand, times included.
class Replay final : public device::Device {
 public:
  explicit Replay(const std::vector<device::Input>& inputs) : inputs_(inputs) {}
  std::optional<device::Input> next() override {
    if (at_ >= inputs_.size()) {
      return std::nullopt;
    }
    return inputs_[at_++];
  }
  std::uint32_t now() const override { return at_ == 0 ? 0 : inputs_[at_ - 1].time + 1; }

 private:
  const std::vector<device::Input>& inputs_;
  std::size_t at_ = 0;
};

std::vector<device::Input> inputsOf(const std::vector<device::Input>& all, const Units& units) {
  std::vector<device::Input> inputs;
  for (const auto& [begin, end] : units) {
    inputs.insert(inputs.end(), all.begin() + static_cast<std::ptrdiff_t>(begin),
                  all.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return inputs;
}

// The host process's resident memory, in bytes (0 where it cannot be read).
std::uint64_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  if (!(statm >> size >> resident)) {
    return 0;
  }
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

std::string mebibytes(std::uint64_t bytes) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(1);
  s << static_cast<double>(bytes) / (1024.0 * 1024.0) << " MiB";
  return s.str();
}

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

std::string count(std::uint64_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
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

std::optional<HordePlan> parseHordePlan(const std::string& text, std::string* problem) {
  HordePlan plan;
  const std::size_t dots = text.find("..");
  const std::size_t colon = text.find(':');
  const std::string range = text.substr(0, colon);
  if (dots == std::string::npos || dots > range.size() ||
      !device::parseDecimal(range.substr(0, dots), plan.first) ||
      !device::parseDecimal(range.substr(dots + 2), plan.last)) {
    *problem = "give the seeds as FIRST..LAST, whole numbers, as in --horde 1..1000";
    return std::nullopt;
  }
  if (plan.last < plan.first) {
    *problem = "the last seed comes before the first";
    return std::nullopt;
  }
  if (colon != std::string::npos) {
    if (!device::parseDecimal(text.substr(colon + 1), plan.events) || plan.events < 1 ||
        plan.events > device::GremlinPlan::kMaxEvents) {
      *problem = "the number of events a seed must be a whole number from 1 to " +
                 std::to_string(device::GremlinPlan::kMaxEvents);
      return std::nullopt;
    }
  }
  return plan;
}

RunOutcome runOnce(machine::Machine& m, const RunSetup& setup, const DeviceMaker& maker) {
  RunOutcome out;
  struct Live {
    const RunSetup& setup;
    ~Live() {
      if (setup.live) {
        setup.live(nullptr);
      }
    }
  } live{setup};
  if (setup.live) {
    setup.live(&out.inputs);
  }
  m.boot();
  m.console().clear();
  m.misuse().setStrict(setup.strict);
  m.misuse().setOutput(setup.misuse ? setup.misuse
                                    : [](const std::string& line) { std::cerr << line << "\n"; });
  for (const auto& [letter, directory] : setup.drives) {
    m.dos().drives().map(letter, directory);
  }
  m.dos().setBeforeWrite(setup.beforeWrite);
  scribant::FaultPlan faults;
  for (const std::string& spec : setup.faults) {
    faults.add(spec);  // checked before the horde began
  }
  {
    scribant::Environment env(m);
    env.faults() = faults;
    env.trace().setKeep(false);
    const std::unique_ptr<device::Device> device = maker(env);
    Watch watch(env, *device, out);
    env.attach(&watch);
    m.loadProgram({setup.path});
    try {
      const machine::RunResult result = m.runProgram(setup.entry);
      if (out.failure.empty() && result.exited && result.status != 0) {
        out.failure = "the program ended with status " + std::to_string(result.status);
      }
    } catch (const machine::MachineFault& e) {
      if (out.failure.empty()) {
        out.failure = std::string("the machine stopped: ") + e.what();
      }
    } catch (const std::exception& e) {
      if (out.failure.empty()) {
        out.failure = std::string("the run stopped: ") + e.what();
      }
    }
    env.attach(nullptr);
    for (const gate::ServiceSignature& s : gate::kServiceTable) {
      out.calls.push_back(env.callsOf(s.number));
    }
  }
  return out;
}

std::string scriptOf(const std::vector<device::Input>& inputs, const std::string& header) {
  std::ostringstream text;
  Replay replay(inputs);
  device::Recorder recorder(replay, text, header);
  while (recorder.next()) {
  }
  return text.str();
}

Shrunk shrink(Units units, const std::function<bool(const Units&)>& fails, std::size_t budget) {
  Shrunk result;
  const auto tryUnits = [&](const Units& candidate) {
    if (result.tries >= budget) {
      result.budgetSpent = true;
      return false;
    }
    ++result.tries;
    return fails(candidate);
  };
  std::size_t n = 2;
  while (units.size() >= 2 && !result.budgetSpent) {
    const std::size_t chunk = (units.size() + n - 1) / n;
    bool reduced = false;
    // A chunk alone, then everything but a chunk.
    for (int pass = 0; pass < 2 && !reduced; ++pass) {
      for (std::size_t start = 0; start < units.size() && !reduced; start += chunk) {
        const std::size_t end = std::min(units.size(), start + chunk);
        Units candidate;
        if (pass == 0) {
          candidate.assign(units.begin() + static_cast<std::ptrdiff_t>(start),
                           units.begin() + static_cast<std::ptrdiff_t>(end));
        } else {
          candidate.assign(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(start));
          candidate.insert(candidate.end(), units.begin() + static_cast<std::ptrdiff_t>(end),
                           units.end());
        }
        if (candidate.size() == units.size() || candidate.empty()) {
          continue;
        }
        if (tryUnits(candidate)) {
          units = std::move(candidate);
          n = pass == 0 ? 2 : std::max<std::size_t>(n - 1, 2);
          reduced = true;
        }
      }
    }
    if (!reduced) {
      if (n >= units.size()) {
        break;
      }
      n = std::min(units.size(), n * 2);
    }
  }
  // No input at all may fail too (the failure lies in start-up).
  if (units.size() == 1 && tryUnits({})) {
    units.clear();
  }
  result.units = std::move(units);
  return result;
}

int runHorde(const HordePlan& plan, const RunSetup& setup, std::ostream& out) {
  machine::Machine m(machine::Console::Mode::Capture);
  std::uint64_t seeds = 0;
  std::uint64_t events = 0;
  std::vector<std::string> forms;
  std::vector<std::uint64_t> calls(gate::kServiceCount, 0);
  std::uint64_t memoryAfterFirst = 0;
  std::optional<std::uint64_t> failedSeed;
  RunOutcome failed;
  // Every seed, and every replay of the shrinking, starts from the files as they were.
  FileKeeper files;
  RunSetup kept = setup;
  kept.beforeWrite = [&files](const std::string& path) { files.beforeWrite(path); };
  std::string restoreFailed;
  const auto restore = [&] {
    if (restoreFailed.empty()) {
      try {
        files.restore();
      } catch (const std::exception& e) {
        restoreFailed = e.what();
      }
    }
    return restoreFailed.empty();
  };
#ifdef LATCHET_SANITIZED
  // A sanitizer's report ends the process: the input of the seed under way is written first.
  Dying dyingSeed;
  dying = &dyingSeed;
  struct Forget {
    ~Forget() { dying = nullptr; }
  } forget;
  kept.live = [&dyingSeed](const std::vector<device::Input>* inputs) { dyingSeed.inputs = inputs; };
  __sanitizer_set_death_callback(&writeDyingSeed);
#endif
  // A person watching a long horde at a terminal sees where it is, once a second.
  const bool progress = ::isatty(STDERR_FILENO) != 0;
  const auto start = std::chrono::steady_clock::now();
  auto shown = start;
  for (std::uint64_t seed = plan.first; restore(); ++seed) {
    if (progress && (seed - plan.first) % 64 == 0 &&
        std::chrono::steady_clock::now() - shown >= std::chrono::seconds(1)) {
      shown = std::chrono::steady_clock::now();
      std::cerr << "\r" << setup.appName << ": seed " << seed << " of " << plan.first << ".."
                << plan.last << ", " << events << " events so far" << std::flush;
    }
    const device::GremlinPlan gremlins{seed, plan.events};
#ifdef LATCHET_SANITIZED
    dyingSeed.name = setup.appName + "-gremlins-" + std::to_string(seed) + ".script";
    dyingSeed.header = "Seed " + std::to_string(seed) + " of the gremlins on " + setup.appName +
                       ": the input up to a sanitizer's report. Replay: " + setup.appName +
                       " --script " + dyingSeed.name + setup.replayOptions;
#endif
    RunOutcome outcome = runOnce(m, kept, [&gremlins](scribant::Environment& env) {
      return std::make_unique<device::GremlinDevice>(gremlins, [&env] { return gremlinView(env); });
    });
    ++seeds;
    events += outcome.inputs.size();
    for (const std::string& f : outcome.forms) {
      if (std::find(forms.begin(), forms.end(), f) == forms.end()) {
        forms.push_back(f);
      }
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
      calls[i] += outcome.calls[i];
    }
    if (seeds == 1) {
      memoryAfterFirst = residentBytes();
    }
    if (!outcome.failure.empty()) {
      failedSeed = seed;
      failed = std::move(outcome);
      break;
    }
    if (seed == plan.last) {
      break;
    }
  }

  restore();  // the files are left as they were found
  if (progress && std::chrono::steady_clock::now() - start >= std::chrono::seconds(1)) {
    std::cerr << "\r\033[K" << std::flush;  // the progress line goes
  }
  const std::string& app = setup.appName;
  out << app << ": the horde of seeds " << plan.first << ".." << plan.last << ", "
      << count(plan.events, "event", "events") << " a seed\n";
  out << "seeds: " << seeds << " run";
  if (seeds > 1 || !failedSeed) {
    out << " (" << plan.first << ".." << plan.first + seeds - 1 << ")";
  }
  out << ", " << (failedSeed ? 1 : 0) << " failed\n";
  out << "events: " << events << "\n";
  out << "forms visited: " << forms.size();
  for (std::size_t i = 0; i < forms.size(); ++i) {
    out << (i == 0 ? ": " : ", ") << forms[i];
  }
  out << "\n";
  std::vector<std::size_t> called;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] != 0) {
      called.push_back(i);
    }
  }
  std::stable_sort(called.begin(), called.end(),
                   [&calls](std::size_t a, std::size_t b) { return calls[a] > calls[b]; });
  out << "services called: " << called.size() << " of " << gate::kServiceCount;
  for (std::size_t i = 0; i < called.size(); ++i) {
    out << (i == 0 ? ": " : ", ") << gate::kServiceTable[called[i]].name << " " << calls[called[i]];
  }
  out << "\n";
  out << "host memory: " << mebibytes(memoryAfterFirst) << " after the first seed, "
      << mebibytes(residentBytes()) << " at the end\n";
  out << "files written: " << files.written();
  if (files.written() != 0) {
    out << ", put back as they were before every seed";
  }
  for (const std::string& path : files.unkept()) {
    out << "; not kept, so not put back: " << path;
  }
  out << "\n";
  if (!restoreFailed.empty()) {
    out << "the files the program wrote could not be put back: " << restoreFailed << "\n"
        << std::flush;
    return kSimulatorFailure;
  }
  if (!failedSeed) {
    out << "failures: none\n" << std::flush;
    return 0;
  }

  const std::string stem = app + "-gremlins-" + std::to_string(*failedSeed);
  const std::string& options = setup.replayOptions;
  out << "failures: seed " << *failedSeed << ", after "
      << count(failed.inputs.size(), "event", "events") << ": " << failed.failure << "\n";
  const std::string fullName = stem + ".script";
  const std::string full =
      scriptOf(failed.inputs, "Seed " + std::to_string(*failedSeed) + " of the gremlins on " + app +
                                  ": the input up to " + failed.failure + ". Replay: " + app +
                                  " --script " + fullName + options);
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
  const std::string fullSaid = count(failed.inputs.size(), "event", "events");

  // Whole pen gestures, and what was given of the last one when the failure came; keys (a
  // typed text too) one by one.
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
  // The replays say nothing of the program's misuse: the run that failed has said it.
  RunSetup quiet = kept;
  quiet.misuse = [](const std::string&) {};
  quiet.live = nullptr;
  const auto failsWith = [&](const std::vector<device::Input>& inputs) {
    const std::string text = scriptOf(inputs, "shrinking");
    device::Script script;
    try {
      script = device::scriptFromText(text, stem);
    } catch (const device::ScriptError&) {
      return false;  // not a script the player takes: not a candidate
    }
    if (!restore()) {
      return false;
    }
    const RunOutcome replay = runOnce(m, quiet, [&script](scribant::Environment& env) {
      return std::make_unique<device::ScriptPlayer>(std::move(script),
                                                    [&env] { return env.displayImage(); });
    });
    return replay.failure == failed.failure;
  };
  const auto fails = [&](const Units& candidate) {
    return failsWith(inputsOf(failed.inputs, candidate));
  };
  const bool replays = fails(units);
  const Shrunk shrunk = replays ? shrink(units, fails, kShrinkBudget) : Shrunk{};
  // Without its pauses, if it fails so too: each input 1 ms after the one before, as the lines
  // of a script without wait lines are.
  std::vector<device::Input> least = inputsOf(failed.inputs, shrunk.units);
  std::vector<device::Input> compact = least;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    compact[i].time = static_cast<std::uint32_t>(i);
  }
  std::size_t replaysDone = shrunk.tries + 1;
  if (replays && compact != least) {
    ++replaysDone;
    if (failsWith(compact)) {
      least = std::move(compact);
    }
  }
  restore();
  if (!restoreFailed.empty()) {
    out << "the files the program wrote could not be put back: " << restoreFailed << "\n"
        << std::flush;
    return kSimulatorFailure;
  }
  if (!write(fullName, full, "its input", fullSaid)) {
    return kHordeFailed;
  }
  if (!replays) {
    out << "  the script does not replay to the same failure; it is not shrunk\n" << std::flush;
    return kHordeFailed;
  }
  const std::string leastName = stem + ".min.script";
  const std::string text =
      scriptOf(least, "Seed " + std::to_string(*failedSeed) + " of the gremlins on " + app +
                          ", shrunk: " + failed.failure + ". Replay: " + app + " --script " +
                          leastName + options);
  write(leastName, text, "shrunk to",
        count(least.size(), "event", "events") + ", " +
            count(shrunk.units.size(), "gesture or key", "gestures and keys") + ", after " +
            count(replaysDone, "replay", "replays") +
            (shrunk.budgetSpent ? "; the replays allowed were spent, it may shrink further" : ""));
  return kHordeFailed;
}

}  // namespace simulator

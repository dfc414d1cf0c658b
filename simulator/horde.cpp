/*
 * Plays gremlin seeds one after another on a program loaded once, adds up what they came to and
 * stops at the first failure. runHorde gives SeedProcesses two callbacks: one plays a seed through
 * playSeed, the other adds its outcome to the Tally and says by its result whether to go on.
 * During a run, Watch sits between the environment and the device, noting inputs, gestures and
 * forms. The summary comes after the last seed, then the failure report with its shrinking, and
 * last the JSON object, which needs the results of both.
 */
#include "simulator/horde.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>

#include "device/input_list.h"
#include "device/recorder.h"
#include "gate/protocol.h"
#include "simulator/file_keeper.h"
#include "simulator/gremlin_view.h"
#include "simulator/horde_failure.h"
#include "simulator/seed_process.h"

namespace simulator {

namespace {

// The title of the notice in which the application shows an error it judged.
constexpr const char* kErrorNoticeTitle = "Warning";

// Stands between the environment and the device of a run: notes the inputs and the forms they
// were taken on, and ends the input once the program shows the error notice.
class Watch final : public device::Device {
 public:
  Watch(scribant::Environment& env, device::Device& inner, RunOutcome& out, SeedProcesses& channel)
      : env_(env),
        inner_(inner),
        gremlins_(dynamic_cast<device::GremlinDevice*>(&inner)),
        out_(out),
        channel_(channel) {}

  void displayChanged(device::DisplayChanges& c) override { inner_.displayChanged(c); }
  // The notice is looked at before the inner device is asked, so the input that brought up an
  // error notice is the last one recorded. Once stopped, the watch gives no more input, whatever
  // the inner device still has.
  std::optional<device::Input> next() override {
    if (stopped_) {
      return std::nullopt;
    }
    if (const auto& notice = env_.notice(); notice && notice->title == kErrorNoticeTitle) {
      // A notice left waiting when the input ended fails for want of an answer; the error
      // notice that reports it is the end of the input, not a fault of the program.
      if (!endedInNotice_) {
        // The message is part of the failure's text, and the shrinking compares that text whole,
        // so error notices with different messages count as different failures.
        out_.failure = "an error notice: \"" + notice->message + "\"";
      }
      stopped_ = true;
      return std::nullopt;
    }
    // Noted before the input is fetched, so this is the form the input is taken on and not one it
    // may open.
    noteForm();
    std::optional<device::Input> input = inner_.next();
    if (!input && env_.notice()) {
      endedInNotice_ = true;
    }
    if (input) {
      // Recorded and sent on before the program receives it, so an input that brings the process
      // down has already been passed to the channel.
      out_.inputs.push_back(*input);
      channel_.input(*input);
      if (gremlins_ != nullptr && gremlins_->betweenGestures()) {
        // A count of inputs, which is also the exclusive end of the gesture: gestures of 3 and 2
        // inputs give 3 and 5, read later as [0, 3) and [3, 5).
        out_.gestureEnds.push_back(out_.inputs.size());
        channel_.gestureEnd(out_.inputs.size());
      }
    }
    return input;
  }
  std::uint32_t now() const override { return inner_.now(); }
  bool ended() const override { return stopped_ || inner_.ended(); }

 private:
  void noteForm() {
    const FORMID id = activeForm(env_);
    // With no active form, lastForm_ keeps its value, so coming back to the same form needs no new
    // search.
    if (id == 0 || id == lastForm_) {
      return;
    }
    lastForm_ = id;
    const scribant::LoadedForm* form = env_.form(id);
    const std::string symbol =
        form == nullptr || form->symbol.empty() ? "form " + std::to_string(id) : form->symbol;
    if (std::find(out_.forms.begin(), out_.forms.end(), symbol) == out_.forms.end()) {
      out_.forms.push_back(symbol);
    }
  }

  scribant::Environment& env_;
  device::Device& inner_;
  // Null when the inner device is not a GremlinDevice, such as the script player of the shrinking;
  // no gesture ends are noted then.
  device::GremlinDevice* gremlins_;
  RunOutcome& out_;
  SeedProcesses& channel_;
  FORMID lastForm_ = 0;
  bool stopped_ = false;
  bool endedInNotice_ = false;  // the input ended while a notice waited for its answer
};

// One decimal in fixed notation: 1572864 bytes give "1.5 MiB".
std::string mebibytes(std::uint64_t bytes) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(1);
  s << static_cast<double>(bytes) / (1024.0 * 1024.0) << " MiB";
  return s.str();
}

// What the seeds run so far came to.
struct Tally {
  std::uint64_t seeds = 0;
  std::uint64_t events = 0;
  std::vector<std::string> forms;
  std::vector<std::uint64_t> calls = std::vector<std::uint64_t>(gate::kServiceCount, 0);
  std::uint64_t memoryAfterFirst = 0;  // the most the first seed's process held
  std::uint64_t memoryAtEnd = 0;       // the most the last seed's process held
  // While this is empty, failed holds nothing of use. The horde stops once it is set, so both
  // describe the same seed.
  std::optional<std::uint64_t> failedSeed;
  RunOutcome failed;

  // The outcome is the Tally's own copy to take apart: it is moved into failed as the last step,
  // after its inputs, forms and calls have been counted. A failed seed therefore counts in the
  // totals too.
  void add(RunOutcome outcome, std::uint64_t seed, std::uint64_t resident) {
    ++seeds;
    events += outcome.inputs.size();
    for (const std::string& f : outcome.forms) {
      if (std::find(forms.begin(), forms.end(), f) == forms.end()) {
        forms.push_back(f);
      }
    }
    // An outcome's calls start out empty and may be fewer than the table's services, so the loop
    // ends at the shorter of the two.
    for (std::size_t i = 0; i < calls.size() && i < outcome.calls.size(); ++i) {
      calls[i] += outcome.calls[i];
    }
    // After a single seed both memory figures are the same.
    if (seeds == 1) {
      memoryAfterFirst = resident;
    }
    memoryAtEnd = resident;
    if (!outcome.failure.empty()) {
      failedSeed = seed;
      failed = std::move(outcome);
    }
  }
};

// A person watching a long horde at a terminal sees where it is, once a second.
class Progress {
 public:
  Progress(const HordePlan& plan, const std::string& appName)
      : plan_(plan), appName_(appName), shown_(isatty(STDERR_FILENO) != 0) {}
  void at(std::uint64_t seed, std::uint64_t events) {
    // The clock is read at every 64th seed at most, since the cheaper tests come first: with first
    // 100, that is at 164, 228 and so on. The line then appears if a second has passed since the
    // last one.
    if (!shown_ || (seed - plan_.first) % 64 != 0 ||
        std::chrono::steady_clock::now() - last_ < std::chrono::seconds(1)) {
      return;
    }
    last_ = std::chrono::steady_clock::now();
    std::cerr << "\r" << appName_ << ": seed " << seed << " of " << plan_.first << ".."
              << plan_.last << ", " << events << " events so far" << std::flush;
  }
  ~Progress() {
    // No line can have been shown in the first second, because last_ begins at start_; a shorter
    // horde therefore has nothing to erase.
    if (shown_ && std::chrono::steady_clock::now() - start_ >= std::chrono::seconds(1)) {
      std::cerr << "\r\033[K" << std::flush;  // the progress line goes
    }
  }

 private:
  // Plan and name are held by reference and must outlive this object.
  const HordePlan& plan_;
  const std::string& appName_;
  bool shown_;
  // Must stay declared before last_, which is initialised from it.
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_ = start_;
};

void summarise(std::ostream& out, const HordePlan& plan, const Tally& t, const FileKeeper& files,
               const std::string& app) {
  out << app << ": the horde of seeds " << plan.first << ".." << plan.last << ", "
      << count(plan.events, "event", "events") << " a seed\n";
  out << "seeds: " << t.seeds << " run";
  // The range is left out when no seed ran, where first + 0 - 1 would name a seed before the
  // first, and when the one seed run failed. Three seeds from 5 give 5..7.
  if (t.seeds > 1 || (t.seeds == 1 && !t.failedSeed)) {
    out << " (" << plan.first << ".." << plan.first + t.seeds - 1 << ")";
  }
  out << ", " << (t.failedSeed ? 1 : 0) << " failed\n";
  out << "events: " << t.events << "\n";
  out << "forms visited: " << t.forms.size();
  for (std::size_t i = 0; i < t.forms.size(); ++i) {
    out << (i == 0 ? ": " : ", ") << t.forms[i];
  }
  out << "\n";
  std::vector<std::size_t> called;
  for (std::size_t i = 0; i < t.calls.size(); ++i) {
    if (t.calls[i] != 0) {
      called.push_back(i);
    }
  }
  // Indices are sorted, not counts, so that the names can still be looked up; the stable sort
  // leaves services with equal counts in table order.
  std::stable_sort(called.begin(), called.end(),
                   [&t](std::size_t a, std::size_t b) { return t.calls[a] > t.calls[b]; });
  out << "services called: " << called.size() << " of " << gate::kServiceCount;
  for (std::size_t i = 0; i < called.size(); ++i) {
    out << (i == 0 ? ": " : ", ") << gate::kServiceTable[called[i]].name << " "
        << t.calls[called[i]];
  }
  out << "\n";
  out << "host memory: " << mebibytes(t.memoryAfterFirst) << " after the first seed, "
      << mebibytes(t.memoryAtEnd) << " at the end\n";
  out << "files written: " << files.written();
  if (files.written() != 0) {
    out << ", put back as they were before every seed";
  }
  for (const std::string& path : files.unkept()) {
    out << "; not kept, so not put back: " << path;
  }
  out << "\n";
}

}  // namespace

// The device is made here, after the environment exists, as its maker needs it. Device and watch
// live in this call, so play() must return before they go.
RunOutcome playSeed(Run& run, const DeviceMaker& maker, SeedProcesses& channel) {
  RunOutcome out;
  scribant::Environment& env = *run.environment();  // a horde always has its environment
  const std::unique_ptr<device::Device> device = maker(env);
  Watch watch(env, *device, out, channel);
  run.attach(&watch);
  const RunEnd end = run.play();
  // The first cause wins: a failure noted by the watch is kept, then a stop of the run, then an
  // exit status other than 0. The wording matters, as a replay must give the same text to count as
  // the same failure.
  if (out.failure.empty() && end.stopped) {
    out.failure = end.stopped->machineFault ? end.stopped->message
                                            : "the run stopped: " + end.stopped->message;
  } else if (out.failure.empty() && end.result.exited && end.result.status != 0) {
    out.failure = "the program ended with status " + std::to_string(end.result.status);
  }
  // Pushed in table order, whatever the service numbers are, so that index i means
  // kServiceTable[i] to the Tally and both summaries.
  for (const gate::ServiceSignature& s : gate::kServiceTable) {
    out.calls.push_back(env.callsOf(s.number));
  }
  return out;
}

std::string scriptOf(const std::vector<device::Input>& inputs, const std::string& header) {
  std::ostringstream text;
  device::InputList replay(inputs);
  device::Recorder recorder(replay, text, header);
  // The recorder writes the script as inputs are drawn through it, so the loop needs no body; it
  // must run to the end before the text is taken.
  while (recorder.next()) {
  }
  return text.str();
}

namespace {

// "text" as a JSON string.
std::string json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up would be negative and pass for a control
    // character; unsigned, it is copied as it stands.
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      // Room for the six characters of the escape and the closing null; a newline is written with
      // the digits 000a.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", b);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The summary as one JSON object, for a tool that merges the summaries of many hordes.
void writeJson(std::ostream& out, const HordePlan& plan, const Tally& t, const FileKeeper& files,
               const std::string& app, const FailureScripts& scripts, int interrupted, int status,
               const std::string& text) {
  out << "{\"app\": " << json(app) << ", \"first\": " << plan.first << ", \"last\": " << plan.last
      << ", \"eventsPerSeed\": " << plan.events << ", \"seeds\": " << t.seeds
      << ", \"events\": " << t.events << ", \"forms\": [";
  for (std::size_t i = 0; i < t.forms.size(); ++i) {
    out << (i == 0 ? "" : ", ") << json(t.forms[i]);
  }
  out << "], \"calls\": {";
  // Services with no calls are skipped, so the index cannot tell whether a comma is due.
  bool first = true;
  for (std::size_t i = 0; i < t.calls.size(); ++i) {
    if (t.calls[i] != 0) {
      out << (first ? "" : ", ") << json(gate::kServiceTable[i].name) << ": " << t.calls[i];
      first = false;
    }
  }
  out << "}, \"memory\": {\"afterFirstSeed\": " << t.memoryAfterFirst
      << ", \"atEnd\": " << t.memoryAtEnd << "}, \"filesWritten\": " << files.written()
      << ", \"failure\": ";
  // A script that could not be written appears as an empty string; the whole object is null when
  // no seed failed.
  if (t.failedSeed) {
    out << "{\"seed\": " << *t.failedSeed << ", \"events\": " << t.failed.inputs.size()
        << ", \"what\": " << json(t.failed.failure) << ", \"script\": " << json(scripts.script)
        << ", \"shrunk\": " << json(scripts.shrunk)
        << ", \"shrunkEvents\": " << scripts.shrunkEvents << "}";
  } else {
    out << "null";
  }
  out << ", \"interrupted\": " << (interrupted != 0 ? json(signalName(interrupted)) : "null")
      << ", \"status\": " << status << ", \"text\": " << json(text) << "}\n"
      << std::flush;
}

}  // namespace

int runHorde(const HordePlan& plan, const RunSetup& setup, const std::string& replay,
             std::ostream& out, SummaryFormat format) {
  // Every seed, and every replay of the shrinking, starts from the files as they were.
  FileKeeper files;
  // The machine booted, the environment resident and the program loaded, once: every seed's
  // process starts from here.
  machine::Machine m(machine::Console::Mode::Capture);
  SeedProcesses seeds(files, m.dos().drives(), setup.watchdog);
  // The caller's setup stays as it is: hook works on this copy, and must do so before the Run is
  // built from it.
  RunSetup kept = setup;
  seeds.hook(kept);
  Run run(m, kept);
  run.load();
  Tally tally;
  // The seed an interruption is reported against. It starts at the first, so that a signal before
  // any seed is done still names one.
  std::uint64_t underWay = plan.first;
  {
    // The inner block ends the progress display before the summary begins, so its line is erased
    // first.
    Progress progress(plan, setup.appName);
    seeds.runEach(
        plan.first, plan.last,
        [&](std::uint64_t seed, bool fresh, SeedProcesses& channel) {
          // A fresh process still has the machine as loaded above; one that has already played a
          // seed must boot again first.
          if (!fresh) {
            run.boot();
          }
          const device::GremlinPlan gremlins{seed, plan.events};
          return playSeed(
              run,
              [&gremlins](scribant::Environment& env) {
                // The view is a callback, so the device can ask for the form as it stands at that
                // moment instead of the one at the start.
                return std::make_unique<device::GremlinDevice>(gremlins,
                                                               [&env] { return gremlinView(env); });
              },
              channel);
        },
        [&](std::uint64_t seed, SeedRun done) {
          tally.add(std::move(done.outcome), seed, done.residentBytes);
          // Once seed 7 is counted, seed 8 is the one under way.
          underWay = seed + 1;
          progress.at(underWay, tally.events);
          return !tally.failedSeed;
        });
  }
  std::ostringstream text;
  // For JSON the lines are gathered here and go into the object's "text"; otherwise they go
  // straight to out.
  std::ostream& said = format == SummaryFormat::Json ? text : out;
  FailureScripts scripts;
  int status = 0;
  summarise(said, plan, tally, files, setup.appName);
  // Files that could not be put back come before any other result, and the failed seed is then not
  // replayed. An interruption is reported here if no seed failed.
  if (!seeds.restoreProblem().empty()) {
    said << "the files the program wrote could not be put back: " << seeds.restoreProblem() << "\n";
    status = kSimulatorFailure;
  } else if (const int signal = seeds.interrupted(); signal != 0 && !tally.failedSeed) {
    said << "interrupted by " << signalName(signal) << " during seed " << underWay
         << "; the files are put back\n";
    // The shell's convention for an end by signal: SIGINT, number 2, gives 130.
    status = 128 + signal;
  } else if (!tally.failedSeed) {
    said << "failures: none\n";
  } else {
    status = reportFailure(FailedSeed{*tally.failedSeed, tally.failed, run, seeds, kept, replay},
                           said, scripts);
    // Asked again, since a signal may arrive during the shrinking; it then sets the exit status,
    // though the failure has been reported.
    status = seeds.interrupted() != 0 ? 128 + seeds.interrupted() : status;
  }
  said << std::flush;
  if (format == SummaryFormat::Json) {
    // Written last, when the status, the script names and the gathered lines are final.
    writeJson(out, plan, tally, files, setup.appName, scripts, seeds.interrupted(), status,
              text.str());
  }
  return status;
}

}  // namespace simulator

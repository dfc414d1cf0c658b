// The benchmarks' main. With --table it also prints one table of the figures the project holds
// itself to: each row, its target, what was measured over the repetitions of its benchmark (5
// unless --benchmark_repetitions says otherwise), how widely they spread, and whether the target
// is met, missed only through the machine's noise, or missed (see verdict.h). Colours only on a
// terminal (--benchmark_color=true or false decides otherwise).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "verdict.h"

namespace {

constexpr int kRepetitions = 5;

// Every repetition's counters, by the run's name.
class Collector : public benchmark::ConsoleReporter {
 public:
  explicit Collector(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.run_type != Run::RT_Iteration) {
        continue;
      }
      Result& r = results_[run.benchmark_name()];
      if (run.error_occurred && r.error.empty()) {
        r.error = run.error_message;
      }
      for (const auto& [name, counter] : run.counters) {
        r.counters[name].push_back(counter.value);
      }
    }
  }

  struct Result {
    std::string error;  // of the first repetition that ended in one
    std::map<std::string, std::vector<double>> counters;
  };
  // The result of the benchmark whose name is `key` or starts with `key/`.
  const Result* find(const std::string& key) const {
    for (const auto& [name, result] : results_) {
      if (name == key || name.rfind(key + "/", 0) == 0) {
        return &result;
      }
    }
    return nullptr;
  }

 private:
  std::map<std::string, Result> results_;
};

// How a value is shown.
enum class Unit { Nanoseconds, Times, Count, PerSecond, MiB };

struct Row {
  const char* what;
  const char* benchmark;
  const char* counter;
  enum Kind { AtMost, AtLeast } kind;
  double target;
  Unit unit;

  bench::Target judged() const {
    return {kind == AtMost ? bench::Target::AtMost : bench::Target::AtLeast, target,
            unit != Unit::Count && unit != Unit::MiB};
  }
};

constexpr Row kRows[] = {
    {"a no-argument service (WINGETACTIVEWINDOW) through the gate", "NoArgumentService", "gate_ns",
     Row::AtMost, 20, Unit::Nanoseconds},
    {"  the same against its handler called directly", "NoArgumentService", "gate_per_direct",
     Row::AtMost, 2, Unit::Times},
    {"a two-argument lookup (FRMGETCONTROLPTR) through the gate", "TwoArgumentLookup", "gate_ns",
     Row::AtMost, 40, Unit::Nanoseconds},
    {"heap allocations per untraced service call", "AllocationsPerCall", "allocations_per_call",
     Row::AtMost, 0, Unit::Count},
    {"the lock button's select event through the whole chain, queue depth 1",
     "SelectEventThroughTheChain/depth:1", "events_per_second", Row::AtLeast, 1e6, Unit::PerSecond},
    {"  the same, queue depth 1,000", "SelectEventThroughTheChain/depth:1000", "events_per_second",
     Row::AtLeast, 1e6, Unit::PerSecond},
    {"erase and draw the whole lock form", "EraseAndDrawTheLockForm", "ns", Row::AtMost, 15000,
     Unit::Nanoseconds},
    {"invert the lock button in the handler against a host XOR of its bytes", "InvertTheLockButton",
     "handler_per_xor", Row::AtMost, 3, Unit::Times},
    {"start to exit against a C++ program that does nothing", "StartToExit", "latchet_per_nothing",
     Row::AtMost, 3, Unit::Times},
    {"  the same with --snap", "StartToExitWithSnap", "latchet_per_nothing", Row::AtMost, 4,
     Unit::Times},
    {"a script's tap of the lock button, whole process, beyond the start-up",
     "TapThroughTheWholeProcess/coordinates", "tap_ns", Row::AtMost, 1500, Unit::Nanoseconds},
    {"  the same by its symbol (tap Latchet_BTN)", "TapThroughTheWholeProcess/symbol", "tap_ns",
     Row::AtMost, 2000, Unit::Nanoseconds},
    {"memory for a 100,000-tap script beyond a 2-tap one", "MemoryForALongScript/taps:100000",
     "growth_mib", Row::AtMost, 1, Unit::MiB},
};

std::string format(Unit unit, double value) {
  char text[64];
  switch (unit) {
    case Unit::Nanoseconds:
      if (value >= 10000) {
        std::snprintf(text, sizeof text, "%.1f us", value / 1000);
      } else {
        std::snprintf(text, sizeof text, "%.1f ns", value);
      }
      break;
    case Unit::Times:
      std::snprintf(text, sizeof text, "%.2fx", value);
      break;
    case Unit::Count:
      std::snprintf(text, sizeof text, "%.2f", value);
      break;
    case Unit::PerSecond:
      std::snprintf(text, sizeof text, "%.0f/s", value);
      break;
    case Unit::MiB:
      std::snprintf(text, sizeof text, "%.2f MiB", value);
      break;
  }
  return text;
}

std::string targetText(const Row& row) {
  return std::string(row.kind == Row::AtMost ? "<= " : ">= ") + format(row.unit, row.target);
}

std::string percent(double fraction) {
  if (std::isinf(fraction)) {
    return "-";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", fraction * 100);
  return text;
}

// Prints the table and what its noise means; the number of targets missed. A row whose
// benchmark was not run (left out by --benchmark_filter) is shown as such and neither met nor
// missed; one that ended in an error, or gave no figure, is missed.
int printTable(const Collector& results) {
  int met = 0;
  int noise = 0;
  int missed = 0;
  std::string noiseRows;
  std::printf("\n%-74s %-12s %-12s %-7s %s\n", "Row", "Target", "Measured", "Spread", "Result");
  for (const Row& row : kRows) {
    const Collector::Result* r = results.find(row.benchmark);
    std::string measured = "not run";
    std::string spread = "-";
    std::string verdict = "-";
    if (r != nullptr && !r->error.empty()) {
      measured = "error";
      verdict = "FAIL";
      ++missed;
    } else if (r != nullptr && r->counters.count(row.counter) != 0) {
      const std::vector<double>& values = r->counters.at(row.counter);
      const bench::Verdict v = bench::judge(row.judged(), values);
      measured = format(row.unit, v.median);
      spread = values.size() > 1 && row.judged().timed ? percent(v.spread) : "-";
      switch (v.result) {
        case bench::Verdict::Pass:
          verdict = v.noisy ? "pass (noisy)" : "pass";
          ++met;
          break;
        case bench::Verdict::Noise:
          verdict = "noise";
          ++noise;
          noiseRows += "  " + std::string(row.what) + ": median " + measured + ", best " +
                       format(row.unit, v.best) + ", spread " + percent(v.spread) + "\n";
          break;
        case bench::Verdict::Fail:
          verdict = "FAIL";
          ++missed;
          break;
      }
    } else if (r != nullptr) {
      measured = "no figure";
      verdict = "FAIL";
      ++missed;
    }
    std::printf("%-74s %-12s %-12s %-7s %s\n", row.what, targetText(row).c_str(), measured.c_str(),
                spread.c_str(), verdict.c_str());
  }
  std::printf(
      "\nMeasured is the median of the repetitions; spread is the largest less the smallest,\n"
      "over the median. A timed row whose repetitions spread more than %s is noisy.\n",
      percent(bench::kNoiseSpread).c_str());
  std::printf("\n%d of %d targets measured met", met, met + noise + missed);
  if (noise > 0) {
    std::printf(", %d missed only through noise", noise);
  }
  std::printf(", %d missed.\n", missed);
  if (noise > 0) {
    std::printf(
        "\nNoise, not a failure: the median misses the target, but the best repetition meets"
        " it\nand the repetitions spread more than %s, as they do when other work shares the"
        " machine.\nRun again on a quieter machine to be sure:\n%s",
        percent(bench::kNoiseSpread).c_str(), noiseRows.c_str());
  }
  return missed;
}

// The value of --NAME=VALUE among the arguments (the last one given), "true" for a bare --NAME,
// or nullptr when it is not given.
const char* flagValue(const std::vector<char*>& args, std::string_view name) {
  const char* value = nullptr;
  for (const char* arg : args) {
    const std::string_view a(arg);
    if (a.substr(0, 2) != "--" || a.substr(2, name.size()) != name) {
      continue;
    }
    const std::string_view rest = a.substr(2 + name.size());
    if (rest.empty()) {
      value = "true";
    } else if (rest[0] == '=') {
      value = arg + 2 + name.size() + 1;
    }
  }
  return value;
}

bool truthy(std::string_view value) {
  for (const char* yes : {"1", "t", "true", "y", "yes", "on"}) {
    if (value.size() == std::strlen(yes) &&
        std::equal(value.begin(), value.end(), yes, [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      return true;
    }
  }
  return false;
}

// Colours as --benchmark_color says; by default ("auto") only on a terminal that takes them.
bool colours(const std::vector<char*>& args) {
  const char* value = flagValue(args, "benchmark_color");
  if (value != nullptr && std::string_view(value) != "auto") {
    return truthy(value);
  }
  const char* term = std::getenv("TERM");
  return ::isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' &&
         std::string_view(term) != "dumb";
}

benchmark::ConsoleReporter::OutputOptions outputOptions(const std::vector<char*>& args) {
  int options = benchmark::ConsoleReporter::OO_None;
  if (colours(args)) {
    options |= benchmark::ConsoleReporter::OO_Color;
  }
  const char* tabular = flagValue(args, "benchmark_counters_tabular");
  if (tabular == nullptr || truthy(tabular)) {
    options |= benchmark::ConsoleReporter::OO_Tabular;
  }
  return static_cast<benchmark::ConsoleReporter::OutputOptions>(options);
}

}  // namespace

int main(int argc, char** argv) {
  bool table = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--table") == 0) {
      table = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  // The table judges a row over repetitions, so that noise can be told from a miss.
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(kRepetitions);
  if (table && flagValue(args, "benchmark_repetitions") == nullptr) {
    args.insert(args.begin() + 1, repetitions.data());
  }
  const benchmark::ConsoleReporter::OutputOptions options = outputOptions(args);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 2;
  }
  Collector collector(options);
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  if (table) {
    return printTable(collector) == 0 ? 0 : 1;
  }
  return 0;
}

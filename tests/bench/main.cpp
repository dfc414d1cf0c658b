// The benchmarks' main. With --table it also prints one table of the figures the project holds
// itself to: each row, its target, what was measured and whether the target is met.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Every run's counters, by the run's name.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.run_type != Run::RT_Iteration) {
        continue;
      }
      Result& r = results_[run.benchmark_name()];
      r.error = run.error_occurred ? run.error_message : "";
      for (const auto& [name, counter] : run.counters) {
        r.counters[name] = counter.value;
      }
    }
  }

  struct Result {
    std::string error;
    std::map<std::string, double> counters;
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

// Prints the table; the number of targets missed. A row whose benchmark was not run (left out
// by --benchmark_filter) is shown as such and neither met nor missed; one that ended in an
// error is missed.
int printTable(const Collector& results) {
  int missed = 0;
  int met = 0;
  std::printf("\n%-74s %-14s %-14s %s\n", "Row", "Target", "Measured", "Result");
  for (const Row& row : kRows) {
    const Collector::Result* r = results.find(row.benchmark);
    std::string measured = "not run";
    std::string verdict = "-";
    if (r != nullptr && !r->error.empty()) {
      measured = "error";
      verdict = "FAIL";
    } else if (r != nullptr && r->counters.count(row.counter) != 0) {
      const double v = r->counters.at(row.counter);
      measured = format(row.unit, v);
      const bool ok = row.kind == Row::AtMost ? v <= row.target : v >= row.target;
      verdict = ok ? "pass" : "FAIL";
    } else if (r != nullptr) {
      measured = "no figure";
      verdict = "FAIL";
    }
    missed += verdict == "FAIL" ? 1 : 0;
    met += verdict == "pass" ? 1 : 0;
    std::printf("%-74s %-14s %-14s %s\n", row.what, targetText(row).c_str(), measured.c_str(),
                verdict.c_str());
  }
  std::printf("\n%d of %d targets measured met.\n", met, met + missed);
  return missed;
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
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 2;
  }
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  if (table) {
    return printTable(collector) == 0 ? 0 : 1;
  }
  return 0;
}

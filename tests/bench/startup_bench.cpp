// From start to exit: the latchet executable with a script that ends at once (the form is
// opened, then the input has ended), against a C++ program that does nothing, taken in turns;
// also with a picture of the display written at the end (--snap).
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pair.h"
#include "spawn.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory for the script and the pictures, removed at the end.
struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "latchet-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a scratch directory");
    }
    dir = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

// Two programs run in turns, each iteration once each: what each run took.
struct Turns {
  std::vector<bench::ChildRun> a;
  std::vector<bench::ChildRun> b;
  bool failed = false;  // a run did not end with status 0; the state says so
};

using Command = std::pair<std::string, std::vector<std::string>>;

Turns inTurns(benchmark::State& state, const Command& a, const Command& b) {
  Turns turns;
  for (auto _ : state) {
    turns.a.push_back(bench::runChild(a.first, a.second));
    turns.b.push_back(bench::runChild(b.first, b.second));
    if (turns.a.back().status != 0 || turns.b.back().status != 0) {
      state.SkipWithError("a child did not end with status 0");
      turns.failed = true;
      return turns;
    }
  }
  return turns;
}

std::vector<double> of(const std::vector<bench::ChildRun>& runs, double bench::ChildRun::*field) {
  std::vector<double> values;
  for (const bench::ChildRun& run : runs) {
    values.push_back(run.*field);
  }
  return values;
}

void startToExit(benchmark::State& state, bool snap) {
  Scratch scratch;
  const fs::path script = scratch.dir / "exit.script";
  std::ofstream(script) << "# no input: the program ends as soon as its form is open\n";
  std::vector<std::string> args{"--script", script.string()};
  if (snap) {
    args.insert(args.end(), {"--snap", (scratch.dir / "end.png").string()});
  }
  const Turns turns = inTurns(state, {LATCHET_EXE, args}, {NOTHING_EXE, {}});
  if (turns.failed) {
    return;
  }
  std::vector<double> latchet = of(turns.a, &bench::ChildRun::ns);
  std::vector<double> nothing = of(turns.b, &bench::ChildRun::ns);
  std::vector<double> latchetCpu = of(turns.a, &bench::ChildRun::cpuNs);
  std::vector<double> nothingCpu = of(turns.b, &bench::ChildRun::cpuNs);
  double latchetFaults = 0;
  double nothingFaults = 0;
  for (std::size_t i = 0; i < turns.a.size(); ++i) {
    latchetFaults += static_cast<double>(turns.a[i].minorFaults);
    nothingFaults += static_cast<double>(turns.b[i].minorFaults);
  }
  // The ratio is of the quickest run of each: on a shared machine the others are slowed by
  // whatever else runs, the quickest least. The medians, and the processor time the children
  // took, are given beside it.
  const double ta = *std::min_element(latchet.begin(), latchet.end());
  const double tb = *std::min_element(nothing.begin(), nothing.end());
  const double ca = bench::median(latchetCpu);
  const double cb = bench::median(nothingCpu);
  const auto n = static_cast<double>(state.iterations());
  state.counters["latchet_us"] = ta / 1000;
  state.counters["nothing_us"] = tb / 1000;
  state.counters["latchet_per_nothing"] = tb > 0 ? ta / tb : 0;
  state.counters["median_latchet_us"] = bench::median(latchet) / 1000;
  state.counters["median_nothing_us"] = bench::median(nothing) / 1000;
  state.counters["cpu_per_nothing"] = cb > 0 ? ca / cb : 0;
  state.counters["latchet_page_faults"] = latchetFaults / n;
  state.counters["nothing_page_faults"] = nothingFaults / n;
}

void StartToExit(benchmark::State& state) {
  startToExit(state, false);
}
BENCHMARK(StartToExit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

void StartToExitWithSnap(benchmark::State& state) {
  startToExit(state, true);
}
BENCHMARK(StartToExitWithSnap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

// What a tap of a script costs the whole process: latchet playing a script of many taps of the
// lock button, less a run of a script with no input (the start-up and the end), per tap; the
// taps given by the button's coordinates or by its symbol. Both runs are taken in turns and the
// quickest of each is used, as for the start-up; the medians of the processor time are given
// beside it.
constexpr int kTaps = 100000;

void TapThroughTheWholeProcess(benchmark::State& state, const std::string& tap) {
  Scratch scratch;
  const fs::path none = scratch.dir / "none.script";
  std::ofstream(none) << "# no input\n";
  const fs::path taps = scratch.dir / "taps.script";
  {
    std::ofstream out(taps);
    for (int i = 0; i < kTaps; ++i) {
      out << tap << '\n';
    }
  }
  const Turns turns = inTurns(state, {LATCHET_EXE, {"--script", none.string()}},
                              {LATCHET_EXE, {"--script", taps.string()}});
  if (turns.failed) {
    return;
  }
  std::vector<double> noneNs = of(turns.a, &bench::ChildRun::ns);
  std::vector<double> tapsNs = of(turns.b, &bench::ChildRun::ns);
  std::vector<double> noneCpu = of(turns.a, &bench::ChildRun::cpuNs);
  std::vector<double> tapsCpu = of(turns.b, &bench::ChildRun::cpuNs);
  const double quickest = *std::min_element(tapsNs.begin(), tapsNs.end());
  const double start = *std::min_element(noneNs.begin(), noneNs.end());
  state.counters["tap_ns"] = (quickest - start) / kTaps;
  state.counters["tap_cpu_ns"] = (bench::median(tapsCpu) - bench::median(noneCpu)) / kTaps;
  state.counters["script_ms"] = quickest / 1e6;
  state.counters["no_input_ms"] = start / 1e6;
}
BENCHMARK_CAPTURE(TapThroughTheWholeProcess, coordinates, std::string("tap 320 200"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(TapThroughTheWholeProcess, symbol, std::string("tap Latchet_BTN"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The memory the simulator holds playing a script of many taps, against one of a single tap:
// both tap the lock button (an even number of times, so the picture ends as it began) and
// end with the input.
void MemoryForALongScript(benchmark::State& state) {
  Scratch scratch;
  const auto write = [&](const std::string& name, int taps) {
    const fs::path path = scratch.dir / name;
    std::ofstream out(path);
    for (int i = 0; i < taps; ++i) {
      out << "tap 320 200\n";  // the centre of the lock button
    }
    return path.string();
  };
  const std::string one = write("one.script", 2);
  const std::string many = write("many.script", static_cast<int>(state.range(0)));
  double shortKiB = 0;
  double longKiB = 0;
  for (auto _ : state) {
    try {
      shortKiB = std::max(
          shortKiB, static_cast<double>(bench::peakMemoryKiB(LATCHET_EXE, {"--script", one})));
      longKiB = std::max(
          longKiB, static_cast<double>(bench::peakMemoryKiB(LATCHET_EXE, {"--script", many})));
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  state.counters["short_script_mib"] = shortKiB / 1024;
  state.counters["long_script_mib"] = longKiB / 1024;
  state.counters["growth_mib"] = (longKiB - shortKiB) / 1024;
}
BENCHMARK(MemoryForALongScript)
    ->ArgName("taps")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

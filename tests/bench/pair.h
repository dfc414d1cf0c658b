// Pairs of measurements taken in one run: two pieces of work timed in alternating batches, so
// that both see the same machine at the same moment (a shared machine is noisy; a ratio taken
// this way is steady where two separate runs are not). Each benchmark reports the median time
// of each side per operation and their ratio as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// The median of the values (which it reorders).
inline double median(std::vector<double>& values) {
  if (values.empty()) {
    return 0;
  }
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Nanoseconds a call of work takes, over a batch of calls.
template <class Work>
double timeBatch(std::size_t batch, Work& work) {
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < batch; ++i) {
    work();
  }
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(batch);
}

struct PairNames {
  std::string first;   // counter of the first side's time, e.g. "gate_ns"
  std::string second;  // e.g. "direct_ns"
  std::string ratio;   // first / second, e.g. "gate_per_direct"
};

// Each iteration of the benchmark runs a batch of first, then a batch of second.
template <class First, class Second>
void runPair(benchmark::State& state, std::size_t batch, const PairNames& names, First first,
             Second second) {
  std::vector<double> a;
  std::vector<double> b;
  for (auto _ : state) {
    a.push_back(timeBatch(batch, first));
    b.push_back(timeBatch(batch, second));
  }
  const double ma = median(a);
  const double mb = median(b);
  state.counters[names.first] = ma;
  state.counters[names.second] = mb;
  state.counters[names.ratio] = mb > 0 ? ma / mb : 0;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch));
}

// One piece of work timed in batches: its median time per call as a counter.
template <class Work>
void runOne(benchmark::State& state, std::size_t batch, const std::string& counter, Work work) {
  std::vector<double> t;
  for (auto _ : state) {
    t.push_back(timeBatch(batch, work));
  }
  state.counters[counter] = median(t);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch));
}

}  // namespace bench

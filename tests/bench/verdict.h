// Whether a row of the benchmark table met its target, judged over the repetitions of its
// benchmark. On a shared machine a repetition that ran beside other work comes out slower (or
// fewer a second): a timed row whose repetitions spread widely, whose median misses the target
// but whose best repetition meets it, has missed only through that noise, which is not a failure.
// A row that misses in its best repetition too, or misses steadily, fails.
#pragma once

#include <vector>

namespace bench {

// How widely a row's repetitions may spread before they are noise: the largest less the
// smallest, over their median.
inline constexpr double kNoiseSpread = 0.10;

struct Target {
  enum Kind { AtMost, AtLeast } kind;
  double value;
  // A time or a rate, which other work on the machine changes; a count (allocations, memory)
  // is exact, so that a miss is a miss however its repetitions spread.
  bool timed;
};

struct Verdict {
  enum Result { Pass, Noise, Fail } result = Fail;
  double median = 0;
  double best = 0;     // the smallest for AtMost, the largest for AtLeast
  double spread = 0;   // (largest - smallest) / median; 0 for one repetition
  bool noisy = false;  // a timed row's spread above kNoiseSpread
};

// The verdict on the repetitions' values (at least one).
Verdict judge(const Target& target, std::vector<double> values);

}  // namespace bench

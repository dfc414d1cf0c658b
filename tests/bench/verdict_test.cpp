// The benchmark table's verdict on a row's repetitions: a target met by the median passes, a
// miss of a timed row that only noise explains is noise, and every other miss fails.
#include "verdict.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using bench::Target;
using bench::Verdict;

// The result and the noisy flag are checked separately, because a noisy row may pass, fail or be
// excused.
TEST(BenchVerdict, OnlyAMissThatNoiseExplainsIsNoise) {
  constexpr Target kTime{Target::AtMost, 20, true};    // nanoseconds
  constexpr Target kRate{Target::AtLeast, 100, true};  // a second
  // An untimed target: 0, 1, 1 has a spread of 1 / 1, far over the limit, yet is never marked
  // noisy.
  constexpr Target kCount{Target::AtMost, 0, false};   // allocations
  struct Case {
    const char* what;
    Target target;
    // For example, 15, 24, 26 against at most 20: the median 24 misses, the spread is 11 / 24,
    // about 0.46, and the best, 15, meets it, so Noise. With 19.9, 20.2, 20.3 the spread is only
    // about 0.02, so Fail.
    std::vector<double> values;
    Verdict::Result result;
    bool noisy;
  } cases[] = {
      {"steady and met", kTime, {18, 18.5, 19}, Verdict::Pass, false},
      {"met on the target itself", kTime, {20}, Verdict::Pass, false},
      {"met though noisy", kTime, {12, 15, 30}, Verdict::Pass, true},
      {"missed, best met, noisy", kTime, {15, 24, 26}, Verdict::Noise, true},
      {"missed, best met, steady", kTime, {19.9, 20.2, 20.3}, Verdict::Fail, false},
      {"missed in every repetition, noisy", kTime, {21, 30, 40}, Verdict::Fail, true},
      {"one repetition, missed", kTime, {21}, Verdict::Fail, false},
      {"a rate: missed, best met, noisy", kRate, {60, 80, 110}, Verdict::Noise, true},
      {"a rate: met", kRate, {90, 120, 125}, Verdict::Pass, true},
      {"a rate: missed steadily", kRate, {95, 96, 97}, Verdict::Fail, false},
      {"a count is exact: no noise", kCount, {0, 1, 1}, Verdict::Fail, false},
      {"a count met", kCount, {0, 0, 0}, Verdict::Pass, false},
  };
  for (const Case& c : cases) {
    // Names the case in a failure's message, as all of them share the same two checks.
    SCOPED_TRACE(c.what);
    const Verdict v = bench::judge(c.target, c.values);
    EXPECT_EQ(v.result, c.result);
    EXPECT_EQ(v.noisy, c.noisy);
  }
}

TEST(BenchVerdict, TheMedianTheBestAndTheSpread) {
  // The values are out of order, so the median is right only if judge sorts them.
  const Verdict odd = bench::judge({Target::AtMost, 20, true}, {30, 10, 20});
  EXPECT_EQ(odd.median, 20);
  EXPECT_EQ(odd.best, 10);
  EXPECT_DOUBLE_EQ(odd.spread, 1.0);  // (30 - 10) / 20
  // For AtLeast the best is the largest value, and an even count averages the middle two.
  const Verdict even = bench::judge({Target::AtLeast, 1, true}, {4, 1, 2, 3});
  EXPECT_EQ(even.median, 2.5);
  EXPECT_EQ(even.best, 4);
  EXPECT_DOUBLE_EQ(even.spread, 3 / 2.5);
  EXPECT_EQ(bench::judge({Target::AtMost, 1, true}, {5}).spread, 0) << "one repetition";
  // The range is 2 over a median of 0, where a division would have no finite answer.
  EXPECT_EQ(bench::judge({Target::AtMost, 1, false}, {-1, 0, 1}).spread,
            std::numeric_limits<double>::infinity())
      << "spread over a median of 0";
  EXPECT_EQ(bench::judge({Target::AtMost, 1, true}, {}).result, Verdict::Fail) << "no figure";
}

}  // namespace

/*
 * Judges by the median first; the best repetition can only turn a timed, noisy miss into Noise.
 */
#include "verdict.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bench {

Verdict judge(const Target& target, std::vector<double> values) {
  Verdict v;
  // Without values the default, Fail, stands.
  if (values.empty()) {
    return v;
  }
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // For 1, 2, 3, 4 this is (2 + 3) / 2 = 2.5.
  v.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  v.best = target.kind == Target::AtMost ? values.front() : values.back();
  const double range = values.back() - values.front();
  if (range > 0) {
    // The absolute value keeps the spread positive when the median is negative.
    v.spread =
        v.median != 0 ? range / std::fabs(v.median) : std::numeric_limits<double>::infinity();
  }
  v.noisy = target.timed && v.spread > kNoiseSpread;
  const auto meets = [&target](double value) {
    return target.kind == Target::AtMost ? value <= target.value : value >= target.value;
  };
  if (meets(v.median)) {
    v.result = Verdict::Pass;
  } else if (target.timed && v.noisy && meets(v.best)) {
    v.result = Verdict::Noise;
  } else {
    v.result = Verdict::Fail;
  }
  return v;
}

}  // namespace bench

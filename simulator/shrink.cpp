/*
 * Shrinks a failing list of units by delta debugging: it tries single chunks, then the list
 * without one chunk, and keeps whatever still fails. When no try at a chunk size fails, the chunks
 * get finer, down to single units. Each try runs through one counter, which holds it to the
 * budget.
 */
#include <algorithm>

#include "simulator/horde.h"

namespace simulator {

using Units = std::vector<std::pair<std::size_t, std::size_t>>;

// The list given is taken to fail and is not tried itself; it comes back whole when nothing
// smaller fails.
Shrunk shrink(Units units, const std::function<bool(const Units&)>& fails, std::size_t budget) {
  Shrunk result;
  const auto tryUnits = [&](const Units& candidate) {
    if (result.tries >= budget) {
      // Set only when a try is refused, so using exactly the budget does not set it.
      result.budgetSpent = true;
      return false;
    }
    ++result.tries;
    return fails(candidate);
  };
  std::size_t n = 2;
  while (units.size() >= 2 && !result.budgetSpent) {
    // Rounded up, so at most n chunks cover the list: 5 units with n = 2 give chunks of 3 and 2.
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
          // A failing chunk is halved afresh; a removal keeps the chunk size: 8 units in 4 chunks
          // become 6 in 3.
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

}  // namespace simulator

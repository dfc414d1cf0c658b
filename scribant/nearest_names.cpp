/*
 * Suggests names close to one that was mistyped, working from the strictest kind of match to the
 * loosest. A service name equal but for case wins at once; otherwise the services are gathered as
 * candidates and ranked by edit distance, and a search for names holding the typed text is the
 * last resort. The ranking works on whatever list it is given and keeps no state between calls.
 */
#include "scribant/nearest_names.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "gate/protocol.h"

namespace scribant {

namespace {

char upper(char c) {
  // toupper is undefined for negative values, which a plain char may hold, hence the unsigned
  // cast.
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Insertions, deletions and substitutions that turn a into b, ignoring case.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // A single row is enough: row[j] is the distance from the first i letters of a to the first j
  // letters of b. With i at 0 that takes j insertions.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before row[j] is overwritten, as it becomes the diagonal for the next j.
      const std::size_t above = row[j];
      const std::size_t substitute = diagonal + (upper(a[i - 1]) == upper(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitute});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string nearestServiceNames(std::string_view name, bool failableOnly, std::size_t most) {
  std::vector<std::string> candidates;
  for (const gate::ServiceSignature& s : gate::kServiceTable) {
    // Tested before the filter, so a service without an error word is returned here even under
    // failableOnly.
    if (editDistance(name, s.name) == 0) {
      return s.name;
    }
    if (s.hasErrorWord() || !failableOnly) {
      candidates.emplace_back(s.name);
    }
  }
  if (std::string near =
          nearestNames(name, candidates, std::max<std::size_t>(2, name.size() / 3), most);
      !near.empty()) {
    return near;
  }
  // An empty name would otherwise be found in every service.
  if (name.size() < 4) {
    return {};
  }
  const auto holds = [name](std::string_view service) {
    for (std::size_t at = 0; at + name.size() <= service.size(); ++at) {
      // The two pieces have equal length, so distance 0 means equal letters apart from case.
      if (editDistance(service.substr(at, name.size()), name) == 0) {
        return true;
      }
    }
    return false;
  };
  std::string text;
  std::size_t given = 0;
  for (const std::string& service : candidates) {
    if (given < most && holds(service)) {
      text += (given++ == 0 ? "" : ", ") + service;
    }
  }
  return text;
}

std::string nearestNames(std::string_view name, const std::vector<std::string>& candidates,
                         std::size_t farthest, std::size_t most) {
  std::size_t best = farthest + 1;
  std::vector<std::string_view> nearest;
  for (const std::string& c : candidates) {
    const std::size_t d = editDistance(name, c);
    if (d < best) {
      best = d;
      // A nearer candidate discards those kept so far: distances 2, 1, 1 leave the last two.
      nearest.clear();
    }
    if (d == best && std::find(nearest.begin(), nearest.end(), c) == nearest.end()) {
      nearest.push_back(c);
    }
  }
  std::string text;
  for (std::size_t i = 0; i < nearest.size() && i < most; ++i) {
    text += (i == 0 ? "" : ", ") + std::string(nearest[i]);
  }
  return text;
}

}  // namespace scribant

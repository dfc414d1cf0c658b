// The service names nearest to a name that is not one, for messages that suggest what was meant.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scribant {

// The names of gate/services.def at the smallest edit distance from name, ignoring case, at
// most `most` of them in table order, joined by ", ".
std::string nearestServiceNames(std::string_view name, std::size_t most = 3);

// The candidates at the smallest edit distance from name, ignoring case, if that distance is at
// most `farthest`: at most `most` of them in the candidates' order, joined by ", "; empty when
// none is that near.
std::string nearestNames(std::string_view name, const std::vector<std::string>& candidates,
                         std::size_t farthest, std::size_t most = 3);

}  // namespace scribant

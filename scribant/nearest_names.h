// The service names nearest to a name that is not one, for messages that suggest what was meant.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scribant {

// The names of gate/services.def that a person who wrote name may have meant, for a message
// that suggests them, at most `most` of them in table order, joined by ", "; empty when none is
// near. Case is ignored. A service of that name in other case is the one meant; otherwise those
// of the services (only those with an error word, which --fail can use, when failableOnly) at
// the smallest edit distance, if it is at most a third of the name's length (2 for a short
// name), or failing that those that hold the whole name of 4 letters or more ("RSCOPEN").
std::string nearestServiceNames(std::string_view name, bool failableOnly, std::size_t most = 3);

// The candidates at the smallest edit distance from name, ignoring case, if that distance is at
// most `farthest`: at most `most` of them in the candidates' order, joined by ", "; empty when
// none is that near.
std::string nearestNames(std::string_view name, const std::vector<std::string>& candidates,
                         std::size_t farthest, std::size_t most = 3);

}  // namespace scribant

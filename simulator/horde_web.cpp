// The web build runs no horde: each seed of one runs in a process of its own, and a web page has
// no processes. --horde is checked as in every build, and then refused.
#include "device/failure.h"
#include "simulator/horde.h"

namespace simulator {

int runHorde(const HordePlan&, const RunSetup&, const std::string&, std::ostream&, SummaryFormat) {
  throw device::Failure("--horde: the web build runs no horde (each seed runs in a process of its "
                        "own, and a web page has none)",
                        device::kUsageError);
}

}  // namespace simulator

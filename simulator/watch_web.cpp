// The web build watches no resources: it has no resource compiler (which reads pictures with
// libpng) and no source files to compile, and its page gives the program its resources once, as
// its file. --watch is checked as in every build, and then refused.
#include "device/failure.h"
#include "simulator/watch.h"

namespace simulator {

int runWatched(const Options&, Preparation&, RunSetup, const std::string&, const std::string&) {
  throw device::Failure("--watch: the web build watches no resources (it compiles no resource "
                        "source)",
                        device::kUsageError);
}

}  // namespace simulator

// One run of the program on the device the options choose, as the command line asks for it
// without --horde: the device opened and wrapped, the program run, then what the run leaves
// written out (the record, the trace, the picture of the end).
#pragma once

#include "simulator/options.h"
#include "simulator/preparation.h"
#include "simulator/run.h"

namespace simulator {

class WatchedResources;

// The process's exit status; throws device::Failure (or any exception) for the caller to tell.
// With watched (--watch), the session is given again whenever its resources are made again.
int runSingle(const Options& options, Preparation& preparation, RunSetup setup,
              WatchedResources* watched = nullptr);

}  // namespace simulator

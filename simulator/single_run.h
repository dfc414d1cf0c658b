// One run of the program on the device the options choose, as the command line asks for it
// without --horde: the device opened and wrapped, the program run, then what the run leaves
// written out (the record, the trace, the picture of the end).
#pragma once

#include <functional>
#include <string>

#include "device/device.h"
#include "device/input_loop.h"
#include "simulator/options.h"
#include "simulator/preparation.h"
#include "simulator/run.h"

namespace simulator {

// What a session that reloads its resources (--watch, watch.h) adds to the run.
class SessionWatch {
 public:
  virtual ~SessionWatch() = default;
  // Before the machine boots: what the session needs of the setup; say is where its lines are
  // said. Gives the idle check of a device a person works.
  virtual device::IdleCheck begin(RunSetup& setup, std::function<void(const std::string&)> say) = 0;
  // Plays the run to its end on live, the device the options chose.
  virtual RunEnd play(Run& run, device::Device& live, bool person) = 0;
};

// The process's exit status; throws device::Failure (or any exception) for the caller to tell.
// With watch (--watch), the session is given again whenever its resources are made again.
int runSingle(const Options& options, Preparation& preparation, RunSetup setup,
              SessionWatch* watch = nullptr);

}  // namespace simulator

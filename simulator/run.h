// Booting the simulated pen computer and running the program on it.
#pragma once

#include "device/failure.h"
#include "machine/machine.h"
#include "simulator/options.h"

namespace simulator {

using device::kCheckFailed;
using device::kSimulatorFailure;
using device::kUsageError;

// Runs the program with the options; the process's exit status. The application's name
// begins the simulator's messages and is the window's title and the stem of its pictures.
int run(const Options& options, machine::Machine::ProgramEntry entry, const std::string& path,
        const std::string& appName);

// The full path of the running executable, as DOS gives a program its own path.
std::string programPath(const char* argv0);

}  // namespace simulator

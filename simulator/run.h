// Booting the simulated pen computer and running the program on it.
#pragma once

#include "machine/machine.h"
#include "simulator/options.h"

namespace simulator {

inline constexpr int kUsageError = 2;
// A line of the script failed: a check line's display differs from its golden picture, or a pen
// line names a symbol that no object of the active form has when the line is reached.
inline constexpr int kCheckFailed = 124;
inline constexpr int kSimulatorFailure = 125;

// Runs the program with the options; the process's exit status. The application's name
// begins the simulator's messages and is the window's title and the stem of its pictures.
int run(const Options& options, machine::Machine::ProgramEntry entry, const std::string& path,
        const std::string& appName);

// The full path of the running executable, as DOS gives a program its own path.
std::string programPath(const char* argv0);

}  // namespace simulator

// A pen application as the simulator runs it: its name, a few words on what it is, and its
// entry point. add_pen_application makes each application's main() call runApplication.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine.h"

namespace simulator {

// The type of a program's entry point: SWORD main(SWORD argc, FarPtr<FarPtr<char>> argv),
// called on the simulated machine as DOS calls a program's main.
using ProgramMain = std::int16_t(std::int16_t, machine::FarPtr<machine::FarPtr<char>>);

struct Application {
  std::string name;         // the executable's name: --help, --version, messages, the window
  std::string description;  // what --help says it is: "the note pad"
  ProgramMain* entry = nullptr;
  // The application's resource source, as a full path, for --watch to compile again; empty
  // when none is known (the kit gives it).
  std::string resourceSource = {};
};

// The whole command line of the simulator for the application; the process's exit status.
int runApplication(int argc, char** argv, const Application& application);

}  // namespace simulator

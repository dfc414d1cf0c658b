// Booting the simulated pen computer and running the program on it.
//
// A Run is one run of the program, whatever its input: it boots the machine, sets the misuse
// checks and the drive map, makes the environment resident with its faults and its trace,
// attaches the device the caller made, loads the program and runs it to its end. A single run
// of the command line, every seed of a horde and every replay of a horde's shrinking use it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/device.h"
#include "device/failure.h"
#include "machine/machine.h"
#include "scribant/environment.h"
#include "scribant/faults.h"
#include "simulator/options.h"

namespace simulator {

using device::kCheckFailed;
using device::kSimulatorFailure;
using device::kUsageError;

// What every run of a program shares, whatever its input.
struct RunSetup {
  machine::Machine::ProgramEntry entry = nullptr;
  std::string path;     // the program's own path, as DOS gives it (see placeProgram)
  std::string appName;  // begins the simulator's messages; names the window and the pictures
  std::vector<std::pair<char, std::string>> drives;  // the DOS drives and their directories
  scribant::FaultPlan faults;
  bool strict = false;   // the program's first misuse is a machine fault
  bool resident = true;  // the environment is made resident (false: --no-scribant)
  // Where the program's misuse lines go (standard error when empty).
  std::function<void(const std::string&)> misuse;
  // Where the trace's lines go; none when empty.
  std::function<void(const std::string&)> trace;
  // Where the trace begins again, with the line given, when a watched session boots again
  // (watch.h); none when empty.
  std::function<void(const std::string&)> traceAgain;
  // The profile the environment counts the run in; none when null.
  scribant::Profile* profile = nullptr;
  // Told before the program creates or writes a file (Dos::setBeforeWrite).
  machine::Dos::BeforeWrite beforeWrite;
  // The watchdog (watchdog.h): how long the program may go without asking for input; 0: none.
  std::chrono::milliseconds watchdog{0};
  // Given the watchdog's line when it must end the process itself (the program makes no call):
  // the last thing said. Standard error, begun with the application's name, when empty.
  std::function<void(const std::string&)> lastWords;
};

// Why the simulator stopped a run, as it tells the user: one line, and the exit status.
struct Stop {
  std::string message;  // empty when it has been said already
  int status = kSimulatorFailure;
  bool machineFault = false;  // the simulated machine could not go on (with --strict: a misuse)
};

// The failure the exception is, as the user is told it: a device::Failure with its own status,
// a machine fault, any other exception as the simulator's own failure (status 125).
Stop stopOf(const std::exception_ptr& error);

// How a run ended: the program's own end, or the simulator's stop.
struct RunEnd {
  machine::RunResult result;
  std::optional<Stop> stopped;
};

class Watchdog;

class Run {
 public:
  // Boots the machine afresh and makes the environment resident (unless setup says not).
  Run(machine::Machine& m, const RunSetup& setup);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  machine::Machine& machine() { return machine_; }
  const RunSetup& setup() const { return setup_; }
  // Null when no environment is resident.
  scribant::Environment* environment() { return env_.get(); }
  // The device the environment takes its input from and shows the display on.
  void attach(device::Device* device);
  // Boots the machine afresh and makes the environment resident again, as at the start.
  void boot();
  // Loads the program, as DOS loads it from its file; play() does it when it has not been done.
  void load();
  // Runs the program to its end, under the watchdog if the setup asks for one; every failure on
  // the way is caught and told as a Stop. The device is detached when it returns.
  RunEnd play();

 private:
  machine::Machine& machine_;
  const RunSetup& setup_;
  std::unique_ptr<scribant::Environment> env_;
  device::Device* device_ = nullptr;
  bool loaded_ = false;
  std::unique_ptr<Watchdog> dog_;  // made at the first play that has one, kept for later plays
};

// Runs the program with the options: a single run, or a horde; the process's exit status. The
// program's host path (its executable's) is given to the program as a DOS path (placeProgram).
// The application's name begins the simulator's messages and is the window's title and the
// stem of its pictures. Every failure ends as one line on standard error and its status.
// resourceSource is the application's resource source, which --watch compiles again (empty
// when none is known: --watch then watches the program's resource files).
int run(const Options& options, machine::Machine::ProgramEntry entry, const std::string& hostPath,
        const std::string& appName, const std::string& resourceSource = {});

// The full host path of the running executable.
std::string programPath(const char* argv0);

// The program's own path as DOS gives it, "Z:\latchet" say: its file's name on a drive whose
// directory is the program's. That is a drive of the map when one maps that very directory
// (C:, when the program is in the current directory), else a drive of its own, added to the
// map: the last letter from Z: down that no drive takes. Throws device::Failure (a usage error)
// when every letter is taken.
std::string placeProgram(const std::string& hostPath,
                         std::vector<std::pair<char, std::string>>& drives);

}  // namespace simulator

#include "simulator/run.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "device/png.h"
#include "device/script.h"
#include "device/script_player.h"
#include "scribant/environment.h"

namespace simulator {

namespace {

int failure(const std::string& message, int status) {
  std::cerr << "latchet: " << message << "\n";
  return status;
}

}  // namespace

std::string programPath(const char* argv0) {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    return self.string();
  }
  return std::filesystem::absolute(argv0, ec).string();
}

int run(const Options& o, machine::Machine::ProgramEntry entry, const std::string& path) {
  // Everything that can be refused is refused before anything runs.
  std::optional<device::Script> script;
  if (o.script) {
    try {
      script = device::loadScript(*o.script);
    } catch (const device::ScriptError& e) {
      return failure(std::string("bad script:\n") + e.what(), kUsageError);
    } catch (const std::exception& e) {
      return failure(e.what(), kUsageError);
    }
  } else if (!o.noScribant) {
    return failure(
        "no input: give the pen and key input as a script with --script FILE "
        "(see latchet --help and docs/script.md)",
        kUsageError);
  }
  scribant::FaultPlan faults;
  for (const std::string& spec : o.faults) {
    if (const auto problem = faults.add(spec)) {
      return failure("--fail " + spec + ": " + *problem, kUsageError);
    }
  }
  std::unique_ptr<std::ofstream> traceFile;
  if (o.trace && *o.trace != "-") {
    traceFile = std::make_unique<std::ofstream>(*o.trace);
    if (!*traceFile) {
      return failure("cannot write the trace to " + *o.trace, kUsageError);
    }
  }

  machine::Machine m(machine::Console::Mode::HostStdout);
  m.boot();
  std::unique_ptr<scribant::Environment> env;
  std::unique_ptr<device::ScriptPlayer> player;
  if (!o.noScribant) {
    env = std::make_unique<scribant::Environment>(m);
    env->faults() = faults;
    env->trace().setKeep(false);
    if (o.trace) {
      std::ostream& out = traceFile ? *traceFile : std::cerr;
      env->trace().setSink([&out](const std::string& line) { out << line << "\n" << std::flush; });
    }
    player = std::make_unique<device::ScriptPlayer>(std::move(*script),
                                                    [&m] { return scribant::displayImageOf(m); });
    env->attach(player.get());
  }
  m.loadProgram({path});
  machine::RunResult result;
  try {
    result = m.runProgram(entry);
  } catch (const device::SnapshotError& e) {
    return failure(e.what(), kSimulatorFailure);
  } catch (const machine::MachineFault& e) {
    return failure(std::string("the machine stopped: ") + e.what(), kSimulatorFailure);
  }
  if (o.snap) {
    try {
      device::writePng(*o.snap, scribant::displayImageOf(m));
    } catch (const std::exception& e) {
      return failure(std::string("--snap: ") + e.what(), kSimulatorFailure);
    }
  }
  return result.exited ? result.status : 0;
}

}  // namespace simulator

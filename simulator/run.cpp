#include "simulator/run.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "device/png.h"
#include "device/replace_file.h"
#include "device/script.h"
#include "device/script_player.h"
#include "scribant/environment.h"
#include "simulator/trace_file.h"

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
      // A file that cannot be read is one line; problems of the lines follow a heading.
      const bool unreadable = e.problems().size() == 1 && e.problems()[0].line == 0;
      return failure(std::string(unreadable ? "" : "bad script:\n") + e.what(), kUsageError);
    } catch (const std::exception& e) {
      return failure(*o.script + ": " + e.what(), kUsageError);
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
  // The picture of the end gets its file now, so that a name that cannot be written is
  // refused before the run; it is put in place when the program has ended.
  std::unique_ptr<device::ReplacingFile> snapFile;
  if (o.snap) {
    try {
      snapFile = std::make_unique<device::ReplacingFile>(*o.snap);
    } catch (const device::FileError& e) {
      return failure(std::string("--snap ") + e.what(), kUsageError);
    }
  }
  std::unique_ptr<TraceFile> traceFile;
  if (o.trace) {
    try {
      traceFile = std::make_unique<TraceFile>(*o.trace);
    } catch (const TraceFileError& e) {
      return failure(e.what(), kUsageError);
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
    if (traceFile) {
      env->trace().setSink([&traceFile](const std::string& line) { traceFile->write(line); });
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
  } catch (const TraceFileError& e) {
    return failure(e.what(), kSimulatorFailure);
  } catch (const machine::MachineFault& e) {
    return failure(std::string("the machine stopped: ") + e.what(), kSimulatorFailure);
  }
  try {
    if (traceFile) {
      traceFile->close();
    }
  } catch (const TraceFileError& e) {
    return failure(e.what(), kSimulatorFailure);
  }
  if (snapFile) {
    try {
      snapFile->commit(device::encodePng(scribant::displayImageOf(m)));
    } catch (const std::exception& e) {
      return failure(std::string("--snap ") + e.what(), kSimulatorFailure);
    }
  }
  return result.exited ? result.status : 0;
}

}  // namespace simulator

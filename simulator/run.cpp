#include "simulator/run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "device/gremlins.h"
#include "device/png.h"
#include "device/recorder.h"
#include "device/replace_file.h"
#include "device/script.h"
#include "device/script_player.h"
#include "scribant/environment.h"
#include "scribant/forms/symbols.h"
#include "simulator/devices.h"
#include "simulator/gremlin_view.h"
#include "simulator/horde.h"
#include "simulator/trace_file.h"

namespace simulator {

namespace {

int failure(const std::string& appName, const std::string& message, int status) {
  std::cerr << appName << ": " << message << "\n";
  return status;
}

// Whether two names are one file: the same file where both exist, else the same path.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec) && !ec) {
    return true;
  }
  const auto full = [](const std::string& name) {
    std::error_code ignored;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(name, ignored), ignored);
  };
  return full(a) == full(b);
}

// The files a run reads and writes, where one names another: the problem, or empty. A file
// written over another would lose it (the script being played, the record of the run).
std::string fileClash(const Options& o) {
  std::vector<std::pair<std::string, std::string>> files;  // option, file
  if (o.script) {
    files.emplace_back("--script", *o.script);
  }
  if (o.record) {
    files.emplace_back("--record", *o.record);
  }
  if (o.trace && *o.trace != "-") {
    files.emplace_back("--trace", *o.trace);
  }
  if (o.snap) {
    files.emplace_back("--snap", *o.snap);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (sameFile(files[i].second, files[j].second)) {
        return files[j].first + " " + files[j].second + ": the same file as " + files[i].first +
               " " + files[i].second + "; give each its own file";
      }
    }
  }
  return {};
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

int run(const Options& o, machine::Machine::ProgramEntry entry, const std::string& path,
        const std::string& appName) {
  const auto fail = [&appName](const std::string& message, int status) {
    return failure(appName, message, status);
  };
  // Everything that can be refused is refused before anything runs.
  std::optional<device::Script> script;
  if (o.script) {
    try {
      script = device::loadScript(*o.script);
    } catch (const device::ScriptError& e) {
      // A file that cannot be read is one line; problems of the lines follow a heading.
      const bool unreadable = e.problems().size() == 1 && e.problems()[0].line == 0;
      return fail(std::string(unreadable ? "" : "bad script:\n") + e.what(), kUsageError);
    } catch (const std::exception& e) {
      return fail(*o.script + ": " + e.what(), kUsageError);
    }
  }
  if (const std::string conflict = deviceConflict(o); !conflict.empty()) {
    return fail(conflict, kUsageError);
  }
  if (const std::string clash = fileClash(o); !clash.empty()) {
    return fail(clash, kUsageError);
  }
  scribant::FaultPlan faults;
  for (const std::string& spec : o.faults) {
    if (const auto problem = faults.add(spec)) {
      return fail("--fail " + spec + ": " + *problem, kUsageError);
    }
  }
  // The drive map: the directories given, C: the current directory unless given.
  std::vector<std::pair<char, std::string>> drives;
  bool haveC = false;
  for (const auto& [letter, directory] : o.drives) {
    std::error_code ec;
    const auto status = std::filesystem::status(directory, ec);
    if (!std::filesystem::is_directory(status)) {
      const std::string why = std::filesystem::exists(status) ? "not a directory"
                              : ec && ec != std::errc::no_such_file_or_directory
                                  ? ec.message()
                                  : "no such directory";
      return fail("--drive " + std::string(1, letter) + "=" + directory + ": " + why, kUsageError);
    }
    drives.emplace_back(letter,
                        std::filesystem::absolute(directory, ec).lexically_normal().string());
    haveC = haveC || letter == 'C';
  }
  if (!haveC) {
    std::error_code ec;
    drives.emplace_back('C', std::filesystem::current_path(ec).string());
  }
  if (o.horde) {
    std::string problem;
    RunSetup setup;
    setup.entry = entry;
    setup.path = path;
    setup.appName = appName;
    setup.drives = drives;
    setup.faults = o.faults;
    setup.strict = o.strict;
    if (o.strict) {
      setup.replayOptions += " --strict";
    }
    for (const std::string& fault : o.faults) {
      setup.replayOptions += " --fail " + fault;
    }
    for (const auto& [letter, directory] : o.drives) {
      setup.replayOptions += " --drive " + std::string(1, letter) + "=" + directory;
    }
    return runHorde(*parseHordePlan(*o.horde, &problem), setup, std::cout);
  }
  // The picture of the end gets its file now, so that a name that cannot be written is
  // refused before the run; it is put in place when the program has ended.
  std::unique_ptr<device::ReplacingFile> snapFile;
  if (o.snap) {
    try {
      snapFile = std::make_unique<device::ReplacingFile>(*o.snap);
    } catch (const device::FileError& e) {
      return fail(std::string("--snap ") + e.what(), kUsageError);
    }
  }
  std::unique_ptr<TraceFile> traceFile;
  if (o.trace) {
    try {
      traceFile = std::make_unique<TraceFile>(*o.trace);
    } catch (const TraceFileError& e) {
      return fail(e.what(), kUsageError);
    }
  }
  // The record's file is checked before the run, but emptied only once a device is open to
  // record from: a run refused before that leaves a file that was there as it was.
  const bool recording = o.record && !o.noScribant;
  if (recording) {
    std::error_code ignored;
    const bool existed = std::filesystem::exists(*o.record, ignored);
    std::ofstream probe(*o.record, std::ios::app);
    const int error = errno;
    const bool writable = static_cast<bool>(probe);
    probe.close();
    if (!existed) {
      std::filesystem::remove(*o.record, ignored);
    }
    if (!writable) {
      return fail("--record: cannot write " + *o.record + ": " + std::strerror(error), kUsageError);
    }
  }
  std::unique_ptr<std::ofstream> recordFile;

  machine::Machine m(machine::Console::Mode::HostStdout);
  m.boot();
  // The program's misuse: a line on standard error each (kept until a terminal view is gone),
  // or under --strict a machine fault at the first.
  m.misuse().setStrict(o.strict);
  std::vector<std::string> heldMisuse;
  bool holdMisuse = false;
  m.misuse().setOutput([&](const std::string& line) {
    if (holdMisuse) {
      heldMisuse.push_back(line);
    } else {
      fail(line, 0);
    }
  });
  for (const auto& [letter, directory] : drives) {
    m.dos().drives().map(letter, directory);
  }
  std::unique_ptr<scribant::Environment> env;
  OpenedDevice opened;
  std::unique_ptr<device::Recorder> recorder;
  if (!o.noScribant) {
    env = std::make_unique<scribant::Environment>(m);
    env->faults() = faults;
    env->trace().setKeep(false);
    if (traceFile) {
      env->trace().setSink([&traceFile](const std::string& line) { traceFile->write(line); });
    }
    if (o.gremlins) {
      std::string problem;
      opened.device = std::make_unique<device::GremlinDevice>(
          *device::parseGremlinPlan(*o.gremlins, &problem), [&env] { return gremlinView(*env); });
      opened.name = "gremlins";
    } else {
      opened = openDevice(
          o, script, [&m] { return scribant::displayImageOf(m); }, appName);
    }
    if (!opened.drawsOnTerminal) {
      for (const std::string& reason : opened.reasons) {
        fail(reason, 0);
      }
    }
    if (!opened.device) {
      if (o.device) {
        return kUsageError;
      }
      return fail("no input: give the pen and key input as a script with --script FILE (see " +
                      appName + " --help and docs/script.md)",
                  kUsageError);
    }
    if (auto* player = dynamic_cast<device::ScriptPlayer*>(opened.device.get())) {
      // A script's pen lines may name objects of the active form by symbol.
      player->locateWith(scribant::symbolLocator(*env));
    }
    device::Device* attached = opened.device.get();
    if (recording) {
      recordFile = std::make_unique<std::ofstream>(*o.record);
      if (!*recordFile) {
        const std::string why = std::strerror(errno);
        opened.device.reset();  // a terminal is given back before this is said
        return fail("--record: cannot write " + *o.record + ": " + why, kUsageError);
      }
      recorder = std::make_unique<device::Recorder>(
          *opened.device, *recordFile,
          "Input given to " + appName + " on the " + opened.name +
              " device; replay it with: " + appName + " --script " + *o.record);
      attached = recorder.get();
    }
    env->attach(attached);
    if (opened.drawsOnTerminal) {
      m.console().setMode(machine::Console::Mode::Capture);  // shown when the view is gone
      holdMisuse = true;
    }
  }
  m.loadProgram({path});
  machine::RunResult result;
  std::string stopped;  // why the simulator stopped the run, if it did
  int stoppedStatus = kSimulatorFailure;
  try {
    result = m.runProgram(entry);
  } catch (const device::CheckFailure& e) {
    stopped = e.what();
    stoppedStatus = kCheckFailed;
  } catch (const device::SymbolError& e) {
    stopped = e.what();
    stoppedStatus = kCheckFailed;
  } catch (const device::SnapshotError& e) {
    stopped = e.what();
  } catch (const device::ScriptError& e) {
    stopped = e.what();  // the script file could not be read again as it was played
  } catch (const TraceFileError& e) {
    stopped = e.what();
  } catch (const machine::MachineFault& e) {
    stopped = std::string("the machine stopped: ") + e.what();
  }

  // The terminal is given back before anything more is said on it.
  if (env) {
    env->attach(nullptr);
  }
  const bool recordFailed = recorder && (recorder->failed() || !recordFile->flush());
  recorder.reset();
  opened.device.reset();
  if (opened.drawsOnTerminal) {
    std::cout << m.console().captured() << std::flush;
    for (const std::string& reason : opened.reasons) {
      fail(reason, 0);
    }
  }
  holdMisuse = false;
  for (const std::string& line : heldMisuse) {
    fail(line, 0);
  }
  if (!stopped.empty()) {
    return fail(stopped, stoppedStatus);
  }
  if (recordFailed) {
    return fail("--record " + *o.record + ": the record could not be written whole",
                kSimulatorFailure);
  }
  try {
    if (traceFile) {
      traceFile->close();
    }
  } catch (const TraceFileError& e) {
    return fail(e.what(), kSimulatorFailure);
  }
  if (snapFile) {
    try {
      snapFile->commit(device::encodePng(scribant::displayImageOf(m)));
    } catch (const std::exception& e) {
      return fail(std::string("--snap ") + e.what(), kSimulatorFailure);
    }
  }
  return result.exited ? result.status : 0;
}

}  // namespace simulator

/*
 * Boots the machine, plays the program on it and turns failures into a message and an exit status.
 * run() has prepare() check the options, fills a RunSetup from them and hands it to a watched run,
 * a horde or a single run. A Run boots in its constructor; the caller then attaches a device and
 * calls play(), which detaches it again, so a further play needs another attach().
 */
#include "simulator/run.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "machine/fault.h"
#include "simulator/horde.h"
#include "simulator/preparation.h"
#include "simulator/single_run.h"
#include "simulator/watch.h"
#include "simulator/watchdog.h"

namespace simulator {

// Rethrows to sort by type. std::exception comes after the specific types, since it would take any
// of them that derive from it.
Stop stopOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const device::Failure& e) {
    return Stop{e.what(), e.status()};
  } catch (const machine::MachineFault& e) {
    return Stop{std::string("the machine stopped: ") + e.what(), kSimulatorFailure, true};
  } catch (const std::exception& e) {
    return Stop{std::string("the simulator failed: ") + e.what(), kSimulatorFailure};
  } catch (...) {
    return Stop{"the simulator failed: an exception of no known type", kSimulatorFailure};
  }
}

// Only a reference to setup is kept, and boot() and play() read it again, so it must outlive the
// Run.
Run::Run(machine::Machine& m, const RunSetup& setup) : machine_(m), setup_(setup) {
  boot();
}

void Run::boot() {
  machine::Machine& m = machine_;
  const RunSetup& setup = setup_;
  // Detaches while the old environment still exists, and clears device_, so the caller must attach
  // again after a boot.
  attach(nullptr);
  env_.reset();
  loaded_ = false;
  m.boot();
  m.console().clear();
  m.misuse().setStrict(setup.strict);
  m.misuse().setOutput(setup.misuse ? setup.misuse
                                    : [](const std::string& line) { std::cerr << line << "\n"; });
  for (const auto& [letter, directory] : setup.drives) {
    m.dos().drives().map(letter, directory);
  }
  m.dos().setBeforeWrite(setup.beforeWrite);
  // env_ stays null from here on; attach() and play() test for that.
  if (!setup.resident) {
    return;
  }
  env_ = std::make_unique<scribant::Environment>(m);
  env_->faults() = setup.faults;
  env_->trace().setKeep(false);
  if (setup.trace) {
    env_->trace().setSink(setup.trace);
  }
  env_->setProfile(setup.profile);
}

Run::~Run() {
  attach(nullptr);
}  // the watchdog's thread ends with it

void Run::attach(device::Device* device) {
  device_ = device;
  if (env_) {
    env_->attach(device);
  }
}

void Run::load() {
  machine_.loadProgram({setup_.path});
  loaded_ = true;
}

RunEnd Run::play() {
  if (!loaded_) {
    load();
  }
  RunEnd end;
  // Lives until play() returns, because the environment is attached to it during the run.
  std::optional<Watchdog::Guard> guard;
  if (setup_.watchdog.count() > 0) {
    if (!dog_) {
      const std::string app = setup_.appName;
      dog_ = std::make_unique<Watchdog>(
          machine_, setup_.watchdog,
          [this] {
            // Looks at env_ when called, not when made: the watchdog is kept across boot(), which
            // replaces the environment.
            return env_ ? env_->misuseGuide().situation()
                        : std::string("no environment resident");
          },
          setup_.lastWords ? setup_.lastWords : [app](const std::string& line) {
            std::cerr << app << ": the machine stopped: " << line << "\n" << std::flush;
          });
    }
    if (device_ != nullptr && env_) {
      guard.emplace(*dog_, *device_);
      // Goes to the environment directly, not through attach(), so device_ still names the
      // caller's device.
      env_->attach(&*guard);
    }
    dog_->running();
  }
  try {
    end.result = machine_.runProgram(setup_.entry);
  } catch (...) {
    end.stopped = stopOf(std::current_exception());
  }
  // Reached after a failure too, as the catch above swallows it; the watchdog must not count time
  // between plays.
  if (dog_) {
    dog_->idle();
  }
  // Must come before guard is destroyed, or the environment would be left attached to a dead
  // object.
  attach(nullptr);
  return end;
}

std::string placeProgram(const std::string& hostPath,
                         std::vector<std::pair<char, std::string>>& drives) {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(hostPath, ec).lexically_normal();
  const std::filesystem::path directory = file.parent_path();
  const std::string name = file.filename().string();
  for (const auto& [letter, mapped] : drives) {
    // A mapped directory that cannot be compared sets ec and is passed over.
    if (std::filesystem::equivalent(directory, mapped, ec) && !ec) {
      return std::string{letter, ':', '\\'} + name;
    }
  }
  // With Z: and C: mapped to other directories, the program gets Y:, and drives gains that entry
  // for the machine to map at boot.
  for (char letter = 'Z'; letter >= 'A'; --letter) {
    const bool taken = std::any_of(drives.begin(), drives.end(),
                                   [letter](const auto& drive) { return drive.first == letter; });
    if (!taken) {
      drives.emplace_back(letter, directory.string());
      return std::string{letter, ':', '\\'} + name;
    }
  }
  throw device::Failure(
      "every drive letter from A: to Z: is given by --drive: leave one for "
      "the program's own directory, " +
          directory.string(),
      kUsageError);
}

std::string programPath(const char* argv0) {
  std::error_code ec;
  // Where this link cannot be read, argv0 is resolved against the current directory instead.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    return self.string();
  }
  return std::filesystem::absolute(argv0, ec).string();
}

int run(const Options& o, machine::Machine::ProgramEntry entry, const std::string& hostPath,
        const std::string& appName, const std::string& resourceSource) {
  try {
    Preparation preparation = prepare(o);
    RunSetup setup;
    setup.entry = entry;
    setup.appName = appName;
    setup.drives = preparation.drives;
    setup.faults = preparation.faults;
    setup.strict = o.strict;
    setup.resident = !o.noScribant;
    setup.watchdog = watchdogFor(o);
    if (o.watch) {
      return runWatched(o, preparation, std::move(setup), resourceSource, hostPath);
    }
    // May add a drive to setup.drives, so it comes before any Run boots with this setup.
    setup.path = placeProgram(hostPath, setup.drives);
    if (o.horde) {
      std::string problem;
      return runHorde(*parseHordePlan(*o.horde, &problem), setup, replayArguments(o), std::cout,
                      o.summary == "json" ? SummaryFormat::Json : SummaryFormat::Text);
    }
    return runSingle(o, preparation, std::move(setup));
  } catch (...) {
    const Stop stop = stopOf(std::current_exception());
    // An empty message has been told already; its status is still returned.
    if (!stop.message.empty()) {
      std::cerr << appName << ": " << stop.message << "\n" << std::flush;
    }
    return stop.status;
  }
}

}  // namespace simulator

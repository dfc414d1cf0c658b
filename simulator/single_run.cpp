#include "simulator/single_run.h"

#include <iostream>

#include "device/png.h"
#include "scribant/forms/symbols.h"
#include "scribant/profile.h"
#include "simulator/bounds_view.h"
#include "simulator/device_chain.h"
#include "simulator/gremlin_view.h"

namespace simulator {

namespace {

// The simulator's lines on standard error, each begun with the application's name; held while a
// device draws on the terminal, and said when it has given the terminal back.
class Messages {
 public:
  explicit Messages(std::string appName) : appName_(std::move(appName)) {}
  void say(const std::string& line) {
    if (holding_) {
      held_.push_back(line);
    } else {
      std::cerr << appName_ << ": " << line << "\n" << std::flush;
    }
  }
  void hold() { holding_ = true; }
  void release() {
    holding_ = false;
    for (const std::string& line : held_) {
      say(line);
    }
    held_.clear();
  }

 private:
  std::string appName_;
  std::vector<std::string> held_;
  bool holding_ = false;
};

// The device chain for the options, on the run's environment (the one resident now: a watched
// session boots again with another); a usage failure when no device opens. idle is given to a
// device a person works.
DeviceChain openChain(const Options& o, Preparation& p, Run& run, const std::string& appName,
                      Messages& messages, device::IdleCheck idle) {
  // The golden pictures a script's checks write are said like the simulator's other lines.
  const device::PlayerOptions player{
      .updateGolden = o.updateGolden,
      .report = [&messages](const std::string& line) { messages.say(line); }};
  device::DeviceContext context{.options = o.values,
                                .display = [&run] { return run.environment()->displayImage(); },
                                .appName = appName,
                                .script = &p.script,
                                .player = player,
                                .locator =
                                    [&run](const device::Place& place) {
                                      return scribant::symbolLocator(*run.environment())(place);
                                    },
                                .gremlinView = [&run] { return gremlinView(*run.environment()); },
                                .idle = std::move(idle),
                                .bounds = [&run] { return boundsView(*run.environment()); }};
  DeviceChain chain = openDevices(o, context);
  if (!chain.drawsOnTerminal) {
    for (const std::string& reason : chain.reasons) {
      messages.say(reason);
    }
  }
  if (chain.device) {
    return chain;
  }
  if (o.device) {
    throw device::Failure("", kUsageError);  // its reason has been said
  }
  throw device::Failure(
      "no input: give the pen and key input as a script with --script FILE "
      "(see " +
          appName + " --help and docs/script.md)",
      kUsageError);
}

// What the run leaves written: the trace closed, the picture of the end put in place.
void finishFiles(Preparation& p, const machine::Machine& m) {
  if (p.trace) {
    p.trace->close();
  }
  if (p.snap) {
    try {
      p.snap->commit(device::encodePng(scribant::displayImageOf(m)));
    } catch (const std::exception& e) {
      throw device::Failure(std::string("--snap ") + e.what());
    }
  }
}

}  // namespace

int runSingle(const Options& o, Preparation& p, RunSetup setup, SessionWatch* watch) {
  Messages messages(setup.appName);
  setup.misuse = [&messages](const std::string& line) { messages.say(line); };
  if (p.trace) {
    setup.trace = [&p](const std::string& line) { p.trace->write(line); };
    setup.traceAgain = [&p](const std::string& line) { p.trace->restart(line); };
  }
  device::IdleCheck idle;
  if (watch != nullptr) {
    idle = watch->begin(setup, [&messages](const std::string& line) { messages.say(line); });
  }
  scribant::Profile profile;
  if (p.profile) {
    setup.profile = &profile;
  }
  machine::Machine m(machine::Console::Mode::HostStdout);
  Run run(m, setup);
  DeviceChain chain;
  if (run.environment() != nullptr) {
    chain = openChain(o, p, run, setup.appName, messages, std::move(idle));
    run.attach(chain.device.get());
    if (chain.drawsOnTerminal) {
      m.console().setMode(machine::Console::Mode::Capture);  // shown when the view is gone
      messages.hold();
    }
  }
  RunEnd end;
  if (watch != nullptr && chain.device) {
    end = watch->play(run, *chain.device, chain.interactive);
  } else {
    end = run.play();
  }
  profile.finish();
  std::exception_ptr unfinished;
  try {
    if (chain.device) {
      chain.device->finish();
    }
  } catch (...) {
    unfinished = std::current_exception();
  }
  chain.device.reset();  // a terminal is given back before anything more is said on it
  if (chain.drawsOnTerminal) {
    std::cout << m.console().captured() << std::flush;
    for (const std::string& reason : chain.reasons) {
      messages.say(reason);
    }
  }
  messages.release();
  if (p.profile) {
    p.profile->write(profile);  // also of a run the simulator stopped: it tells where it went
  }
  if (end.stopped) {
    throw device::Failure(end.stopped->message, end.stopped->status);
  }
  if (unfinished) {
    std::rethrow_exception(unfinished);
  }
  finishFiles(p, m);
  return end.result.exited ? end.result.status : 0;
}

}  // namespace simulator

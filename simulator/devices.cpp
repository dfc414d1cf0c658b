/*
 * Picks a device from the options and opens it, gathering a line of explanation for the choices
 * that fail. openDevice follows --device if given, then a loaded script, and otherwise tries the
 * window and then the terminal. The lambdas in it build the devices, and attempt turns their
 * DeviceUnavailable exceptions into reasons. deviceConflict is a separate check on the options
 * alone, and opens nothing.
 */
#include "simulator/devices.h"

#include <unistd.h>

#include "device/script_player.h"
#include "device/terminal/terminal_device.h"
#include "device/window/window_device.h"

namespace simulator {

namespace {

std::unique_ptr<device::Device> window(const Options& o, device::DisplaySource display,
                                       const std::string& appName) {
  device::window::WindowSettings settings;
  settings.title = appName;
  settings.pictureStem = appName;
  settings.scale = o.scale;
  // Any look but "classic" gives the panel.
  settings.look = o.look == "classic" ? device::window::Look::Classic : device::window::Look::Panel;
  return std::make_unique<device::window::WindowDevice>(std::move(display), settings);
}

// Why the terminal view cannot draw here, or empty.
std::string terminalRefusal(const Options& o) {
  std::string problem = device::terminal::terminalProblem(STDIN_FILENO, STDOUT_FILENO);
  // A trace to "-" is accepted when standard error is redirected, since it then stays off the
  // terminal.
  if (problem.empty() && o.trace == "-" && ::isatty(STDERR_FILENO) != 0) {
    problem =
        "the trace would go to standard error, which is the terminal the view draws on "
        "(give --trace FILE)";
  }
  return problem;
}

std::unique_ptr<device::Device> terminal(device::DisplaySource display,
                                         const std::string& appName) {
  device::terminal::TerminalSettings settings;
  settings.title = appName;
  settings.pictureStem = appName;
  return std::make_unique<device::terminal::TerminalDevice>(std::move(display), settings,
                                                            STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace

std::string deviceConflict(const Options& o) {
  // Without --device neither test applies: --script alone is enough to choose the headless device.
  if (o.device == "headless" && !o.script) {
    return "--device headless plays a script: give it with --script FILE";
  }
  if (o.device && *o.device != "headless" && o.script) {
    return "--script plays on the headless device, not with --device " + *o.device;
  }
  return {};
}

OpenedDevice openDevice(const Options& o, std::optional<device::Script>& script,
                        device::DisplaySource display, const std::string& appName) {
  OpenedDevice opened;
  // Only DeviceUnavailable becomes a reason; another exception leaves openDevice. name is set
  // after open() has returned, so a failure leaves it empty and device null.
  const auto attempt = [&](const std::string& name, auto&& open) {
    try {
      opened.device = open();
      opened.name = name;
      opened.drawsOnTerminal = name == "terminal";
    } catch (const device::DeviceUnavailable& e) {
      opened.reasons.push_back("no " + name + ": " + e.what());
    }
    return opened.device != nullptr;
  };
  // Moves the script out, so this can run once, and script must hold a value by then.
  const auto headless = [&] {
    device::PlayerOptions player;
    player.updateGolden = o.updateGolden;
    return std::make_unique<device::ScriptPlayer>(std::move(*script), display, player);
  };
  // display is passed on as a copy, so the terminal can still be given it when the window fails to
  // open.
  const auto aWindow = [&] { return window(o, display, appName); };
  const auto aTerminal = [&] {
    // Thrown so that attempt records the refusal like a failure of the device itself, also when
    // --device terminal bypasses tryIf.
    if (const std::string refusal = terminalRefusal(o); !refusal.empty()) {
      throw device::DeviceUnavailable(refusal);
    }
    return terminal(display, appName);
  };

  if (o.device) {
    if (*o.device == "headless") {
      attempt("headless", headless);
    } else if (*o.device == "window") {
      attempt("window", aWindow);
    } else {
      attempt("terminal", aTerminal);
    }
    return opened;
  }
  if (script) {
    attempt("headless", headless);
    return opened;
  }
  // No display or no terminal at all is worth a line only when no device opens: then every
  // reason is given, in the order of the choices.
  std::vector<std::string> all;
  const auto tryIf = [&](const std::string& name, const std::string& problem, auto&& open) {
    if (!problem.empty()) {
      all.push_back("no " + name + ": " + problem);
      return false;
    }
    // attempt appends to opened.reasons; what it added is copied to all, which also holds the
    // problems found without an attempt.
    const std::size_t before = opened.reasons.size();
    const bool ok = attempt(name, open);
    all.insert(all.end(), opened.reasons.begin() + static_cast<std::ptrdiff_t>(before),
               opened.reasons.end());
    return ok;
  };
  // terminalRefusal is not evaluated once the window has opened. If the window throws on opening
  // and the terminal then opens, that one line stays in reasons; a problem from windowProblem is
  // dropped in the same case.
  if (tryIf("window", device::window::windowProblem(), aWindow) ||
      tryIf("terminal", terminalRefusal(o), aTerminal)) {
    return opened;
  }
  // Assigned, not appended: all already contains the lines in opened.reasons, which would
  // otherwise appear twice.
  opened.reasons = all;
  return opened;
}

}  // namespace simulator

// Choosing and opening the device a run takes its input from and shows the display on.
//
// --device names it; otherwise: with --script the headless device; else the desktop window
// where there is a display; else the terminal view where standard input and output are a
// terminal; else none, and the run is refused. Every choice that fails gives one line that
// says why.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/script.h"
#include "simulator/options.h"

namespace simulator {

struct OpenedDevice {
  std::unique_ptr<device::Device> device;  // null when none could be opened
  std::string name;                        // "window", "terminal" or "headless"
  // One line for each choice that failed, as "no window: no display: ...".
  std::vector<std::string> reasons;
  // The device draws on the terminal of standard output.
  bool drawsOnTerminal = false;
};

// A device named together with options it cannot take (--device window with --script, ...):
// the problem, or empty.
std::string deviceConflict(const Options& options);

// Opens the device for the options. script is the loaded --script, if any (the headless device
// takes it); appName names the application (the window's title, the pictures' names).
OpenedDevice openDevice(const Options& options, std::optional<device::Script>& script,
                        device::DisplaySource display, const std::string& appName);

}  // namespace simulator

// Choosing and opening the device a run takes its input from and shows the display on, from the
// device catalog, and the wrappers the options turn on around it.
//
// The device: the one chosen by an option of its own (--gremlins); else the one --device names;
// else with --script the one that plays scripts; else the first of the interactive devices (the
// desktop window, then the terminal view) that can open here. Every choice that fails gives one
// line that says why.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/catalog.h"
#include "device/device.h"
#include "simulator/options.h"

namespace simulator {

struct DeviceChain {
  // The outermost wrapper, or the device itself: what the environment is given. Null when no
  // device could be opened.
  std::unique_ptr<device::Device> device;
  std::string name;  // the device's name ("window"), whatever wraps it
  // The device draws on the terminal of standard output.
  bool drawsOnTerminal = false;
  // A person works the device (the window, the terminal).
  bool interactive = false;
  // One line for each choice that failed, as "no window: no display: ...".
  std::vector<std::string> reasons;
};

// Opens the device for the options and wraps it; context.deviceName is set on the way.
DeviceChain openDevices(const Options& options, device::DeviceContext& context);

}  // namespace simulator

// The one seam between the environment and a device of the pen computer: its display panel,
// its pen and keyboard, and its clock. The headless script player, the desktop window and the
// terminal view implement it; the environment never knows which one it has.
//
// A device reads the picture it shows through the DisplaySource it was made with (the display
// memory as an image, in the display's current orientation, so its size may change). The
// environment tells it when that picture may have changed and which rows did, as a display
// driver is told to flush a band of lines, and asks it for input, as a driver is asked to read.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "device/display.h"
#include "device/display_changes.h"
#include "device/input.h"

namespace device {

class Device {
 public:
  virtual ~Device() = default;

  // The display memory may have changed: a device that shows the picture asks changes which
  // rows changed since it last asked, reads the picture and redraws those rows; the others are
  // as it last read them. The environment calls this before every wait for input, so the panel
  // shows the answer to every input handed out before the next one is taken. A device that
  // shows nothing need not ask.
  virtual void displayChanged(DisplayChanges& /*changes*/) {}
  // The next input; an interactive device waits for it, blocking (no busy loop). nullopt: there
  // will be no more input (the script ended, the window was closed), now and on every later
  // call. Pen positions are in pixels of the picture the device shows.
  virtual std::optional<Input> next() = 0;
  // The device clock, milliseconds since the device started: virtual for the script player,
  // real for a person's devices. Inputs are stamped with it.
  virtual std::uint32_t now() const = 0;
  // Whether it is already known, without waiting, that next() will give no more input.
  virtual bool ended() const { return false; }
  // The run has ended: what the device still holds is written out (a wrapper passes it on to the
  // device it wraps). Throws Failure when it cannot be.
  virtual void finish() {}
};

// A device that cannot be started here; what() is one line saying why ("no display: ...").
class DeviceUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace device

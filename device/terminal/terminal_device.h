// The terminal view: the display drawn in the terminal with braille characters (see layout.h),
// scaled to fit and redrawn when the terminal is resized; in the rows the environment says
// changed, only the cells that changed are rewritten; the pen from the terminal's mouse
// reports, keys from the keyboard (see input_parser.h), and a status line with the keys the
// device itself takes. F2 draws the bounds of the active form's objects over the picture, in
// colour (bounds_cells.h). It draws on the terminal's alternate screen, and gives the terminal
// back as it found it when it is destroyed.
#pragma once

#include <memory>
#include <string>

#include "device/bounds.h"
#include "device/device.h"
#include "device/input_loop.h"

namespace device::terminal {

struct TerminalSettings {
  std::string title;        // the application's name, shown in the status line
  std::string pictureStem;  // pictures are STEM-1.png, STEM-2.png, ...
  // Done now and then while the view waits for input; its note takes the status line while
  // there is one (see device/input_loop.h).
  IdleCheck idle = {};
  BoundsSource bounds = {};  // what F2 draws over the picture; none: F2 does nothing
  bool showBounds = false;   // the bounds are drawn from the start
};

// Why the terminal device cannot run on the descriptors (not a terminal, TERM unset or dumb),
// or empty when it can.
std::string terminalProblem(int inFd, int outFd);

class TerminalDevice final : public Device {
 public:
  // Takes the terminal over: raw input, the alternate screen, mouse reporting. Throws
  // DeviceUnavailable with the reason when it cannot.
  TerminalDevice(DisplaySource display, TerminalSettings settings, int inFd = 0, int outFd = 1);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void displayChanged(DisplayChanges& changes) override;
  std::optional<Input> next() override;
  std::uint32_t now() const override;
  bool ended() const override;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace device::terminal

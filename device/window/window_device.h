// The desktop window (SDL): the display at a whole scale, the mouse as the pen, the keyboard
// as the pen computer's keys.
//
// - The picture is redrawn in the rows the environment says changed, and put on the screen
//   again when the window is uncovered. Its size follows the display's
//   orientation; the window resizes with it.
// - The left mouse button is the pen: down, motion while down, up. Motion outside the window
//   while the button is held keeps the pen on the nearest edge of the picture; the pen lifts
//   where the button comes up, or where it last was if the window loses the keyboard focus.
// - Keys: Enter (also the keypad's), Escape, Tab, Backspace and the arrows are the
//   environment's keys, and every character typed (with Shift and the keyboard's layout) that
//   Latin-1 has; Ctrl+arrows move the keyboard pen 16 pixels (with Shift one pixel) and warp
//   the mouse pointer there, Ctrl+Space taps it; F2 shows or hides the bounds of the active
//   form's objects over the picture (device/bounds.h); F12 writes a picture of the display;
//   Ctrl+Q, like closing the window, ends the input.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "device/bounds.h"
#include "device/device.h"
#include "device/input_loop.h"

namespace device::window {

// How the panel looks: black ink on the light panel colour, or black on white.
enum class Look : std::uint8_t { Panel, Classic };

struct WindowSettings {
  std::string title;  // the window's title: the application's name
  int scale = 0;      // pixels of the screen a display pixel; 0: defaultScale()
  Look look = Look::Panel;
  std::string pictureStem;           // F12's pictures are STEM-1.png, STEM-2.png, ...
  std::ostream* messages = nullptr;  // where "picture written to ..." goes; nullptr: stderr
  // Done now and then while the window waits for input; its note follows the title, after a
  // dash (see device/input_loop.h).
  IdleCheck idle = {};
  BoundsSource bounds = {};          // what F2 draws; none: F2 does nothing
  bool showBounds = false;           // the bounds are drawn from the start
};

// The largest whole scale at which a picture of the size, with room for a title bar, fits a
// screen area of the size; at least 1.
int defaultScale(int pictureWidth, int pictureHeight, int usableWidth, int usableHeight);
inline constexpr int kTitleBarAllowance = 40;  // pixels of height kept for the title bar
inline constexpr int kMaxScale = 16;

class WindowDevice final : public Device {
 public:
  // Opens the window. Throws DeviceUnavailable when there is no display or SDL cannot start.
  WindowDevice(DisplaySource display, WindowSettings settings);
  ~WindowDevice() override;
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  void displayChanged(DisplayChanges& changes) override;
  std::optional<Input> next() override;
  std::uint32_t now() const override;
  bool ended() const override;

  // The scale in use.
  int scale() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Why a window cannot open here (no display named in the environment), or empty when one may.
std::string windowProblem();

}  // namespace device::window

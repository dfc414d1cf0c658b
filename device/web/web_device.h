// The web page's device: the display on the page's canvas, the page's pointer (mouse, touch,
// pen) as the pen and its keyboard as the pen computer's keys, the way the desktop window has
// them (device/window/window_device.h). The page itself is device/web/page/; the device reaches
// it through the bridge (page_bridge.h), and waits for its input without blocking the browser.
//
// Given a script, the device plays it instead of the page's input, as the headless player
// does (same inputs, same clock, same pictures), and shows the display as it goes: about once
// a frame of the browser, when it lets the browser run, and as the program left it at the end.
//
// F2 in the page shows or hides the bounds of the active form's objects over the display, as
// the window does (device/bounds.h): the device draws them on a layer of its own, which the page
// draws over the canvas; the display memory and the pictures are the display alone.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "device/bounds.h"
#include "device/clock.h"
#include "device/device.h"
#include "device/input_loop.h"
#include "device/script_player.h"
#include "device/web/web_events.h"

namespace device::web {

class WebDevice final : public Device {
 public:
  // player: the script to play instead of the page's input; null for the page's input.
  // bounds: what F2 shows (none: F2 does nothing), shown from the start if boundsFromStart.
  WebDevice(DisplaySource display, std::unique_ptr<ScriptPlayer> player, BoundsSource bounds = {},
            bool boundsFromStart = false);

  void displayChanged(DisplayChanges& changes) override;
  std::optional<Input> next() override;
  std::uint32_t now() const override;
  bool ended() const override;
  // The program has ended: the page keeps the display as the program left it, without the
  // bounds (no form is active any more).
  void finish() override;

 private:
  void show(int first, int end) const;
  // Hands the page the bounds drawn on a layer of the picture's size, or none when they are off.
  void showBounds();
  void toggleBounds();
  void take(const PageEvent& e);

  DisplaySource display_;
  std::unique_ptr<ScriptPlayer> player_;
  DisplayImage picture_;
  InputLoop input_;
  ShownBounds bounds_;
  std::vector<std::uint32_t> layer_;
  // While a script plays: when the page was last shown the display (on the device's real
  // clock), and whether the browser is to run before the next input.
  RealClock clock_;
  std::uint32_t lastFrame_ = 0;
  bool frameDue_ = false;
};

// How long a script plays between two frames of the page, in milliseconds.
inline constexpr std::uint32_t kFrameMs = 16;

}  // namespace device::web

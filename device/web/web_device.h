// The web page's device: the display on the page's canvas, the page's pointer (mouse, touch,
// pen) as the pen and its keyboard as the pen computer's keys, the way the desktop window has
// them (device/window/window_device.h). The page itself is device/web/page/; the device reaches
// it through the bridge (page_bridge.h), and waits for its input without blocking the browser.
//
// Given a script, the device plays it instead of the page's input, as the headless player
// does (same inputs, same clock, same pictures), and shows the display as it goes: about once
// a frame of the browser, when it lets the browser run, and as the program left it at the end.
#pragma once

#include <memory>
#include <optional>

#include "device/clock.h"
#include "device/device.h"
#include "device/input_loop.h"
#include "device/script_player.h"
#include "device/web/web_events.h"

namespace device::web {

class WebDevice final : public Device {
 public:
  // player: the script to play instead of the page's input; null for the page's input.
  WebDevice(DisplaySource display, std::unique_ptr<ScriptPlayer> player);

  void displayChanged(DisplayChanges& changes) override;
  std::optional<Input> next() override;
  std::uint32_t now() const override;
  bool ended() const override;
  // The program has ended: the page keeps the display as the program left it.
  void finish() override;

 private:
  void show(int first, int end) const;
  void take(const PageEvent& e);

  DisplaySource display_;
  std::unique_ptr<ScriptPlayer> player_;
  DisplayImage picture_;
  InputLoop input_;
  // While a script plays: when the page was last shown the display (on the device's real
  // clock), and whether the browser is to run before the next input.
  RealClock clock_;
  std::uint32_t lastFrame_ = 0;
  bool frameDue_ = false;
};

// How long a script plays between two frames of the page, in milliseconds.
inline constexpr std::uint32_t kFrameMs = 16;

}  // namespace device::web

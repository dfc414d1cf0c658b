// The input side of a device that a person works (the window, the terminal view): the inputs
// given and not yet handed out, in order, each stamped with the device's real clock; the end of
// the input; and the pen, worked by a mouse (down, moves while down, up) or from the keyboard
// (KeyboardPen). The device feeds it from its own events and hands its next(), now() and
// ended() through.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "device/clock.h"
#include "device/display.h"
#include "device/input.h"
#include "device/keyboard_pen.h"

namespace device {

// What a device that a person works does now and then while it waits for input, when the
// simulator gives it something to do (the watch of the resources, simulator/watch.h): called
// before every wait and after one that has lasted kIdlePeriod or ended. It may throw, which
// ends the wait and the device's next() with that exception. Its answer is a note for the
// device to show beside the application's name (the window's title, the terminal's status
// line), or empty for none.
using IdleCheck = std::function<std::string()>;
inline constexpr std::chrono::milliseconds kIdlePeriod{200};

class InputLoop {
 public:
  // What is queued, one input a call; when nothing is, wait() (which blocks until the device's
  // own events come, and feeds them in here), then looks again. nullopt once the input ended
  // and the queue is empty, now and on every later call.
  std::optional<Input> next(const std::function<void()>& wait);
  std::uint32_t now() const { return clock_.now(); }
  // The input ends: no more is waited for, what is queued is still handed out.
  void end() { ending_ = true; }
  bool ending() const { return ending_; }
  bool ended() const { return ending_ && pending_.empty(); }

  // An input given now.
  void push(Input input);

  // The idle check, if any: a device with one waits at most kIdlePeriod at a time.
  void setIdle(IdleCheck idle) { idle_ = std::move(idle); }
  bool hasIdle() const { return static_cast<bool>(idle_); }
  // The idle check's last note, and whether it changed since the device last took it.
  const std::string& note() const { return note_; }
  bool takeNoteChange() { return std::exchange(noteChanged_, false); }

  // The mouse as the pen, at a point of the picture (of which the keyboard pen needs the size).
  // Down: unless the pen is down already; false when it was.
  bool penDown(Point at, const DisplayImage& picture);
  // The mouse moved: a move of the pen if it is down and moved. The keyboard pen follows the
  // mouse, down or not.
  void penMove(Point at, const DisplayImage& picture);
  // Up, if the pen is down.
  void penUp(Point at, const DisplayImage& picture);
  // Up where it last was, if the pen is down (the device lost the mouse).
  void lift();
  bool penIsDown() const { return penDown_; }
  Point lastPen() const { return lastPen_; }

  // The keyboard pen: a pointer that keys move, and a tap there (down, then up), unless the pen
  // is down; false when it was.
  void movePointer(KeyboardPen::Direction direction, bool fine, const DisplayImage& picture) {
    pointer_.move(direction, fine, picture.width, picture.height);
  }
  Point pointer(const DisplayImage& picture) {
    return Point{pointer_.x(picture.width, picture.height),
                 pointer_.y(picture.width, picture.height)};
  }
  bool tap(const DisplayImage& picture);

 private:
  void idle();

  RealClock clock_;
  std::deque<Input> pending_;
  IdleCheck idle_;
  std::string note_;
  bool noteChanged_ = false;
  bool ending_ = false;
  bool penDown_ = false;
  Point lastPen_;
  KeyboardPen pointer_;
};

}  // namespace device

// The input side of a device that a person works (the window, the terminal view): the inputs
// given and not yet handed out, in order, each stamped with the device's real clock; the end of
// the input; and the pen, worked by a mouse (down, moves while down, up) or from the keyboard
// (KeyboardPen). The device feeds it from its own events and hands its next(), now() and
// ended() through.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "device/clock.h"
#include "device/display.h"
#include "device/input.h"
#include "device/keyboard_pen.h"

namespace device {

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
  RealClock clock_;
  std::deque<Input> pending_;
  bool ending_ = false;
  bool penDown_ = false;
  Point lastPen_;
  KeyboardPen pointer_;
};

}  // namespace device

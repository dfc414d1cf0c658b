// A pen worked from the keyboard, for a person at a window or a terminal without a mouse (or
// who prefers keys): a pointer on the picture that keys move, and a key that taps the pen
// there. It starts at the middle of the picture and follows the mouse when there is one.
#pragma once

#include <algorithm>
#include <cstdint>

#include "device/input.h"

namespace device {

class KeyboardPen {
 public:
  enum class Direction : std::uint8_t { Left, Right, Up, Down };
  static constexpr int kStep = 16;     // pixels a press moves the pointer
  static constexpr int kFineStep = 1;  // the same with Shift held

  // Moves the pointer on a picture of the size, keeping it on the picture.
  void move(Direction direction, bool fine, int width, int height) {
    startOn(width, height);
    const int step = fine ? kFineStep : kStep;
    switch (direction) {
      case Direction::Left:
        x_ -= step;
        break;
      case Direction::Right:
        x_ += step;
        break;
      case Direction::Up:
        y_ -= step;
        break;
      case Direction::Down:
        y_ += step;
        break;
    }
    keepOn(width, height);
  }
  // The mouse (or the pen) went to x, y.
  void place(int x, int y, int width, int height) {
    placed_ = true;
    x_ = x;
    y_ = y;
    keepOn(width, height);
  }
  // Where the pointer is on a picture of the size.
  int x(int width, int height) {
    startOn(width, height);
    return x_;
  }
  int y(int width, int height) {
    startOn(width, height);
    return y_;
  }
  // A tap at the pointer: the pen down, then up at the same place.
  Input down(int width, int height) {
    return Input::pen(Input::Kind::PenDown, x(width, height), y(width, height));
  }
  Input up(int width, int height) {
    return Input::pen(Input::Kind::PenUp, x(width, height), y(width, height));
  }

 private:
  void startOn(int width, int height) {
    if (!placed_) {
      place(width / 2, height / 2, width, height);
    }
    keepOn(width, height);  // the picture may have turned since
  }
  void keepOn(int width, int height) {
    x_ = std::clamp(x_, 0, std::max(0, width - 1));
    y_ = std::clamp(y_, 0, std::max(0, height - 1));
  }

  bool placed_ = false;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace device

/*
 * Queues what a person does with the mouse or keys and hands it out in order, blocking while there
 * is nothing. The device's wait function runs inside next() and must lead to push() or end(), or
 * the loop goes on waiting. The pen calls keep downs and ups paired through penDown_.
 */
#include "device/input_loop.h"

namespace device {

std::optional<Input> InputLoop::next(const std::function<void()>& wait) {
  for (;;) {
    if (!pending_.empty()) {
      const Input input = pending_.front();
      pending_.pop_front();
      return input;
    }
    // Checked after the queue, so inputs queued before the end are still handed out.
    if (ending_) {
      return std::nullopt;
    }
    idle();
    wait();
  }
}

void InputLoop::idle() {
  if (!idle_) {
    return;
  }
  std::string note = idle_();
  // The flag is only raised here; it stays up until the device takes it, even if later checks give
  // the same note again.
  if (note != note_) {
    note_ = std::move(note);
    noteChanged_ = true;
  }
}

// Any time the input already holds is replaced by the clock's.
void InputLoop::push(Input input) {
  input.time = clock_.now();
  pending_.push_back(input);
}

bool InputLoop::penDown(Point at, const DisplayImage& picture) {
  if (penDown_) {
    return false;
  }
  pointer_.place(at.x, at.y, picture.width, picture.height);
  penDown_ = true;
  lastPen_ = at;
  push(Input::pen(Input::Kind::PenDown, at.x, at.y));
  return true;
}

void InputLoop::penMove(Point at, const DisplayImage& picture) {
  pointer_.place(at.x, at.y, picture.width, picture.height);
  // Mouse events that leave the pen on the same point queue nothing.
  if (penDown_ && at != lastPen_) {
    lastPen_ = at;
    push(Input::pen(Input::Kind::PenMove, at.x, at.y));
  }
}

void InputLoop::penUp(Point at, const DisplayImage& picture) {
  if (penDown_) {
    pointer_.place(at.x, at.y, picture.width, picture.height);
    penDown_ = false;
    push(Input::pen(Input::Kind::PenUp, at.x, at.y));
  }
}

void InputLoop::lift() {
  if (penDown_) {
    penDown_ = false;
    push(Input::pen(Input::Kind::PenUp, lastPen_.x, lastPen_.y));
  }
}

// Down and up are queued together, so penDown_ stays false; a tap during a mouse drag would put a
// second down inside the stroke.
bool InputLoop::tap(const DisplayImage& picture) {
  if (penDown_) {
    return false;
  }
  push(pointer_.down(picture.width, picture.height));
  push(pointer_.up(picture.width, picture.height));
  return true;
}

}  // namespace device

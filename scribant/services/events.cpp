// The event queue: events the program posts, and the device's input when the queue is empty.
#include "device/input.h"
#include "scribant/errors.h"
#include "scribant/event_text.h"
#include "scribant/services/services.h"
#include "scribant/trace_names.h"

namespace scribant::services {

namespace {

// A character key passes its own code through; the other keys map to fixed codes, and a value
// outside the enumeration gives 0.
WORD keyCode(const device::Input& input) {
  switch (input.key) {
    case device::Key::Character:
      return input.character;
    case device::Key::Enter:
      return keyEnter;
    case device::Key::Escape:
      return keyEscape;
    case device::Key::Tab:
      return keyTab;
    case device::Key::Backspace:
      return keyBackspace;
    case device::Key::Left:
      return keyLeft;
    case device::Key::Right:
      return keyRight;
    case device::Key::Up:
      return keyUp;
    case device::Key::Down:
      return keyDown;
    case device::Key::Home:
      return keyHome;
    case device::Key::End:
      return keyEnd;
    case device::Key::Delete:
      return keyDelete;
  }
  return 0;
}

EVENTTYPE fromInput(const device::Input& input) {
  // Everything starts at zero, so what a kind does not set stays 0: a PenUp event leaves penDown
  // at 0 this way.
  EVENTTYPE e{};
  e.timeOfEvent = input.time;
  switch (input.kind) {
    case device::Input::Kind::PenDown:
      e.eType = penDownEvent;
      e.penDown = 1;
      break;
    case device::Input::Kind::PenMove:
      e.eType = penMoveEvent;
      e.penDown = 1;
      break;
    case device::Input::Kind::PenUp:
      e.eType = penUpEvent;
      break;
    case device::Input::Kind::Key:
      e.eType = keyDownEvent;
      e.ch = keyCode(input);
      // Returns before the coordinates are set, so a key event carries position 0, 0 whatever the
      // input holds.
      return e;
  }
  e.screenX = e.overlayX = input.x;
  e.screenY = e.overlayY = input.y;
  return e;
}

}  // namespace

void EVTGETEVENT(Environment& env, ServiceCall& call) {
  const FarPtr<EVENTTYPE> out = call.pointer<EVENTTYPE>(0);
  // Checked before an event is taken, so a call with nowhere to put one does not lose it from the
  // queue.
  if (out.isNull()) {
    call.writeError(errors::kBadArgument);
    return;
  }
  EVENTTYPE event{};
  // Posted events go first: the device is asked only once the queue is empty, so a pen or key
  // input waits until the program's own events are used up.
  if (!env.queue().empty()) {
    event = env.queue().take();
  } else if (const auto input = env.nextInput(&call)) {
    event = fromInput(*input);
    call.note("from the device");
  } else {
    // The end of input is an ordinary event, not a failure: the caller gets appStopEvent and an
    // error word of 0. Without a device the event's time is 0.
    event.eType = appStopEvent;
    event.timeOfEvent = env.device() != nullptr ? env.device()->now() : 0;
    call.note("no more input");
  }
  out.set(event);
  env.misuseGuide().handedOut(event);
  call.note([&] { return describeEvent(event, eventSymbol(env, event)); });
  call.writeError(0);
}

void EVTADDEVENTTOQUEUE(Environment& env, ServiceCall& call) {
  const FarPtr<EVENTTYPE> in = call.pointer<EVENTTYPE>(0);
  if (in.isNull()) {
    call.writeError(errors::kBadArgument);
    return;
  }
  // Copied out of the caller's memory once, so that the note describes the same event that is
  // queued.
  const EVENTTYPE event = in.get();
  call.note([&] { return describeEvent(event, eventSymbol(env, event)); });
  // A refused event is not tried again here; the program learns of it only through the error word.
  if (!env.queue().add(event)) {
    call.note("queue full");
    call.writeError(errors::kQueueFull);
    return;
  }
  call.writeError(0);
}

}  // namespace scribant::services

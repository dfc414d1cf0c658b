/* The event loop: every event goes down the chain of handlers, and the error word is judged
   after every step. */
#include "app/latchet.h"
#include "gate/services.h"

namespace latchet {

void EventLoop(void) {
  machine::Local<EVENTTYPE> event(EVENTTYPE{});
  machine::Local<WORD> error(0);
  BOOLEAN handled;
  for (;;) {
    EVTGETEVENT(event.far(), error.far());
    if (CheckError(error)) {
      return;
    }
    handled = CurrentFormHandleEvent(event.far(), error.far());
    if (CheckError(error)) {
      return;
    }
    if (!handled) {
      handled = ApplicationHandleEvent(event.far(), error.far());
    }
    if (CheckError(error)) {
      return;
    }
    if (!handled) {
      handled = CodeStartHandleEvent(event.far(), error.far());
    }
    if (CheckError(error)) {
      return;
    }
    if (!handled) {
      FRMHANDLEEVENT(event.far(), error.far());
    }
    if (CheckError(error)) {
      return;
    }
    if (event->eType == appStopEvent) {
      return;
    }
  }
}

}  // namespace latchet

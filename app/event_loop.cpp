/* The event loop: every event goes down the chain of handlers, and the error word is judged
   after every step. A fetch that failed gave no event: when the user goes on after its notice,
   the loop fetches again rather than handing the record's old contents down the chain a second
   time (one selection of the lock button would invert it twice, one of Exit would stop twice). */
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
    if (error != 0) {
      continue;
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

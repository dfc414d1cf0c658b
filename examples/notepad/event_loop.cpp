/* The event loop and its chain of handlers: every event goes to the handler of the form it
   concerns, then to the application's handler, then to the handler that loads, opens and closes
   forms, and last to the environment's default handling. The error word is judged after every
   step; a fetch that failed gave no event, so the loop fetches again. */
#include "gate/services.h"
#include "notepad.h"
#include "notepad_ids.h"
#include "verbs/verbs.h"

namespace notepad {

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

BOOLEAN CurrentFormHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  BOOLEAN handled = FALSE;
  error.set(0);
  switch (GetEventsObject(event)) {
    case Note_FRM:
      handled = Note_FRMHandleEvent(event, error);
      break;
    case Options_FRM:
      handled = Options_FRMHandleEvent(event, error);
      break;
    case About_FRM:
      handled = About_FRMHandleEvent(event, error);
      break;
    default:
      break;
  }
  return handled;
}

BOOLEAN ApplicationHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  error.set(0);
  if (event->eType == appStartEvent) {
    GotoForm(Note_FRM);
  }
  return FALSE;
}

BOOLEAN CodeStartHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  error.set(0);
  switch (event->eType) {
    case frmInitEvent:
      InitForm(event->data1);
      error.set(GetErrorCode());
      break;
    case frmOpenEvent:
      OpenForm(event->data1);
      error.set(GetErrorCode());
      if (error.get() == 0 && event->data1 == Note_FRM) {
        Note_FRMShowLock();
      }
      break;
    case frmCloseEvent:
      CloseForm(event->data1);
      break;
    default:
      break;
  }
  return FALSE;
}

OBJECTID GetObjectId(FarPtr<EVENTTYPE> event) {
  WORD window;
  WORD fieldIndex;
  switch (event->eType) {
    case keyDownEvent: /* the current field of the active window */
      window = WINGETACTIVEWINDOW();
      fieldIndex = FRMGETCURRENTFIELD(window);
      if (fieldIndex == 0) {
        return 0;
      }
      return FRMGETFIELDID(window, fieldIndex);
    case ctlEnterEvent:
    case ctlSelectEvent:
    case ctlExitEvent:
    case fldEnterEvent:
    case fldChangedEvent:
    case lstEnterEvent:
    case lstSelectEvent:
    case ctlRepeatEvent:
      return event->data1;
    default:
      return 0;
  }
}

}  // namespace notepad

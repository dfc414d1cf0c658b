/* The lock form's handlers. */
#include "app/latchet.h"
#include "gate/services.h"
#include "resources/latchet_ids.h"
#include "verbs/verbs.h"

namespace latchet {

BOOLEAN Latchet_FRMHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  BOOLEAN handled = FALSE;
  error.set(0);
  OBJECTID objectId = GetObjectId(event);
  if (objectId == Latchet_BTN) {
    handled = Latchet_FRMLatchet_BTNHandler(event, error);
  } else if (objectId == Exit_BTN) {
    handled = Latchet_FRMExit_BTNHandler(event, error);
  }
  return handled;
}

BOOLEAN Latchet_FRMLatchet_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  error.set(0);
  if (event->eType == ctlSelectEvent) {
    FarPtr<ctlStruct> control = GetControlPtr(Latchet_FRM, Latchet_BTN);
    /* Without the button's record (the form not loaded) there is nothing to invert. */
    if (!control.isNull()) {
      machine::Local<RECTANGLETYPE> btnRect(control->rect);
      WININVERTRECTANGLE(btnRect.far(), 0);
    }
  }
  return FALSE;
}

BOOLEAN Latchet_FRMExit_BTNHandler(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  error.set(0);
  if (event->eType == ctlSelectEvent) {
    Stop();
  }
  return FALSE;
}

OBJECTID GetObjectId(FarPtr<EVENTTYPE> event) {
  WORD window;
  WORD fieldIndex;
  switch (static_cast<WORD>(event->eType - 4)) {
    case 0: /* 4: the current field of the active window */
      window = WINGETACTIVEWINDOW();
      fieldIndex = FRMGETCURRENTFIELD(window);
      if (fieldIndex == 0) {
        return 0;
      }
      return FRMGETFIELDID(window, fieldIndex);
    case 4: /* 8 to 15: the object in data1 */
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
      return event->data1;
    default: /* 5, 6, 7, and everything outside 4 to 15 */
      return 0;
  }
}

}  // namespace latchet

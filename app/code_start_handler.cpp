/* Loading, opening and closing forms when their events come back through the loop. */
#include "app/latchet.h"
#include "verbs/verbs.h"

namespace latchet {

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
      break;
    case frmCloseEvent:
      CloseForm(event->data1);
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace latchet

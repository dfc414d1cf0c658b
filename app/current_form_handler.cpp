/* The handler of the form an event concerns. */
#include "app/latchet.h"
#include "resources/latchet_ids.h"
#include "verbs/verbs.h"

namespace latchet {

BOOLEAN CurrentFormHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  BOOLEAN handled = FALSE;
  error.set(0);
  FORMID formRscId = GetEventsObject(event);
  if (formRscId == Latchet_FRM) {
    handled = Latchet_FRMHandleEvent(event, error);
  }
  return handled;
}

}  // namespace latchet

/* The application-wide handler: the start event brings up the lock form. */
#include "app/latchet.h"
#include "resources/latchet_ids.h"
#include "verbs/verbs.h"

namespace latchet {

BOOLEAN ApplicationHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  error.set(0);
  if (event->eType == appStartEvent) {
    GotoForm(Latchet_FRM);
  }
  return FALSE;
}

}  // namespace latchet

/*
 * Queues an event and leaves a note on the call under way whether or not it fitted, so a loss
 * shows there even where the caller ignores the result.
 */
#include "scribant/post_event.h"

#include "scribant/environment.h"
#include "scribant/event_text.h"
#include "scribant/trace_names.h"

namespace scribant {

bool postEvent(Environment& env, ServiceCall& call, SWORD eType, WORD data1, WORD data2) {
  EVENTTYPE e{};
  e.eType = eType;
  e.data1 = data1;
  e.data2 = data2;
  if (env.queue().add(e)) {
    call.note([&] { return "queued " + describeEvent(e, eventSymbol(env, e)); });
    return true;
  }
  call.note([&] { return "queue full: " + describeEvent(e, eventSymbol(env, e)) + " lost"; });
  return false;
}

}  // namespace scribant

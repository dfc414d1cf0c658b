#include "scribant/post_event.h"

#include "scribant/event_text.h"

namespace scribant {

bool postEvent(EventQueue& queue, ServiceCall& call, SWORD eType, WORD data1, WORD data2) {
  EVENTTYPE e{};
  e.eType = eType;
  e.data1 = data1;
  e.data2 = data2;
  if (queue.add(e)) {
    call.note([&] { return "queued " + describeEvent(e); });
    return true;
  }
  call.note([&] { return "queue full: " + describeEvent(e) + " lost"; });
  return false;
}

}  // namespace scribant

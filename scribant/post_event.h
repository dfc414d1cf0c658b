// The environment queueing an event of its own: the events of the default form handling
// (ctlEnterEvent, fldEnterEvent, lstSelectEvent and the others). The trace of the call that
// queues one says so, "queued EVENT"; when the queue is full the event is lost, what the queue
// holds stays, and the trace says "queue full: EVENT lost".
#pragma once

#include "gate/records.h"
#include "scribant/service_call.h"

namespace scribant {

class Environment;

// The event of the type with data1 and data2, every other field 0, into the environment's
// queue; false when it was lost.
bool postEvent(Environment& env, ServiceCall& call, SWORD eType, WORD data1, WORD data2 = 0);

}  // namespace scribant

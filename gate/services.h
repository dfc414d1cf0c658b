// Every service of the Scribant environment that a program calls, by its name, with its number
// and typed arguments (services.def). A call such as EVTGETEVENT(event, error) pushes the
// arguments on the program's stack and makes a far call to the gate's entry for the service.
#pragma once

#include "gate/call.h"
#include "gate/records.h"

// The gate's entries, one link unit each (FUNCnnn), and the four special entries (CALLAPIL).
namespace gate_entry {
#define SERVICE(name, number, entry, result, names, ...) void name();
#include "gate/services.def"
#undef SERVICE
}  // namespace gate_entry

#define SERVICE(name, number, entry, result, names, ...)                                \
  inline constexpr gate::Service<result __VA_OPT__(, ) __VA_ARGS__> name{#name, number, \
                                                                         &gate_entry::name};
#include "gate/services.def"
#undef SERVICE

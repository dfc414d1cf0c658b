// The environment's services: one function a service, named as the service, in the files
// scribant/services/ by manager. perform() runs the one a call asks for.
#pragma once

#include "scribant/environment.h"
#include "scribant/service_call.h"

namespace scribant::services {

#define SERVICE(name, number, entry, result, names, ...) void name(Environment&, ServiceCall&);
#include "gate/services.def"
#undef SERVICE

using Handler = void (*)(Environment&, ServiceCall&);

// The handler of every service, in the order of gate::kServiceTable.
inline constexpr Handler kHandlers[] = {
#define SERVICE(name, number, entry, result, names, ...) &name,
#include "gate/services.def"
#undef SERVICE
};
static_assert(std::size(kHandlers) == gate::kServiceCount);

// Runs the service the call's signature names by its number.
inline void perform(Environment& env, ServiceCall& call) {
  if (const gate::ServiceSignature* s = gate::findService(call.signature().number)) {
    kHandlers[gate::serviceIndex(*s)](env, call);
  }
}

}  // namespace scribant::services

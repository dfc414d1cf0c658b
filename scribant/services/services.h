// The environment's services: one function a service, named as the service, in the files
// scribant/services/ by manager. perform() runs the one a call asks for.
#pragma once

#include "scribant/environment.h"
#include "scribant/service_call.h"

namespace scribant::services {

#define SERVICE(name, number, entry, result, names, ...) void name(Environment&, ServiceCall&);
#include "gate/services.def"
#undef SERVICE

void perform(Environment& env, ServiceCall& call);

// A service this environment does not provide yet: it takes its arguments like any other,
// answers 0 and writes kNotProvided into its error word.
void notProvided(Environment& env, ServiceCall& call);

}  // namespace scribant::services

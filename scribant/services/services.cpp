/*
 * Answers a service that has no implementation with a trace note and an error code.
 */
#include "scribant/services/services.h"

#include "scribant/errors.h"

namespace scribant::services {

void notProvided(Environment&, ServiceCall& call) {
  call.note("not provided yet by this environment");
  call.writeError(errors::kNotProvided);
}

}  // namespace scribant::services

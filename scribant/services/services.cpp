#include "scribant/services/services.h"

#include "scribant/errors.h"

namespace scribant::services {

namespace {

using Handler = void (*)(Environment&, ServiceCall&);

struct Entry {
  WORD number;
  Handler handler;
};

constexpr Entry kHandlers[] = {
#define SERVICE(name, number, entry, result, names, ...) {number, &name},
#include "gate/services.def"
#undef SERVICE
};

}  // namespace

void perform(Environment& env, ServiceCall& call) {
  for (const Entry& e : kHandlers) {
    if (e.number == call.signature().number) {
      e.handler(env, call);
      return;
    }
  }
}

void notProvided(Environment&, ServiceCall& call) {
  call.note("not provided yet by this environment");
  call.writeError(errors::kNotProvided);
}

}  // namespace scribant::services

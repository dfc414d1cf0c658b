// Services this environment takes and answers but does not carry out yet: fields and the
// insertion point.
#include "scribant/services/services.h"

namespace scribant::services {

#define NOT_PROVIDED(name)                         \
  void name(Environment& env, ServiceCall& call) { \
    notProvided(env, call);                        \
  }

NOT_PROVIDED(INSPTENABLE)
NOT_PROVIDED(FRMGETFIELDINDEX)
NOT_PROVIDED(FRMGETFIELDPTR)
NOT_PROVIDED(FLDDRAWFIELD)
NOT_PROVIDED(FLDERASEFIELD)
NOT_PROVIDED(FLDGETINTEGERVALUE)
NOT_PROVIDED(FLDGETSTRINGVALUE)
NOT_PROVIDED(FLDSETINTEGERVALUE)
NOT_PROVIDED(FLDSETSTRINGVALUE)

#undef NOT_PROVIDED

}  // namespace scribant::services

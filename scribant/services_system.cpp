// Initialisation, termination and the keyboard user interface switch.
#include "scribant/services.h"

namespace scribant::services {

void PADINITIALIZE(Environment& env, ServiceCall& call) {
  env.setInitialised(true);
  call.returnWord(0);
}

void PADTERMINATE(Environment& env, ServiceCall& call) {
  env.setInitialised(false);
  // Tracking state is dropped here, so that none of it carries over into a later initialisation.
  env.tracking().reset();
  call.returnWord(0);
}

void KBDUIENABLE(Environment& env, ServiceCall& call) {
  // Taken before the switch changes, since the service returns the earlier state as 1 or 0.
  const bool was = env.keyboardUiEnabled();
  env.setKeyboardUi(true);
  call.returnWord(was ? 1 : 0);
}

void KBDUIDISABLE(Environment& env, ServiceCall& call) {
  const bool was = env.keyboardUiEnabled();
  env.setKeyboardUi(false);
  call.returnWord(was ? 1 : 0);
}

}  // namespace scribant::services

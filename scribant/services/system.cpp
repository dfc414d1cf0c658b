// Initialisation, termination and the keyboard user interface switch.
#include "scribant/forms/view.h"
#include "scribant/services/services.h"

namespace scribant::services {

void PADINITIALIZE(Environment& env, ServiceCall& call) {
  env.setInitialised(true);
  call.returnWord(0);
}

void PADTERMINATE(Environment& env, ServiceCall& call) {
  env.setInitialised(false);
  env.tracking().reset();
  call.returnWord(0);
}

void KBDUIENABLE(Environment& env, ServiceCall& call) {
  const bool was = env.keyboardUiEnabled();
  env.setKeyboardUi(true);
  call.returnWord(was ? 1 : 0);
}

void KBDUIDISABLE(Environment& env, ServiceCall& call) {
  const bool was = env.keyboardUiEnabled();
  env.setKeyboardUi(false);
  // Without the keyboard user interface there is no focus: its ring goes from the screen.
  env.forEachForm([&](LoadedForm& f) {
    if (f.focus != 0 && f.record->formVisible != 0) {
      showFocus(env, f, f.focus);
    }
    f.focus = 0;
  });
  call.returnWord(was ? 1 : 0);
}

}  // namespace scribant::services

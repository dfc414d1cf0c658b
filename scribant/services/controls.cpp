// Controls reached by their record.
#include "scribant/forms/view.h"
#include "scribant/services/services.h"

namespace scribant::services {

namespace {

// A null pointer and a record of no loaded form give the same null result and note, so callers
// need only test the result.
LoadedForm* formOf(Environment& env, ServiceCall& call, FarPtr<ctlStruct> control, WORD* index) {
  LoadedForm* f = control.isNull() ? nullptr : env.formOfControl(control, index);
  if (f == nullptr) {
    call.note("not a control of a loaded form; nothing done");
  }
  return f;
}

}  // namespace

void CTLENABLECONTROL(Environment& env, ServiceCall& call) {
  WORD index = 0;
  const FarPtr<ctlStruct> c = call.pointer<ctlStruct>(0);
  if (LoadedForm* f = formOf(env, call, c, &index)) {
    // Any nonzero argument is stored as exactly 1. The record changes even while the form is
    // hidden; only the drawing depends on visibility.
    c->enabled = call.boolean(1) != 0 ? 1 : 0;
    if (f->record->formVisible != 0) {
      drawControl(env, *f, index);
    }
  }
}

void CTLDRAWCONTROL(Environment& env, ServiceCall& call) {
  WORD index = 0;
  // Draws without looking at formVisible, unlike CTLENABLECONTROL.
  if (LoadedForm* f = formOf(env, call, call.pointer<ctlStruct>(0), &index)) {
    drawControl(env, *f, index);
  }
}

}  // namespace scribant::services

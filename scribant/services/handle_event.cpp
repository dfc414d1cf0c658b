// The form manager's default handling of an event. The pen on an enabled, visible control of
// the active form tracks it: the control shows pressed while the pen is on it, and lifting the
// pen on it selects it (ctlSelectEvent with its ID). The pen on a field and the keys edit
// fields (forms/field_editing). Lists (scribant/forms/list_input.cpp) take the pen first, and Up
// and Down while one is current. While the keyboard user interface is on, the keys the fields
// and lists leave move a focus from control to control and Enter selects the control in focus.
#include "scribant/errors.h"
#include "scribant/event_text.h"
#include "scribant/forms/field_editing.h"
#include "scribant/forms/lists.h"
#include "scribant/forms/view.h"
#include "scribant/post_event.h"
#include "scribant/services/services.h"
#include "scribant/trace_names.h"

namespace scribant::services {

namespace {

bool takesPen(const LoadedForm& f, WORD index) {
  const FarPtr<ctlStruct> c = controlRecord(f, index);
  return c->enabled != 0 && c->visible != 0;
}

// The control of the form under a point of the display, or 0.
WORD controlAt(const Environment& env, const LoadedForm& f, int x, int y) {
  for (WORD i = f.record->numControls; i >= 1; --i) {  // the last drawn lies on top
    if (takesPen(f, i) && controlBox(env, f, i).contains(x, y)) {
      return i;
    }
  }
  return 0;
}

// A control selected: check boxes change, push buttons become the choice of their group; then
// the select event. A plain button is not redrawn, so what the program drew on it stays.
void select(Environment& env, ServiceCall& call, LoadedForm& f, WORD index) {
  const FarPtr<ctlStruct> c = controlRecord(f, index);
  if (c->ctrlType == kCheckBox) {
    c->value = c->value == 0 ? 1 : 0;
    drawControl(env, f, index);
  } else if (c->ctrlType == kPushButton && c->value == 0) {
    unchooseOthers(env, f, index);
    c->value = 1;
    drawControl(env, f, index);
  }
  postEvent(env, call, ctlSelectEvent, c->ctrlId);
}

bool penDown(Environment& env, ServiceCall& call, const EVENTTYPE& e) {
  LoadedForm* f = env.formOfWindow(env.activeWindow());
  if (f == nullptr || f->record->formVisible == 0) {
    return false;
  }
  const WORD index = controlAt(env, *f, e.screenX, e.screenY);
  if (index == 0) {
    return penDownOnField(env, call, *f, e);
  }
  // A pen that goes down again without having been lifted (the program posts pen events of
  // its own) lets go of the control it held first.
  if (const auto& held = env.tracking(); held && held->shownPressed) {
    if (const LoadedForm* before = env.formOfWindow(held->window)) {
      showPressed(env, *before, held->control);
    }
  }
  env.tracking() = Tracking{f->window, index, true};
  showPressed(env, *f, index);
  postEvent(env, call, ctlEnterEvent, controlRecord(*f, index)->ctrlId);
  return true;
}

bool penMoveOrUp(Environment& env, ServiceCall& call, const EVENTTYPE& e) {
  if (!env.tracking()) {
    return false;
  }
  Tracking& t = *env.tracking();
  LoadedForm* f = env.formOfWindow(t.window);
  if (f == nullptr) {
    env.tracking().reset();
    return false;
  }
  const bool inside = controlBox(env, *f, t.control).contains(e.screenX, e.screenY);
  if (e.eType == penMoveEvent) {
    if (inside != t.shownPressed) {
      showPressed(env, *f, t.control);
      t.shownPressed = inside;
    }
    return true;
  }
  if (t.shownPressed) {
    showPressed(env, *f, t.control);
  }
  const WORD index = t.control;
  env.tracking().reset();
  if (inside) {
    select(env, call, *f, index);
  } else {
    call.note("pen lifted outside the control; nothing selected");
  }
  return true;
}

bool key(Environment& env, ServiceCall& call, const EVENTTYPE& e) {
  if (keyForField(env, call, e)) {
    return true;
  }
  if (!env.keyboardUiEnabled()) {
    return false;
  }
  LoadedForm* f = env.formOfWindow(env.activeWindow());
  if (f == nullptr || f->record->formVisible == 0) {
    return false;
  }
  const WORD count = f->record->numControls;
  if (count == 0) {
    return false;
  }
  const bool forward = e.ch == keyTab || e.ch == keyRight || e.ch == keyDown;
  const bool backward = e.ch == keyLeft || e.ch == keyUp;
  if (forward || backward) {
    WORD next = f->focus;
    for (WORD step = 0; step < count; ++step) {
      next = forward ? static_cast<WORD>(next % count + 1)
                     : static_cast<WORD>(next <= 1 ? count : next - 1);
      if (takesPen(*f, next)) {
        break;
      }
    }
    if (next == 0 || !takesPen(*f, next)) {
      return false;
    }
    if (f->focus != 0) {
      showFocus(env, *f, f->focus);
    }
    f->focus = next;
    showFocus(env, *f, next);
    return true;
  }
  if (e.ch == keyEnter && f->focus != 0 && takesPen(*f, f->focus)) {
    select(env, call, *f, f->focus);
    return true;
  }
  return false;
}

}  // namespace

void FRMHANDLEEVENT(Environment& env, ServiceCall& call) {
  const FarPtr<EVENTTYPE> in = call.pointer<EVENTTYPE>(0);
  if (in.isNull()) {
    call.returnBoolean(FALSE);
    call.writeError(errors::kBadArgument);
    return;
  }
  const EVENTTYPE e = in.get();
  call.note([&] { return describeEvent(e, eventSymbol(env, e)); });
  bool handled = false;
  switch (e.eType) {
    case penDownEvent:
      handled = listPenDown(env, call, e) || penDown(env, call, e);
      break;
    case penMoveEvent:
    case penUpEvent:
      handled = listPenMoveOrUp(env, call, e) || penMoveOrUp(env, call, e);
      break;
    case keyDownEvent:
      handled = listKey(env, call, e) || key(env, call, e);
      break;
    default:
      break;
  }
  call.returnBoolean(handled ? TRUE : FALSE);
  call.writeError(0);
}

}  // namespace scribant::services

// The form manager: loading, showing, activating and disposing of forms, and the lookups of
// their objects by ID and by index.
#include "scribant/errors.h"
#include "scribant/forms/fields.h"
#include "scribant/forms/lists.h"
#include "scribant/forms/view.h"
#include "scribant/services/services.h"

namespace scribant::services {

namespace {

// The form shown in a window, with a note in the trace when there is none.
LoadedForm* formIn(Environment& env, ServiceCall& call, WORD window) {
  LoadedForm* f = env.formOfWindow(window);
  if (f == nullptr) {
    call.note([&] { return "no form in window " + std::to_string(window); });
  } else {
    call.note([&] { return "form " + (f->symbol.empty() ? std::to_string(f->id) : f->symbol); });
  }
  return f;
}

// The control of index (from 1) of a form, or null outside 1..numControls.
FarPtr<ctlStruct> control(const LoadedForm& f, WORD index) {
  // Index 0 is tested apart because control indexes start at 1: with numControls 3, indexes 1 to 3
  // reach controlRecord, while 0 and 4 give null.
  return index == 0 || index > f.record->numControls ? FarPtr<ctlStruct>()
                                                     : controlRecord(f, index);
}

// Keeps the window's flags and the record's formVisible in step; the form's window must still
// exist when this runs.
void setFlags(Environment& env, const LoadedForm& f, bool shown) {
  Window* w = env.window(f.window);
  const WORD flags = w->record->flags;
  // Only the two bits change, so the window's other flags survive.
  w->record->flags = static_cast<WORD>(shown ? flags | kWindowVisible | kWindowEnabled
                                             : flags & ~(kWindowVisible | kWindowEnabled));
  f.record->formVisible = shown ? 1 : 0;
}

}  // namespace

void FRMINITFORM(Environment& env, ServiceCall& call) {
  // Stays 0, and is returned so, if loadForm stores no handle.
  WORD window = 0;
  const WORD code = env.loadForm(call.word(0), &window);
  if (const LoadedForm* f = env.form(call.word(0)); f != nullptr && !f->symbol.empty()) {
    call.note([&] { return "form " + f->symbol; });
  }
  call.returnWord(window);
  call.writeError(code);
}

// Argument 0 points at the program's window handle, which is read here and cleared on success; on
// an error it keeps its value.
void FRMDISPOSEFORM(Environment& env, ServiceCall& call) {
  const FarPtr<WORD> ref = call.pointer<WORD>(0);
  if (ref.isNull()) {
    call.writeError(errors::kBadArgument);
    return;
  }
  const WORD window = ref.get();
  LoadedForm* f = formIn(env, call, window);
  if (f == nullptr) {
    call.writeError(errors::kBadWindow);
    return;
  }
  // Erasing must come before disposeForm, since it works from the form's record; f is not used
  // after that call.
  if (f->record->formVisible != 0) {
    eraseForm(env, *f);
  }
  env.disposeForm(window);
  // The program's variable no longer names the window that is gone.
  ref.set(0);
  call.writeError(0);
}

void FRMDRAWFORM(Environment& env, ServiceCall& call) {
  if (LoadedForm* f = formIn(env, call, call.word(0))) {
    drawForm(env, *f);
    // The flags follow the drawing, so formVisible turns 1 only once drawForm has returned.
    setFlags(env, *f, true);
  }
}

void FRMERASEFORM(Environment& env, ServiceCall& call) {
  if (LoadedForm* f = formIn(env, call, call.word(0))) {
    eraseForm(env, *f);
    setFlags(env, *f, false);
    // Without this, a later pen move could still invert the control on the erased form, and
    // lifting the pen on it would post its select event: penMoveOrUp looks for the form but does
    // not test formVisible. Tracking in another window goes on.
    if (env.tracking() && env.tracking()->window == f->window) {
      env.tracking().reset();
    }
  }
}

void FRMSETACTIVEFORM(Environment& env, ServiceCall& call) {
  const WORD window = call.word(0);
  // The test is for a window, not a form, so a window without a form can become active too.
  if (env.window(window) == nullptr) {
    call.note("no such window");
    return;
  }
  // Called only for its note in the trace; the result is not needed.
  formIn(env, call, window);
  env.setActiveWindow(window);
  env.setDrawWindow(window);
}

// Goes from form ID to window, the reverse of FRMGETFORMID; both answer 0 when no form is found.
void FRMGETWINDOWHANDLE(Environment& env, ServiceCall& call) {
  const LoadedForm* f = env.form(call.word(0));
  call.returnWord(f == nullptr ? 0 : f->window);
}

void FRMGETFORMPTR(Environment& env, ServiceCall& call) {
  const LoadedForm* f = formIn(env, call, call.word(0));
  call.returnPointer(f == nullptr ? FarPtr<FORMTYPE>() : f->record);
}

void FRMGETFORMID(Environment& env, ServiceCall& call) {
  const LoadedForm* f = env.formOfWindow(call.word(0));
  call.returnWord(f == nullptr ? 0 : f->id);
}

void FRMGETCONTROLINDEX(Environment& env, ServiceCall& call) {
  WORD index = 0;
  if (const LoadedForm* f = formIn(env, call, call.word(0))) {
    // The search ends at the first match, so of controls sharing an ID the lowest index wins. The
    // test i != 0 ends the loop if numControls is the highest WORD: ++i then wraps to 0, which
    // would otherwise pass i <= numControls forever.
    for (WORD i = 1; i != 0 && i <= f->record->numControls && index == 0; ++i) {
      if (controlRecord(*f, i)->ctrlId == call.word(1)) {
        index = i;
      }
    }
  }
  call.returnWord(index);
}

void FRMGETCONTROLPTR(Environment& env, ServiceCall& call) {
  const LoadedForm* f = formIn(env, call, call.word(0));
  call.returnPointer(f == nullptr ? FarPtr<ctlStruct>() : control(*f, call.word(1)));
}

void FRMGETCONTROLID(Environment& env, ServiceCall& call) {
  const LoadedForm* f = formIn(env, call, call.word(0));
  const FarPtr<ctlStruct> c = f == nullptr ? FarPtr<ctlStruct>() : control(*f, call.word(1));
  // An ID of 0 stands for no form and for an index out of range alike.
  call.returnWord(c.isNull() ? 0 : c->ctrlId);
}

void FRMGETFIELDINDEX(Environment& env, ServiceCall& call) {
  WORD index = 0;
  if (const LoadedForm* f = formIn(env, call, call.word(0))) {
    // Same search as for controls, with the same guard against wrapping.
    for (WORD i = 1; i != 0 && i <= f->record->numFields && index == 0; ++i) {
      if (fieldRecord(*f, i)->userID == call.word(1)) {
        index = i;
      }
    }
  }
  call.returnWord(index);
}

void FRMGETLISTINDEX(Environment& env, ServiceCall& call) {
  const LoadedForm* f = formIn(env, call, call.word(0));
  call.returnWord(f != nullptr ? listIndexOf(*f, call.word(1)) : WORD{0});
}

void FRMGETFIELDPTR(Environment& env, ServiceCall& call) {
  const LoadedForm* f = formIn(env, call, call.word(0));
  const WORD index = call.word(1);
  // f is tested first because the range check reads its record.
  const bool there = f != nullptr && index >= 1 && index <= f->record->numFields;
  call.returnPointer(there ? fieldRecord(*f, index) : FarPtr<FIELDTYPE>());
}

void FRMGETLISTPTR(Environment& env, ServiceCall& call) {
  const LoadedForm* f = formIn(env, call, call.word(0));
  call.returnPointer(f == nullptr ? FarPtr<LISTTYPE>() : listRecord(*f, call.word(1)));
}

// Changes the value without posting an event, unlike a tap on the control.
void FRMSETCONTROLVALUE(Environment& env, ServiceCall& call) {
  LoadedForm* f = formIn(env, call, call.word(0));
  const WORD index = call.word(1);
  const FarPtr<ctlStruct> c = f == nullptr ? FarPtr<ctlStruct>() : control(*f, index);
  if (c.isNull()) {
    call.note([&] { return "no control of index " + std::to_string(index) + "; nothing changed"; });
    return;
  }
  // Stored before the redraw below, so that drawControl finds the new value.
  c->value = call.sword(2);
  const bool visible = f->record->formVisible != 0;
  // Setting a push button to nonzero takes the choice from the rest of its group; setting it to 0
  // leaves the others alone, so the group may end up with no choice.
  if (c->ctrlType == kPushButton && c->value != 0) {
    unchooseOthers(env, *f, index);
  }
  // On a form not shown only the stored value changes, and nothing of this control is drawn.
  if (visible) {
    drawControl(env, *f, index);
  }
}

void FRMGETGROUPCHOICE(Environment& env, ServiceCall& call) {
  WORD index = 0;
  const WORD group = call.word(1);
  // Group 0 is answered with 0 without a search, even if controls carry that number.
  if (const LoadedForm* f = formIn(env, call, call.word(0)); f != nullptr && group != 0) {
    for (WORD i = 1; i != 0 && i <= f->record->numControls && index == 0; ++i) {
      // The group comes from the form's control array, which counts from 0 (index 1 is entry 0),
      // the value from the control's own record. The control's type is not looked at: the first
      // nonzero value in the group is the answer.
      if ((f->record->control + (i - 1))->group == group && controlRecord(*f, i)->value != 0) {
        index = i;
      }
    }
  }
  call.returnWord(index);
}

void FRMGETCURRENTFIELD(Environment& env, ServiceCall& call) {
  const LoadedForm* f = formIn(env, call, call.word(0));
  call.returnWord(f == nullptr ? 0 : f->record->currentField);
}

void FRMGETFIELDID(Environment& env, ServiceCall& call) {
  const LoadedForm* f = formIn(env, call, call.word(0));
  const WORD index = call.word(1);
  // The order matters: the record is read only once f is known not to be null.
  if (f == nullptr || index == 0 || index > f->record->numFields) {
    call.returnWord(0);
    return;
  }
  call.returnWord(fieldRecord(*f, index)->userID);
}

}  // namespace scribant::services

/* Controls by form ID and control ID. */
#include "gate/services.h"
#include "verbs/verbs.h"

// Looks up in two steps, form ID to window and control ID to index. Zero at either step means not
// found and gives null, which callers here test for.
FarPtr<ctlStruct> GetControlPtr(FORMID formId, OBJECTID controlId) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return nullptr;
  }
  WORD index = FRMGETCONTROLINDEX(window, controlId);
  if (index == 0) {
    return nullptr;
  }
  return FRMGETCONTROLPTR(window, index);
}

WORD GetControlIndex(FORMID formId, OBJECTID controlId) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return 0;
  }
  return FRMGETCONTROLINDEX(window, controlId);
}

// Takes an index, not an ID, and relies on the null test below to catch one without a control.
OBJECTID GetControlId(FORMID formId, WORD controlIndex) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return 0;
  }
  FarPtr<ctlStruct> control = FRMGETCONTROLPTR(window, controlIndex);
  if (control.isNull()) {
    return 0;
  }
  return control->ctrlId;
}

// A missing control also gives 0, so the result alone cannot tell it from a control whose value is
// 0.
SWORD GetControlValue(FORMID formId, OBJECTID controlId) {
  FarPtr<ctlStruct> control = GetControlPtr(formId, controlId);
  if (control.isNull()) {
    return 0;
  }
  return control->value;
}

void SetControlValue(FORMID formId, OBJECTID controlId, SWORD value) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return;
  }
  WORD index = FRMGETCONTROLINDEX(window, controlId);
  FRMSETCONTROLVALUE(window, index, value);
}

void EnableControl(FORMID formId, OBJECTID controlId, BOOLEAN enable) {
  FarPtr<ctlStruct> control = GetControlPtr(formId, controlId);
  if (control.isNull()) {
    return;
  }
  CTLENABLECONTROL(control, enable);
}

void DrawControl(FORMID formId, OBJECTID controlId) {
  FarPtr<ctlStruct> control = GetControlPtr(formId, controlId);
  if (control.isNull()) {
    return;
  }
  // The control was found, so the window and index looked up again here are expected to be
  // nonzero.
  FarPtr<FORMTYPE> form = FRMGETFORMPTR(FRMGETWINDOWHANDLE(formId));
  WORD index = GetControlIndex(formId, controlId);
  // Indices start at 1 and the array at 0: control 3 is at form->control + 2.
  WORD font = (form->control + (index - 1))->font;
  // The font number goes in the high word, so font 2 is passed as 0x00020000. The call returns the
  // font in use, which is put back after drawing.
  DWORD previousFont = FNTSETFONT(static_cast<DWORD>(font) << 16);
  CTLDRAWCONTROL(control, FALSE);
  FNTSETFONT(previousFont);
}

void EraseControl(FORMID formId, OBJECTID controlId) {
  FarPtr<ctlStruct> control = GetControlPtr(formId, controlId);
  if (control.isNull()) {
    return;
  }
  machine::Local<RECTANGLETYPE> frame;
  // The frame's rectangle is worked out from the control's bounds and frame type, so the border is
  // erased too. The cast reads the start of ctlStruct as a rectangle, so the bounds must stay its
  // first member.
  RCTGETFRAMESRECTANGLE(control->frameType, control.as<const RECTANGLETYPE>(), frame.far());
  WINERASERECTANGLE(frame.far(), control->frameDiam);
}

// The group's choice comes back as an index, with 0 for none, and is turned into an ID.
OBJECTID GetActiveControl(FORMID formId, WORD group) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return 0;
  }
  WORD index = FRMGETGROUPCHOICE(window, group);
  if (index == 0) {
    return 0;
  }
  return FRMGETCONTROLID(window, index);
}

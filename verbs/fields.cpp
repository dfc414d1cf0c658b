/* Fields by form ID and field ID: values as numbers and text, property bits, enabling, the
   insertion point, the current field, drawing and erasing. */
#include "gate/services.h"
#include "machine/crt.h"
#include "verbs/verbs.h"

// Turns a form ID and a field ID into the environment's field record, then hands that record to
// the field services or edits it in place. The lookup goes from form ID to window handle, to field
// index, to record pointer, and stops with null at a handle or index of 0. The value, property and
// drawing verbs start from this lookup and return early on null. The insertion-point and
// current-field verbs start from the window handle instead, because they compare indexes or need
// the form record.
FarPtr<FIELDTYPE> GetFieldPtr(FORMID formId, OBJECTID fieldId) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return nullptr;
  }
  WORD index = FRMGETFIELDINDEX(window, fieldId);
  if (index == 0) {
    return nullptr;
  }
  return FRMGETFIELDPTR(window, index);
}

SWORD GetFieldInteger(FORMID formId, OBJECTID fieldId) {
  apiError = 0;
  FarPtr<FIELDTYPE> field = GetFieldPtr(formId, fieldId);
  if (field.isNull()) {
    return 0;
  }
  // Only 16 bits survive the cast: an answer of 40000 comes back as -25536.
  return static_cast<SWORD>(FLDGETINTEGERVALUE(field, apiError.far()));
}

void SetFieldInteger(FORMID formId, OBJECTID fieldId, SWORD value) {
  apiError = 0;
  FarPtr<FIELDTYPE> field = GetFieldPtr(formId, fieldId);
  if (field.isNull()) {
    return;
  }
  FLDSETINTEGERVALUE(field, static_cast<SDWORD>(value), apiError.far());
}

FarPtr<char> GetFieldString(FORMID formId, OBJECTID fieldId) {
  apiError = 0;
  FarPtr<FIELDTYPE> field = GetFieldPtr(formId, fieldId);
  if (field.isNull()) {
    return nullptr;
  }
  machine::Local<WORD> length;
  return FLDGETSTRINGVALUE(field, length.far(), apiError.far());
}

void SetFieldString(FORMID formId, OBJECTID fieldId, FarPtr<const char> text) {
  apiError = 0;
  FarPtr<FIELDTYPE> field = GetFieldPtr(formId, fieldId);
  if (field.isNull()) {
    return;
  }
  FLDSETSTRINGVALUE(field, text, crt::strlen(text), apiError.far());
}

void SetFieldProperty(FORMID formId, OBJECTID fieldId, WORD mask, WORD on) {
  FarPtr<FIELDTYPE> field = GetFieldPtr(formId, fieldId);
  if (field.isNull()) {
    return;
  }
  // Clearing first makes both cases start alike: with kind 0x0013 and mask 0x0003 this leaves
  // 0x0010, and a nonzero on brings back 0x0013.
  field->kind = static_cast<WORD>(field->kind & ~mask);
  if (on != 0) {
    field->kind = static_cast<WORD>(field->kind | mask);
  }
}

void EnableField(FORMID formId, OBJECTID fieldId, BOOLEAN enable) {
  if (InsPtInField(formId, fieldId)) {
    EnableInsPt(formId, enable);
  }
  // The bit means disabled, so the sense turns round: enabling passes 0 to clear it, disabling
  // passes 1 to set it.
  SetFieldProperty(formId, fieldId, kFieldDisabled, enable ? 0 : 1);
}

BOOLEAN InsPtInField(FORMID formId, OBJECTID fieldId) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return FALSE;
  }
  WORD current = FRMGETCURRENTFIELD(window);
  WORD index = FRMGETFIELDINDEX(window, fieldId);
  // Without this test a field missing from the form (index 0) would equal the 0 of a form with no
  // current field, and the answer would be TRUE.
  if (index == 0) {
    return FALSE;
  }
  return current == index ? TRUE : FALSE;
}

void EnableInsPt(FORMID formId, BOOLEAN enable) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return;
  }
  FarPtr<FORMTYPE> form = FRMGETFORMPTR(window);
  if (form.isNull()) {
    return;
  }
  form->insertPt.enabled = enable;
  // INSPTENABLE takes no window, so it is called only when this form is the one being drawn in;
  // otherwise just the record changes.
  if (WINGETDRAWWINDOW() == window) {
    INSPTENABLE(enable);
  }
}

OBJECTID GetCurrentFieldId(FORMID formId) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return 0;
  }
  WORD index = FRMGETCURRENTFIELD(window);
  if (index == 0) {
    return 0;
  }
  FarPtr<FIELDTYPE> field = FRMGETFIELDPTR(window, index);
  if (field.isNull()) {
    return 0;
  }
  return field->userID;
}

void DrawField(FORMID formId, OBJECTID fieldId) {
  FarPtr<FIELDTYPE> field = GetFieldPtr(formId, fieldId);
  if (field.isNull()) {
    return;
  }
  FLDDRAWFIELD(field);
}

void EraseField(FORMID formId, OBJECTID fieldId) {
  FarPtr<FIELDTYPE> field = GetFieldPtr(formId, fieldId);
  if (field.isNull()) {
    return;
  }
  FLDERASEFIELD(field);
}

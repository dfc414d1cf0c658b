/* The options form: how the display stands (a push-button group), ruled lines under the note
   and printing on the console (check boxes). Its controls show the settings when it opens; Done
   applies them and goes back to the form it came from. */
#include "notepad.h"
#include "notepad_ids.h"
#include "verbs/verbs.h"

namespace notepad {

namespace {

/* The group of the push buttons that choose the orientation. */
const WORD kOrientationGroup = 1;
/* The underlined bit of a field record's kind word. */
const WORD kFieldUnderlined = 0x0004;

}  // namespace

BOOLEAN Options_FRMHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  BOOLEAN handled = FALSE;
  error.set(0);
  if (event->eType == frmOpenEvent && event->data1 == Options_FRM) {
    /* Loaded by now (its frmInitEvent came first), drawn next, by OpenForm. */
    SetControlValue(Options_FRM, orientation == portraitOrientation ? Portrait_PBN : Landscape_PBN,
                    1);
    FarPtr<FIELDTYPE> note = GetFieldPtr(Note_FRM, Note_FLD);
    if (!note.isNull()) {
      SetControlValue(Options_FRM, Lines_CHK, (note->kind & kFieldUnderlined) != 0 ? 1 : 0);
    }
    SetControlValue(Options_FRM, Print_CHK, printNotes ? 1 : 0);
    return FALSE;
  }
  if (event->eType != ctlSelectEvent) {
    return FALSE;
  }
  switch (GetObjectId(event)) {
    case Done_BTN:
      handled = Options_FRMDone_BTNHandler(event, error);
      break;
    case OptionsAbout_BTN:
      PopupForm(About_FRM);
      break;
    default:
      break;
  }
  return handled;
}

BOOLEAN Options_FRMDone_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  error.set(0);
  WORD chosen = GetActiveControl(Options_FRM, kOrientationGroup) == Portrait_PBN
                    ? WORD{portraitOrientation}
                    : WORD{landscapeOrientation};
  SetFieldProperty(Note_FRM, Note_FLD, kFieldUnderlined,
                   GetControlValue(Options_FRM, Lines_CHK) != 0 ? 1 : 0);
  printNotes = GetControlValue(Options_FRM, Print_CHK) != 0 ? TRUE : FALSE;
  if (chosen != orientation) {
    /* The display is erased as it turns; the form gone back to draws itself afresh. */
    SetDisplayOrientation(chosen);
    orientation = chosen;
  }
  ReturnFromForm();
  return FALSE;
}

}  // namespace notepad

/* The note form's handlers. */
#include "gate/services.h"
#include "notepad.h"
#include "notepad_ids.h"
#include "verbs/verbs.h"

namespace notepad {

const machine::ProgramStatic<WORD> orientation; /* landscapeOrientation (0) at start */
const machine::ProgramStatic<BOOLEAN> noteChanged;

namespace {

const machine::ProgramString kEmpty("");

BOOLEAN NoteLocked(void) {
  return GetControlValue(Note_FRM, Lock_CHK) != 0 ? TRUE : FALSE;
}

/* Draws the graphic afresh: its text only adds ink, so its rectangle is erased first. */
void RedrawGraphic(FORMID formId, OBJECTID graphicId) {
  FarPtr<FRMGRAPHICTYPE> graphic = GetGraphicPtr(formId, graphicId);
  if (graphic.isNull()) {
    return;
  }
  machine::Local<RECTANGLETYPE> rect(graphic->rect);
  WINERASERECTANGLE(rect.far(), 0);
  DrawGraphic(formId, graphicId);
}

/* The note's number as its field holds it; 0, below the first note, when it holds no number. */
SWORD NoteNumber(void) {
  SWORD number = GetFieldInteger(Note_FRM, Number_FLD);
  return GetErrorCode() != 0 ? 0 : number;
}

}  // namespace

BOOLEAN Note_FRMHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  BOOLEAN handled = FALSE;
  error.set(0);
  OBJECTID objectId = GetObjectId(event);
  switch (event->eType) {
    case fldChangedEvent:
      if (objectId == Note_FLD) {
        noteChanged = TRUE;
      }
      return FALSE;
    case lstSelectEvent:
      if (objectId == Kind_LST) {
        noteChanged = TRUE;
      }
      return FALSE;
    case ctlSelectEvent:
      break;
    default:
      return FALSE;
  }
  switch (objectId) {
    case Save_BTN:
      handled = Note_FRMSave_BTNHandler(event, error);
      break;
    case Load_BTN:
      handled = Note_FRMLoad_BTNHandler(event, error);
      break;
    case Turn_BTN:
      handled = Note_FRMTurn_BTNHandler(event, error);
      break;
    case Options_BTN:
      handled = Note_FRMOptions_BTNHandler(event, error);
      break;
    case About_BTN:
      handled = Note_FRMAbout_BTNHandler(event, error);
      break;
    case Exit_BTN:
      handled = Note_FRMExit_BTNHandler(event, error);
      break;
    case Lock_CHK:
      handled = Note_FRMLock_CHKHandler(event, error);
      break;
    case Less_BTN:
      handled = Note_FRMLess_BTNHandler(event, error);
      break;
    case More_BTN:
      handled = Note_FRMMore_BTNHandler(event, error);
      break;
    case Clear_BTN:
      handled = Note_FRMClear_BTNHandler(event, error);
      break;
    case Next_BTN:
      handled = Note_FRMNext_BTNHandler(event, error);
      break;
    default:
      break;
  }
  return handled;
}

void Note_FRMShowLock(void) {
  FarPtr<FORMTYPE> form = GetFormPtr(Note_FRM);
  if (form.isNull() || !NoteLocked()) {
    return;
  }
  for (WORD index = GetControlIndex(Note_FRM, Less_BTN); index != 0 && index <= form->numControls;
       index++) {
    EraseControl(Note_FRM, GetControlId(Note_FRM, index));
  }
}

/* The Save button shows pressed (inverted) while the note is written and its notice is up. */
BOOLEAN Note_FRMSave_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  FarPtr<ctlStruct> control = GetControlPtr(Note_FRM, Save_BTN);
  if (control.isNull()) {
    SaveNote(error);
    return FALSE;
  }
  machine::Local<RECTANGLETYPE> rect(control->rect);
  WININVERTRECTANGLE(rect.far(), control->frameDiam);
  SaveNote(error);
  WININVERTRECTANGLE(rect.far(), control->frameDiam);
  return FALSE;
}

BOOLEAN Note_FRMLoad_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  LoadNote(error);
  return FALSE;
}

/* The display turns between landscape and portrait; turning erases it, so the form is drawn
   again. */
BOOLEAN Note_FRMTurn_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  error.set(0);
  FORMID formId = GetActiveForm();
  WORD turned =
      orientation == landscapeOrientation ? WORD{portraitOrientation} : WORD{landscapeOrientation};
  BOOLEAN shown = FormEnabled(formId);
  if (shown) {
    EraseForm(formId);
  }
  SetDisplayOrientation(turned);
  orientation = turned;
  if (shown) {
    DrawForm(formId);
    Note_FRMShowLock();
  }
  return FALSE;
}

BOOLEAN Note_FRMOptions_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  error.set(0);
  GotoForm(Options_FRM);
  return FALSE;
}

/* The About box pops up over the note; while it is up, the keys do not go to the note, and the
   note's insertion point does not show (the box shows it again when it goes). */
BOOLEAN Note_FRMAbout_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  error.set(0);
  if (InsPtInField(Note_FRM, Note_FLD)) {
    EnableInsPt(Note_FRM, FALSE);
  }
  PopupForm(About_FRM);
  return FALSE;
}

/* A note with changes that are not saved is left only when the user says so. */
BOOLEAN Note_FRMExit_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  error.set(0);
  if (noteChanged) {
    FarPtr<char> message = GetRscString(Messages_STR, MsgLeave);
    FarPtr<char> leave = GetRscString(Messages_STR, MsgLeaveButton);
    FarPtr<char> stay = GetRscString(Messages_STR, MsgStayButton);
    if (message.isNull() || leave.isNull() || stay.isNull()) {
      error.set(GetErrorCode());
      return FALSE;
    }
    BOOLEAN leaving = DisplayNotice(message, leave, stay);
    error.set(GetErrorCode());
    if (!leaving) {
      return FALSE;
    }
  }
  EraseDisplay();
  Stop();
  return FALSE;
}

/* A locked note is read, not changed: its field and its label grey, the kind list and the
   controls that change the note go away, and they come back when it is unlocked. */
BOOLEAN Note_FRMLock_CHKHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  error.set(0);
  BOOLEAN unlocked = NoteLocked() ? FALSE : TRUE;
  EnableField(Note_FRM, Note_FLD, unlocked);
  EraseField(Note_FRM, Note_FLD);
  DrawField(Note_FRM, Note_FLD);
  EnableGraphic(Note_FRM, Hint_GFX, unlocked);
  RedrawGraphic(Note_FRM, Hint_GFX);
  if (unlocked) {
    DrawList(Note_FRM, Kind_LST);
  } else {
    EraseList(Note_FRM, Kind_LST);
  }
  FarPtr<FORMTYPE> form = GetFormPtr(Note_FRM);
  for (WORD index = GetControlIndex(Note_FRM, Less_BTN);
       !form.isNull() && index != 0 && index <= form->numControls; index++) {
    OBJECTID controlId = GetControlId(Note_FRM, index);
    EnableControl(Note_FRM, controlId, unlocked);
    if (unlocked) {
      DrawControl(Note_FRM, controlId);
    } else {
      EraseControl(Note_FRM, controlId);
    }
  }
  return FALSE;
}

BOOLEAN Note_FRMLess_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  /* One down, into the numbers a note may have. */
  SWORD number = NoteNumber();
  SWORD less = number > kLastNote ? kLastNote : number > kFirstNote ? number - 1 : kFirstNote;
  SetFieldInteger(Note_FRM, Number_FLD, less);
  error.set(GetErrorCode());
  return FALSE;
}

BOOLEAN Note_FRMMore_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  /* One up, into the numbers a note may have. */
  SWORD number = NoteNumber();
  SWORD more = number < kFirstNote ? kFirstNote : number < kLastNote ? number + 1 : kLastNote;
  SetFieldInteger(Note_FRM, Number_FLD, more);
  error.set(GetErrorCode());
  return FALSE;
}

/* Empties the field the insertion point is in: the number goes back to the first note; in the
   note, or when no field has the insertion point, the note's text goes. */
BOOLEAN Note_FRMClear_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  if (GetCurrentFieldId(Note_FRM) == Number_FLD) {
    SetFieldInteger(Note_FRM, Number_FLD, kFirstNote);
    error.set(GetErrorCode());
    return FALSE;
  }
  SetFieldString(Note_FRM, Note_FLD, kEmpty.far());
  error.set(GetErrorCode());
  noteChanged = TRUE;
  return FALSE;
}

/* The next kind in the list's order, round from the last to the first. */
BOOLEAN Note_FRMNext_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  error.set(0);
  FarPtr<LISTTYPE> list = GetListPtr(Note_FRM, Kind_LST);
  if (list.isNull() || list->numItems == 0) {
    return FALSE;
  }
  WORD choice = GetListChoice(Note_FRM, Kind_LST);
  SetListChoice(Note_FRM, Kind_LST, choice >= list->numItems ? 1 : choice + 1);
  noteChanged = TRUE;
  return FALSE;
}

}  // namespace notepad

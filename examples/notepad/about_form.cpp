/* The About box: popped up over the form it was opened from, which it names, and freed when it
   goes (it is seldom shown, and loaded afresh each time). */
#include "notepad.h"
#include "notepad_ids.h"
#include "verbs/verbs.h"

namespace notepad {

BOOLEAN About_FRMHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  error.set(0);
  if (event->eType == frmOpenEvent && event->data1 == About_FRM) {
    /* The form it pops up over is the most recent one in the history: a look at it, and back. */
    FORMID under = PopForm();
    PushForm(under);
    FarPtr<char> from =
        GetRscString(Messages_STR, under == Options_FRM ? MsgFromOptions : MsgFromNote);
    if (from.isNull()) {
      error.set(GetErrorCode());
      return FALSE;
    }
    SetFieldString(About_FRM, From_FLD, from);
    error.set(GetErrorCode());
    return FALSE;
  }
  if (event->eType == ctlSelectEvent) {
    switch (GetObjectId(event)) {
      case Back_BTN:
        return About_FRMBack_BTNHandler(event, error);
      case Home_BTN:
        return About_FRMHome_BTNHandler(event, error);
      default:
        break;
    }
  }
  return FALSE;
}

BOOLEAN About_FRMBack_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  error.set(0);
  /* The note's insertion point shows again, unless the note is locked. */
  EnableInsPt(Note_FRM, GetControlValue(Note_FRM, Lock_CHK) == 0 ? TRUE : FALSE);
  ReturnFromForm();
  if (!GetWindowPtr(About_FRM).isNull()) {
    FreeForm(About_FRM);
    error.set(GetErrorCode());
  }
  return FALSE;
}

/* Straight back to the note pad, from wherever the box was opened: the forms above the note pad
   in the history are forgotten, and those still shown are closed. */
BOOLEAN About_FRMHome_BTNHandler(FarPtr<EVENTTYPE>, ERRORPTR error) {
  error.set(0);
  EnableInsPt(Note_FRM, GetControlValue(Note_FRM, Lock_CHK) == 0 ? TRUE : FALSE);
  ClearStack(Note_FRM);
  CloseForm(About_FRM);
  FreeForm(About_FRM);
  error.set(GetErrorCode());
  PostEvent(frmOpenEvent, 1, Note_FRM);
  return FALSE;
}

}  // namespace notepad

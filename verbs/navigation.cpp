/* Event posting and navigation between forms. */
#include <cstdarg>

#include "gate/services.h"
#include "verbs/verbs.h"

namespace {

const WORD kMaxDataWords = 6;
const SWORD kLastObjectEvent = 20; /* types above belong to the form in data1 */

}  // namespace

WORD PostEvent(SWORD eventType, unsigned int wordCount, ...) {
  machine::Local<EVENTTYPE> event(EVENTTYPE{});
  machine::Local<WORD> error(0);
  FarPtr<WORD> data = event.far().as<BYTE>().byteOffset(offsetof(EVENTTYPE, data1)).as<WORD>();
  const WORD count = static_cast<WORD>(wordCount);
  va_list words;
  va_start(words, wordCount);
  // Both limits apply: a count of 8 stores the first 6 words, a count of 2 stores two and leaves
  // the rest at 0.
  for (WORD i = 0; i < count && i < kMaxDataWords; i++) {
    (data + i).set(static_cast<WORD>(va_arg(words, int)));
  }
  va_end(words);
  event->eType = eventType;
  EVTADDEVENTTOQUEUE(event.far(), error.far());
  return error;
}

FORMID GetActiveForm(void) {
  return FRMGETFORMID(WINGETACTIVEWINDOW());
}

FORMID GetEventsObject(FarPtr<EVENTTYPE> event) {
  if (event->eType > kLastObjectEvent) {
    return event->data1;
  }
  return GetActiveForm();
}

void GotoForm(FORMID formId) {
  // The posted events take effect only later, so this form is still the active one while the verb
  // runs.
  FORMID active = GetActiveForm();
  if (active != 0) {
    PostEvent(frmCloseEvent, 1, active);
    PushForm(active);
  }
  if (FRMGETWINDOWHANDLE(formId) == 0) {
    PostEvent(frmInitEvent, 2, formId, 0);
  }
  PostEvent(frmOpenEvent, 2, formId, 0);
}

void PopupForm(FORMID formId) {
  FORMID active = GetActiveForm();
  if (active != 0) {
    PushForm(active);
  }
  if (FRMGETWINDOWHANDLE(formId) == 0) {
    PostEvent(frmInitEvent, 2, formId, 0);
  }
  PostEvent(frmOpenEvent, 2, formId, 1);
}

void ReturnFromForm(void) {
  FORMID active = GetActiveForm();
  CloseForm(active);
  FORMID previous = PopForm();
  if (previous != 0) {
    // With one word given, data2 stays 0, the value GotoForm sends, not the 1 of PopupForm.
    PostEvent(frmOpenEvent, 1, previous);
  } else {
    FRMSETACTIVEFORM(WINGETDISPLAYWINDOW());
  }
}

void Stop(void) {
  // The close events are posted before appStopEvent. If the active form is not on the history, no
  // entry stops the popping and the whole stack is emptied.
  ClearStack(GetActiveForm());
  PostEvent(appStopEvent, 0);
}

/* Form lifecycle by form ID, and the library's error slot. */
#include "gate/services.h"
#include "verbs/verbs.h"

// Loads, shows, erases and disposes of forms by form ID, and holds the error slot that the verbs
// share. The form verbs start from the window handle, where 0 means not loaded, and go on to the
// form or window services with it. Loading and showing are separate steps: InitForm only loads,
// while OpenForm loads if needed and then shows.
const machine::ProgramStatic<WORD> apiError;

void InitForm(FORMID formId) {
  apiError = 0;
  if (FRMGETWINDOWHANDLE(formId) == 0) {
    FRMINITFORM(formId, apiError.far());
  }
}

void OpenForm(FORMID formId) {
  apiError = 0;
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    window = FRMINITFORM(formId, apiError.far());
    // Leaving here keeps the handle of a failed load away from the three calls below.
    if (apiError != 0) {
      return;
    }
  }
  FRMERASEFORM(window);
  FRMDRAWFORM(window, TRUE, TRUE);
  FRMSETACTIVEFORM(window);
}

void CloseForm(FORMID formId) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return;
  }
  FarPtr<FORMTYPE> form = FRMGETFORMPTR(window);
  if (!form.isNull() && form->formVisible != 0) {
    FRMERASEFORM(window);
  }
}

void FreeForm(FORMID formId) {
  apiError = 0;
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return;
  }
  // The dispose service takes the handle by far address, so the value goes into a local that has
  // one.
  machine::Local<WORD> windowRef(window);
  FRMDISPOSEFORM(windowRef.far(), apiError.far());
}

void DrawForm(FORMID formId) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window != 0) {
    FRMDRAWFORM(window, TRUE, TRUE);
  }
}

void EraseForm(FORMID formId) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window != 0) {
    FRMERASEFORM(window);
  }
}

BOOLEAN FormEnabled(FORMID formId) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return FALSE;
  }
  FarPtr<WINDOWTYPE> record = WINGETWINDOWSPOINTER(window);
  if (record.isNull()) {
    return FALSE;
  }
  WORD flags = record.as<BYTE>().byteOffset(kWindowFlagsOffset).as<WORD>().get();
  // The mask ignores the other flags: 0x0011 gives TRUE, 0x0001 gives FALSE.
  return (flags & kWindowEnabled) != 0 ? TRUE : FALSE;
}

FarPtr<FORMTYPE> GetFormPtr(FORMID formId) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return nullptr;
  }
  return FRMGETFORMPTR(window);
}

FarPtr<WINDOWTYPE> GetWindowPtr(FORMID formId) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return nullptr;
  }
  return WINGETWINDOWSPOINTER(window);
}

WORD GetErrorCode(void) {
  return apiError;
}

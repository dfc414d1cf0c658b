/* The form history stack: a ring of FORMSTACKSIZE form IDs in zero-initialised data. */
#include "verbs/history.h"

// Keeps form IDs in a ring through a write slot and a count, which InitStack sets to 0. PushForm
// writes at the slot and moves it on; PopForm steps it back and reads there. ClearStack pops in a
// loop and posts the close events.
const machine::ProgramArray<FORMID, FORMSTACKSIZE> formStack;
const machine::ProgramStatic<WORD> formStackIndex;
const machine::ProgramStatic<WORD> formStackCount;

void InitStack(void) {
  formStackIndex = 0;
  formStackCount = 0;
}

void PushForm(FORMID formId) {
  formStack[formStackIndex] = formId;
  if (static_cast<WORD>(formStackCount + 1) < FORMSTACKSIZE) {
    formStackCount = static_cast<WORD>(formStackCount + 1);
  } else {
    formStackCount = FORMSTACKSIZE;
  }
  formStackIndex = static_cast<WORD>(formStackIndex + 1);
  // After a write to slot 19 the index reaches 20 and wraps to 0, so a 21st push overwrites the
  // first.
  if (formStackIndex == FORMSTACKSIZE) {
    formStackIndex = 0;
  }
}

FORMID PopForm(void) {
  if (formStackCount == 0) {
    return 0;
  }
  formStackCount = static_cast<WORD>(formStackCount - 1);
  if (formStackIndex == 0) {
    formStackIndex = FORMSTACKSIZE - 1;
  } else {
    formStackIndex = static_cast<WORD>(formStackIndex - 1);
  }
  return formStack[formStackIndex];
}

void ClearStack(FORMID stopFormId) {
  while (formStackCount != 0) {
    FORMID formId = PopForm();
    if (FormEnabled(formId)) {
      PostEvent(frmCloseEvent, 1, formId);
    }
    if (formId == stopFormId) {
      break;
    }
  }
}

/* Lists by form ID and list ID: the current choice by number and by text, drawing and erasing.
   The list record belongs to the environment; the verbs only hand its pointer on. */
#include "gate/services.h"
#include "machine/crt.h"
#include "verbs/verbs.h"

// Finds a list by going from form ID to window handle, to list index, to record pointer, with null
// as the answer when the handle or index is 0. The other list verbs begin with this lookup and
// return early on null, so the list services are called only with a pointer that was found. Text
// and item numbers are matched by the environment's services, not by a search here.
FarPtr<LISTTYPE> GetListPtr(FORMID formId, OBJECTID listId) {
  WORD window = FRMGETWINDOWHANDLE(formId);
  if (window == 0) {
    return nullptr;
  }
  WORD index = FRMGETLISTINDEX(window, listId);
  if (index == 0) {
    return nullptr;
  }
  return FRMGETLISTPTR(window, index);
}

WORD GetListChoice(FORMID formId, OBJECTID listId) {
  FarPtr<LISTTYPE> list = GetListPtr(formId, listId);
  if (list.isNull()) {
    return 0;
  }
  return LSTGETCURRENTCHOICE(list);
}

void SetListChoice(FORMID formId, OBJECTID listId, WORD choice) {
  FarPtr<LISTTYPE> list = GetListPtr(formId, listId);
  if (list.isNull()) {
    return;
  }
  LSTSETCURRENTCHOICE(list, choice);
}

FarPtr<char> GetListChoiceString(FORMID formId, OBJECTID listId) {
  FarPtr<LISTTYPE> list = GetListPtr(formId, listId);
  if (list.isNull()) {
    return nullptr;
  }
  WORD choice = LSTGETCURRENTCHOICE(list);
  // With no current choice there is no item whose text could be asked for.
  if (choice == 0) {
    return nullptr;
  }
  // Both locals start empty, so the answer is null if the service stores no pointer.
  machine::Local<FarPtr<char>> text(nullptr);
  machine::Local<WORD> textLen(0);
  LSTGETCHOICETEXT(list, choice, text.far(), textLen.far());
  return text.get();
}

void SetListChoiceString(FORMID formId, OBJECTID listId, FarPtr<const char> text) {
  FarPtr<LISTTYPE> list = GetListPtr(formId, listId);
  if (list.isNull()) {
    return;
  }
  WORD item = LSTFINDITEM(list, text, crt::strlen(text));
  // Item 0 must not go on to LSTSETCURRENTCHOICE, where it would mean no choice and drop the
  // current one.
  if (item == 0) {
    return;
  }
  LSTSETCURRENTCHOICE(list, item);
}

void DrawList(FORMID formId, OBJECTID listId) {
  FarPtr<LISTTYPE> list = GetListPtr(formId, listId);
  if (list.isNull()) {
    return;
  }
  LSTDRAWLIST(list);
}

void EraseList(FORMID formId, OBJECTID listId) {
  FarPtr<LISTTYPE> list = GetListPtr(formId, listId);
  if (list.isNull()) {
    return;
  }
  LSTERASELIST(list);
}

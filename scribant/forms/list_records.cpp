// A form's list records: finding them by index and by address, choosing and scrolling.
#include "scribant/forms/list_layout.h"
#include "scribant/forms/lists.h"
#include "scribant/rsc/names.h"

namespace scribant {

FarPtr<FRMLISTTYPE> listEntry(const LoadedForm& form, WORD index) {
  const FORMTYPE& record = *form.record;
  if (index == 0 || index > record.numLists || record.list.isNull()) {
    return nullptr;
  }
  return record.list + (index - 1);
}

FarPtr<LISTTYPE> listRecord(const LoadedForm& form, WORD index) {
  const FarPtr<FRMLISTTYPE> entry = listEntry(form, index);
  // Reached by byte offset from the entry, so the result is still a far pointer into the program's
  // memory and writes through it change the real record.
  return entry.isNull()
             ? FarPtr<LISTTYPE>()
             : entry.as<BYTE>().byteOffset(offsetof(FRMLISTTYPE, theList)).as<LISTTYPE>();
}

LoadedForm* formOfList(Environment& env, FarPtr<LISTTYPE> list, WORD* index) {
  LoadedForm* found = nullptr;
  if (list.isNull()) {
    return nullptr;
  }
  env.forEachForm([&](LoadedForm& f) {
    // The test for 0 ends the loop when i wraps after 0xFFFF, which numLists can hold. Once a list
    // is found, the remaining forms are passed over; without a match *index is left as it was.
    for (WORD i = 1; i != 0 && i <= f.record->numLists && found == nullptr; ++i) {
      if (listRecord(f, i).linear() == list.linear()) {
        found = &f;
        *index = i;
      }
    }
  });
  return found;
}

WORD listIndexOf(const LoadedForm& form, WORD id) {
  for (WORD i = 1; i != 0 && i <= form.record->numLists; ++i) {
    if (listRecord(form, i)->listId == id) {
      return i;
    }
  }
  return 0;
}

TEXTPTRTYPE listItem(const LISTTYPE& list, WORD item) {
  // Items count from 1 and the pointers from 0. The item number is not checked here, so callers
  // must pass 1..numItems.
  return list.pTextPtrs.isNull() ? TEXTPTRTYPE{} : (list.pTextPtrs + (item - 1)).get();
}

std::string listName(const LoadedForm& form, WORD index) {
  if (index >= 1 && index <= form.listSymbols.size() && !form.listSymbols[index - 1].empty()) {
    return "list " + form.listSymbols[index - 1];
  }
  const FarPtr<LISTTYPE> list = listRecord(form, index);
  return list.isNull() ? "list " + std::to_string(index) : "list " + rsc::hexId(list->listId);
}

bool listShown(const LoadedForm& form, WORD index) {
  const FarPtr<LISTTYPE> list = listRecord(form, index);
  return !list.isNull() && list->visible != 0 && form.record->formVisible != 0;
}

// Sets the choice before copying the record, so that showChoice sees it, and writes the row fields
// back before drawList reads the record again. No event is queued here; the pen and key handlers
// do that after the call.
void chooseItem(Environment& env, const LoadedForm& form, WORD index, WORD item) {
  const FarPtr<LISTTYPE> p = listRecord(form, index);
  p->curItem = item;
  LISTTYPE list = p.get();
  showChoice(list);
  p->topItem = list.topItem;
  p->firstItem = list.firstItem;
  p->lastItem = list.lastItem;
  if (listShown(form, index)) {
    drawList(env, form, index);
  }
}

bool scrollList(Environment& env, const LoadedForm& form, WORD index, int rows) {
  const FarPtr<LISTTYPE> p = listRecord(form, index);
  LISTTYPE list = p.get();
  settleRows(list);
  const WORD before = list.topItem;
  if (list.numItems == 0) {
    return false;
  }
  // Computed as int because before + rows can fall below 0: from topItem 3, a page of 4 up gives
  // -1, held to 1. With 10 items and 4 rows, a page down from 5 gives 9, held to 7.
  list.topItem = static_cast<WORD>(std::clamp<int>(before + rows, 1, lastTop(list)));
  settleRows(list);
  // Written back even when the list does not move, so a topItem that the program left out of range
  // is settled in the record too.
  p->topItem = list.topItem;
  p->firstItem = list.firstItem;
  p->lastItem = list.lastItem;
  if (list.topItem == before) {
    return false;
  }
  if (listShown(form, index)) {
    drawList(env, form, index);
  }
  return true;
}

}  // namespace scribant

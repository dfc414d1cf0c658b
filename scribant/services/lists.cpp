// The list manager: drawing and erasing a list, its choice by number and its items' texts. Every
// service takes the list by its record and acts only on the record of a list of a loaded form;
// any other pointer (null included) is neither read nor written, and the trace says so.
#include "scribant/forms/lists.h"
#include "scribant/forms/list_layout.h"
#include "scribant/services/services.h"

namespace scribant::services {

namespace {

struct Found {
  LoadedForm* form = nullptr;
  WORD index = 0;
  FarPtr<LISTTYPE> list;
  explicit operator bool() const { return form != nullptr; }
};

// The list argument (argument 0) as a list of a loaded form, with a note in the trace.
Found listOf(Environment& env, ServiceCall& call) {
  Found found;
  found.list = call.pointer<LISTTYPE>(0);
  found.form = formOfList(env, found.list, &found.index);
  if (!found) {
    call.note(found.list.isNull() ? "null list; nothing done"
                                  : "not a list of a loaded form; nothing done");
    return found;
  }
  call.note([&] { return listName(*found.form, found.index); });
  return found;
}

}  // namespace

void LSTDRAWLIST(Environment& env, ServiceCall& call) {
  if (const Found l = listOf(env, call)) {
    l.list->visible = 1;
    if (listShown(*l.form, l.index)) {
      drawList(env, *l.form, l.index);
    } else {
      call.note("its form is not drawn: the list is drawn with it");
    }
  }
}

void LSTERASELIST(Environment& env, ServiceCall& call) {
  if (const Found l = listOf(env, call)) {
    const bool shown = listShown(*l.form, l.index);
    l.list->visible = 0;
    endListTracking(env, l.form->window);
    if (shown) {
      eraseList(env, *l.form, l.index);
    }
  }
}

void LSTGETCURRENTCHOICE(Environment& env, ServiceCall& call) {
  const Found l = listOf(env, call);
  call.returnWord(l ? l.list->curItem : 0);
}

void LSTSETCURRENTCHOICE(Environment& env, ServiceCall& call) {
  const Found l = listOf(env, call);
  if (!l) {
    return;
  }
  const WORD choice = call.word(1);
  const WORD count = l.list->numItems;
  if (choice > count) {
    call.note([&] {
      return "choice " + std::to_string(choice) + " is past the last item (" +
             std::to_string(count) + "); nothing changed";
    });
    return;
  }
  chooseItem(env, *l.form, l.index, choice);
}

void LSTGETCHOICETEXT(Environment& env, ServiceCall& call) {
  const FarPtr<FarPtr<char>> textOut = call.pointer<FarPtr<char>>(2);
  const FarPtr<WORD> lengthOut = call.pointer<WORD>(3);
  TEXTPTRTYPE text{};
  if (const Found l = listOf(env, call)) {
    const WORD choice = call.word(1);
    const WORD count = l.list->numItems;
    if (choice == 0 || choice > count) {
      call.note([&] {
        return "no item " + std::to_string(choice) + " (" + std::to_string(count) +
               " items): a null text";
      });
    } else {
      text = listItem(l.list.get(), choice);
    }
  }
  // The text and its length are written whatever the answer, so that a caller never reads what
  // was in them before.
  if (textOut.isNull()) {
    call.note("null text pointer: not written");
  } else {
    textOut.set(text.ptr);
  }
  if (lengthOut.isNull()) {
    call.note("null length pointer: not written");
  } else {
    lengthOut.set(text.length);
  }
}

void LSTFINDITEM(Environment& env, ServiceCall& call) {
  const Found l = listOf(env, call);
  if (!l) {
    call.returnWord(0);
    return;
  }
  const FarPtr<const char> text = call.pointer<const char>(1);
  if (text.isNull()) {
    call.note("null text; no item");
    call.returnWord(0);
    return;
  }
  const machine::Memory& memory = env.machine().memory();
  const std::string wanted = memory.readText(text.as<void>(), call.word(2));
  const LISTTYPE list = l.list.get();
  for (WORD i = 1; i != 0 && i <= list.numItems; ++i) {
    const TEXTPTRTYPE item = listItem(list, i);
    if (item.length == wanted.size() && !item.ptr.isNull() &&
        memory.readText(item.ptr.as<void>(), item.length) == wanted) {
      call.returnWord(i);
      return;
    }
  }
  call.returnWord(0);
}

}  // namespace scribant::services

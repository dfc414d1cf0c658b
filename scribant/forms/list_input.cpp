// Lists in the default form handling.
//
// The pen going down on a visible list of the active, drawn form makes it the form's current
// list and queues lstEnterEvent (data1 the list's ID, data2 the item under the pen or 0). On a
// row, the item under the pen is shown chosen while the pen moves over the rows; lifting the pen
// on an item chooses it and queues lstSelectEvent (data1 the ID, data2 the item), lifting it
// anywhere else chooses nothing and the list shows its own choice again. Moving the pen above
// or below the rows while it is held scrolls the list a row a move. On the scroll bar the pen
// scrolls at once: a row on an arrow, a page (the rows shown) on the track above or below the
// thumb.
//
// The Up and Down keys move the current list's choice to the item above or below (with no
// choice, to the item in the top row), scroll it into view and queue lstSelectEvent. A pen going
// down on the form anywhere but on a list leaves the form without a current list, and keys go on
// to the rest of the form's handling.
#include "scribant/forms/list_layout.h"
#include "scribant/forms/lists.h"
#include "scribant/forms/view.h"
#include "scribant/post_event.h"

namespace scribant {

namespace {

LoadedForm* activeShownForm(Environment& env) {
  LoadedForm* f = env.formOfWindow(env.activeWindow());
  return f == nullptr || f->record->formVisible == 0 ? nullptr : f;
}

// The list record with its rows settled, and its layout on the display.
struct Placed {
  LISTTYPE list;
  ListLayout layout;
};

Placed place(const Environment& env, const LoadedForm& f, WORD index) {
  Placed p{listRecord(f, index).get(), {}};
  settleRows(p.list);
  p.layout = layoutOf(onDisplay(windowBox(env, f.window), p.list.rect), p.list);
  return p;
}

// The visible list of the form under a point of the display (the last drawn lies on top), or 0.
WORD listAt(const Environment& env, const LoadedForm& f, int x, int y) {
  for (WORD i = f.record->numLists; i >= 1; --i) {
    if (listRecord(f, i)->visible != 0 &&
        onDisplay(windowBox(env, f.window), listRecord(f, i)->rect).contains(x, y)) {
      return i;
    }
  }
  return 0;
}

// The item in the row under a point, or 0 (outside the rows, or a row past the last item).
WORD itemAt(const Placed& p, int x, int y) {
  const int row = p.layout.rowAt(x, y);
  if (row < 0 || p.list.topItem == 0 || p.list.topItem + row > p.list.numItems) {
    return 0;
  }
  return static_cast<WORD>(p.list.topItem + row);
}

void scrollNote(ServiceCall& call, bool moved, const char* how) {
  call.note([&] { return std::string(moved ? "scrolled " : "cannot scroll ") + how; });
}

bool penOnScrollBar(Environment& env, ServiceCall& call, const LoadedForm& f, WORD index,
                    const Placed& p, int x, int y) {
  const ListLayout& l = p.layout;
  const int page = p.layout.rowCount;
  if (l.up.contains(x, y)) {
    scrollNote(call, scrollList(env, f, index, -1), "up a row");
  } else if (l.down.contains(x, y)) {
    scrollNote(call, scrollList(env, f, index, 1), "down a row");
  } else if (y < l.thumb.y) {
    scrollNote(call, scrollList(env, f, index, -page), "up a page");
  } else if (y >= l.thumb.y + l.thumb.height) {
    scrollNote(call, scrollList(env, f, index, page), "down a page");
  } else {
    call.note("on the scroll bar's thumb");
  }
  return true;
}

}  // namespace

void endListTracking(Environment& env, WORD window) {
  std::optional<ListTracking>& held = env.listTracking();
  if (!held || (window != 0 && held->window != window)) {
    return;
  }
  const ListTracking t = *held;
  held.reset();
  if (const LoadedForm* f = env.formOfWindow(t.window); f != nullptr && listShown(*f, t.list)) {
    drawList(env, *f, t.list);
  }
}

bool listPenDown(Environment& env, ServiceCall& call, const EVENTTYPE& e) {
  // A pen that goes down again without having been lifted (the program posts pen events of its
  // own) lets go of the list it held first.
  endListTracking(env, 0);
  LoadedForm* f = activeShownForm(env);
  if (f == nullptr) {
    return false;
  }
  const WORD index = listAt(env, *f, e.screenX, e.screenY);
  if (index == 0) {
    f->currentList = 0;
    return false;
  }
  // So does a control held by the pen.
  if (std::optional<Tracking>& held = env.tracking(); held) {
    if (const LoadedForm* before = env.formOfWindow(held->window); before && held->shownPressed) {
      showPressed(env, *before, held->control);
    }
    held.reset();
  }
  f->currentList = index;
  const Placed p = place(env, *f, index);
  call.note([&] { return listName(*f, index); });
  if (p.layout.scrolls && p.layout.bar.contains(e.screenX, e.screenY)) {
    env.listTracking() = ListTracking{f->window, index, 0, true};
    postEvent(env, call, lstEnterEvent, p.list.listId, 0);
    return penOnScrollBar(env, call, *f, index, p, e.screenX, e.screenY);
  }
  const WORD item = itemAt(p, e.screenX, e.screenY);
  env.listTracking() = ListTracking{f->window, index, item, false};
  postEvent(env, call, lstEnterEvent, p.list.listId, item);
  drawList(env, *f, index);
  return true;
}

bool listPenMoveOrUp(Environment& env, ServiceCall& call, const EVENTTYPE& e) {
  std::optional<ListTracking>& held = env.listTracking();
  if (!held) {
    return false;
  }
  const LoadedForm* f = env.formOfWindow(held->window);
  if (f == nullptr || !listShown(*f, held->list)) {
    held.reset();
    return false;
  }
  const WORD index = held->list;
  if (held->onScrollBar) {
    if (e.eType == penUpEvent) {
      held.reset();
    }
    return true;
  }
  const Placed p = place(env, *f, index);
  const WORD item = itemAt(p, e.screenX, e.screenY);
  if (e.eType == penUpEvent) {
    held.reset();
    if (item == 0) {
      drawList(env, *f, index);
      call.note("pen lifted away from the items; nothing chosen");
      return true;
    }
    chooseItem(env, *f, index, item);
    call.note([&] { return listName(*f, index) + ": item " + std::to_string(item) + " chosen"; });
    postEvent(env, call, lstSelectEvent, p.list.listId, item);
    return true;
  }
  const bool above = e.screenY < p.layout.rows.y;
  const bool below = e.screenY >= p.layout.rows.y + p.layout.rows.height;
  const bool changed = held->item != item;
  held->item = item;
  if (above || below) {
    const bool moved = scrollList(env, *f, index, above ? -1 : 1);
    scrollNote(call, moved, above ? "up a row" : "down a row");
    if (moved) {
      return true;
    }
  }
  if (changed) {
    drawList(env, *f, index);
  }
  return true;
}

bool listKey(Environment& env, ServiceCall& call, const EVENTTYPE& e) {
  if (e.ch != keyUp && e.ch != keyDown) {
    return false;
  }
  LoadedForm* f = activeShownForm(env);
  if (f == nullptr || f->currentList == 0 || !listShown(*f, f->currentList)) {
    return false;
  }
  const WORD index = f->currentList;
  const Placed p = place(env, *f, index);
  const LISTTYPE& list = p.list;
  call.note([&] { return listName(*f, index); });
  if (list.numItems == 0) {
    call.note("the list has no items");
    return true;
  }
  const bool up = e.ch == keyUp;
  const int current = list.curItem <= list.numItems ? list.curItem : 0;
  const int next = current == 0 ? list.topItem : current + (up ? -1 : 1);
  if (next < 1 || next > list.numItems) {
    call.note(up ? "already at the first item" : "already at the last item");
    return true;
  }
  chooseItem(env, *f, index, static_cast<WORD>(next));
  call.note([&] { return "item " + std::to_string(next) + " chosen"; });
  postEvent(env, call, lstSelectEvent, list.listId, static_cast<WORD>(next));
  return true;
}

}  // namespace scribant

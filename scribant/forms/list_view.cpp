// How a list looks: its frame around its rect, its title row, its rows with the choice (or the
// item the pen holds) inverted, and its scroll bar when it has more items than rows. Arrows that
// cannot scroll further are grey. Item texts are clipped to their rows.
#include <algorithm>

#include "scribant/forms/list_layout.h"
#include "scribant/forms/lists.h"
#include "scribant/forms/view.h"
#include "scribant/screen.h"

namespace scribant {

namespace {

constexpr int kTextInset = 3;
constexpr int kArrowRows = 5;

// The item the rows show chosen: the one the pen holds, or the list's choice.
WORD shownChoice(const Environment& env, const LoadedForm& f, WORD index, const LISTTYPE& list) {
  const std::optional<ListTracking>& held = env.listTracking();
  if (held && held->window == f.window && held->list == index && !held->onScrollBar &&
      held->item != 0) {
    return held->item;
  }
  return list.curItem;
}

// At most the bytes of an item that fit in width.
std::string itemText(const machine::Machine& m, const LISTTYPE& list, WORD item, WORD font,
                     int width) {
  const TEXTPTRTYPE p = listItem(list, item);
  if (p.ptr.isNull()) {
    return {};
  }
  const int cell = std::max(Screen::textWidth("M", font), 1);
  const std::size_t fits = static_cast<std::size_t>(std::max(width, 0) / cell + 1);
  return m.memory().readText(p.ptr.as<void>(), std::min<std::size_t>(p.length, fits));
}

// A small triangle in the middle of a cell, pointing up or down.
void arrow(Screen& screen, const Box& cell, bool up, const PATTERNTYPE& pattern) {
  const int cx = cell.x + cell.width / 2;
  const int top = cell.y + (cell.height - kArrowRows) / 2;
  for (int k = 0; k < kArrowRows; ++k) {
    const int y = up ? top + k : top + kArrowRows - 1 - k;
    screen.fill(Box{cx - k, y, 2 * k + 1, 1}, pattern);
  }
}

void scrollBar(Screen& screen, const ListLayout& l, const LISTTYPE& list) {
  const Box& bar = l.bar;
  screen.fill(Box{bar.x, bar.y, 1, bar.height}, Screen::kSolid);
  screen.fill(Box{bar.x, l.up.y + l.up.height - 1, bar.width, 1}, Screen::kSolid);
  screen.fill(Box{bar.x, l.down.y, bar.width, 1}, Screen::kSolid);
  const bool canUp = list.topItem > 1;
  const bool canDown = list.lastItem < list.numItems;
  arrow(screen, Box{l.up.x + 1, l.up.y, l.up.width - 1, l.up.height - 1}, true,
        canUp ? Screen::kSolid : Screen::kGrey);
  arrow(screen, Box{l.down.x + 1, l.down.y + 1, l.down.width - 1, l.down.height - 1}, false,
        canDown ? Screen::kSolid : Screen::kGrey);
  screen.fill(l.thumb, Screen::kSolid);
}

}  // namespace

void drawList(Environment& env, const LoadedForm& f, WORD index) {
  const FarPtr<LISTTYPE> p = listRecord(f, index);
  if (p.isNull()) {
    return;
  }
  LISTTYPE list = p.get();
  settleRows(list);
  p->topItem = list.topItem;
  p->firstItem = list.firstItem;
  p->lastItem = list.lastItem;

  const Box window = windowBox(env, f.window);
  const ListLayout l = layoutOf(onDisplay(window, list.rect), list);
  machine::Machine& m = env.machine();
  Screen screen(m);
  screen.setClip(window);
  screen.erase(Screen::frameBox(list.frameType, l.box));
  screen.frame(l.box, list.frameType);

  if (l.title.height > 0) {
    screen.setClip(intersection(window, l.title));
    const std::string title = m.memory().readText(list.title.as<void>(), list.titleLen);
    screen.text(l.title.x + kTextInset, l.title.y + 1, title, kListTitleFont, Screen::kSolid);
    screen.fill(Box{l.title.x, l.title.y + l.title.height - 1, l.title.width, 1}, Screen::kSolid);
  }

  const WORD chosen = shownChoice(env, f, index, list);
  for (int r = 0; r < l.rowCount && list.topItem != 0; ++r) {
    const int item = list.topItem + r;
    const Box row = intersection(window, l.row(r));
    if (item > list.numItems || row.height <= 0) {
      break;
    }
    screen.setClip(row);
    const std::string text =
        itemText(m, list, static_cast<WORD>(item), list.font, row.width - kTextInset);
    screen.text(row.x + kTextInset, row.y + 1, text, list.font, Screen::kSolid);
    if (item == chosen) {
      screen.invert(row);
    }
  }

  if (l.scrolls) {
    screen.setClip(window);
    scrollBar(screen, l, list);
  }
}

void eraseList(Environment& env, const LoadedForm& f, WORD index) {
  const FarPtr<LISTTYPE> p = listRecord(f, index);
  if (p.isNull()) {
    return;
  }
  const LISTTYPE list = p.get();
  const Box window = windowBox(env, f.window);
  Screen screen(env.machine());
  screen.setClip(window);
  screen.erase(Screen::frameBox(list.frameType, onDisplay(window, list.rect)));
}

void drawLists(Environment& env, const LoadedForm& f) {
  for (WORD i = 1; i != 0 && i <= f.record->numLists; ++i) {
    if (listRecord(f, i)->visible != 0) {
      drawList(env, f, i);
    }
  }
}

}  // namespace scribant

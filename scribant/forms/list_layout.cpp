/*
 * Works out which items a list's rows hold and where its parts lie, from a record and a box,
 * without drawing anything. rowsOf feeds lastTop, which bounds the top item in settleRows, and
 * showChoice ends in settleRows as well. Both change just the record they are handed, so a caller
 * working on a copy must write the row fields back itself. layoutOf yields the boxes that the pen
 * handling and the drawing share, so hits match what is drawn.
 */
#include "scribant/forms/list_layout.h"

#include <algorithm>

#include "scribant/screen.h"

namespace scribant {

namespace {

constexpr int kArrowHeight = 15;
constexpr int kThumbLeast = 4;

}  // namespace

int listRowHeight(WORD font) {
  return Screen::fontHeight(font) + 2;
}

int listTitleHeight() {
  return Screen::fontHeight(kListTitleFont) + 3;  // the text, a pixel above, two below: the rule
}

WORD rowsThatFit(const RECTANGLETYPE& rect, WORD font, bool hasTitle) {
  const int height = rect.extent.y - (hasTitle ? listTitleHeight() : 0);
  return static_cast<WORD>(std::clamp(height / listRowHeight(font), 1, 0xFFFF));
}

WORD rowsOf(const LISTTYPE& list) {
  const WORD rows = list.visibleItems;  // a copy: the packed field may lie on an odd address
  return std::max<WORD>(rows, 1);
}

WORD lastTop(const LISTTYPE& list) {
  if (list.numItems == 0) {
    return 0;
  }
  // With 10 items and 4 rows this is 10 - 4 + 1 = 7, and the rows then show items 7 to 10.
  return list.numItems > rowsOf(list) ? static_cast<WORD>(list.numItems - rowsOf(list) + 1) : 1;
}

void settleRows(LISTTYPE& list) {
  if (list.numItems == 0) {
    list.topItem = list.firstItem = list.lastItem = 0;
    return;
  }
  const WORD top = list.topItem;
  list.topItem = std::clamp<WORD>(top, 1, lastTop(list));
  list.firstItem = list.topItem;
  list.lastItem = static_cast<WORD>(std::min<int>(list.topItem + rowsOf(list) - 1, list.numItems));
}

void showChoice(LISTTYPE& list) {
  const WORD choice = list.curItem;
  if (choice != 0 && choice <= list.numItems) {
    // With 4 rows and topItem 2 the rows hold items 2 to 5: choice 1 becomes the top row, while
    // choice 7 goes to the bottom row with topItem 7 - 4 + 1 = 4. A choice past numItems does not
    // scroll.
    if (choice < list.topItem || list.topItem == 0) {
      list.topItem = choice;
    } else if (choice > list.topItem + rowsOf(list) - 1) {
      list.topItem = static_cast<WORD>(choice - rowsOf(list) + 1);
    }
  }
  settleRows(list);
}

Box intersection(const Box& a, const Box& b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  return right <= left || bottom <= top ? Box{} : Box{left, top, right - left, bottom - top};
}

int ListLayout::rowAt(int x, int y) const {
  if (!rows.contains(x, y)) {
    return -1;
  }
  const int r = (y - rows.y) / rowHeight;
  // The rows box can be taller than its whole rows; the strip left below the last one belongs to
  // no row.
  return r < rowCount ? r : -1;
}

Box ListLayout::row(int r) const {
  return intersection(Box{rows.x, rows.y + r * rowHeight, rows.width, rowHeight}, rows);
}

ListLayout layoutOf(const Box& box, const LISTTYPE& list) {
  ListLayout l;
  l.box = box;
  l.rowHeight = listRowHeight(list.font);
  l.rowCount = rowsOf(list);
  const int titleHeight = list.titleLen != 0 && !list.title.isNull() ? listTitleHeight() : 0;
  l.title = intersection(Box{box.x, box.y, box.width, titleHeight}, box);
  const Box below{box.x, box.y + titleHeight, box.width, std::max(box.height - titleHeight, 0)};
  l.rows = below;
  l.scrolls = list.numItems > l.rowCount;
  if (!l.scrolls) {
    return l;
  }
  // The bar's left edge is a line of its own; the rows end before it.
  l.bar = Box{below.x + below.width - kScrollBarWidth, below.y, kScrollBarWidth, below.height};
  l.rows.width = std::max(below.width - kScrollBarWidth, 0);
  // Half the height at most, so the arrows never overlap: a bar 20 pixels high gets two of 10 and
  // an empty track.
  const int arrow = std::min(kArrowHeight, below.height / 2);
  l.up = Box{l.bar.x, l.bar.y, l.bar.width, arrow};
  l.down = Box{l.bar.x, l.bar.y + l.bar.height - arrow, l.bar.width, arrow};
  l.track = Box{l.bar.x, l.bar.y + arrow, l.bar.width, l.bar.height - 2 * arrow};
  // The thumb: as much of the track as the rows are of the items, where the rows lie.
  const int items = list.numItems;
  const int top = std::clamp<int>(list.topItem, 1, items) - 1;
  const Box room{l.track.x + 3, l.track.y + 1, l.track.width - 5, l.track.height - 2};
  // With 60 pixels of room, 4 rows and 10 items the thumb is 60 * 4 / 10 = 24 high. At topItem 7
  // its offset is 60 * 6 / 10 = 36, which puts its end exactly at the end of the room.
  const int height = std::max(kThumbLeast, room.height * l.rowCount / items);
  const int y = room.y + std::max(std::min(room.height * top / items, room.height - height), 0);
  l.thumb = intersection(Box{room.x, y, room.width, height}, room);
  return l;
}

}  // namespace scribant

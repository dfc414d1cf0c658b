// The geometry of a list and the arithmetic of its rows: where its title, rows and scroll bar
// lie on the display, and which items its rows show.
//
// Inside the list's rect: a title row at the top when the list has a title (its text in the bold
// font, a rule under it), then the rows, one item each (the row's height is the list font's
// height and 2 pixels). A list with more items than rows has a scroll bar at its right edge: an
// arrow up at its top, an arrow down at its bottom, and between them a track with a thumb that
// shows where the rows lie among the items.
#pragma once

#include "gate/records.h"
#include "scribant/windows.h"

namespace scribant {

inline constexpr WORD kListTitleFont = 1;
inline constexpr int kScrollBarWidth = 15;

int listRowHeight(WORD font);
int listTitleHeight();
// The rows a rect holds below its title, at least 1.
WORD rowsThatFit(const RECTANGLETYPE& rect, WORD font, bool hasTitle);
// The rows a list shows: its visibleItems, at least 1.
WORD rowsOf(const LISTTYPE& list);
// The highest topItem that still fills the rows (1 for a list that fits), 0 without items.
WORD lastTop(const LISTTYPE& list);

// Holds topItem to 1..lastTop (0 without items) and sets firstItem and lastItem to the items
// the rows show.
void settleRows(LISTTYPE& list);
// Scrolls as little as shows the choice (when there is one), then settles the rows.
void showChoice(LISTTYPE& list);

struct ListLayout {
  Box box;    // the list's rect on the display
  Box title;  // the title row; empty when the list has no title
  Box rows;   // where the rows are (less the scroll bar)
  int rowHeight = 0;
  WORD rowCount = 0;
  bool scrolls = false;  // more items than rows: a scroll bar
  Box bar, up, down, track, thumb;

  // The row (from 0) at a point of the display, or -1 outside the rows.
  int rowAt(int x, int y) const;
  Box row(int r) const;
};

ListLayout layoutOf(const Box& box, const LISTTYPE& list);

// The pixels both boxes hold (an empty box when none).
Box intersection(const Box& a, const Box& b);

}  // namespace scribant

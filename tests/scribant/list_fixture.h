// The environment with tests/scribant/lists.rsrc open and its form Lists_FRM shown, and where
// its lists lie on the display, as docs/environment.md lays a list out: the form at 40,40; a
// title row of 19 pixels; rows of the font's height and 2 (18 pixels in the standard and bold
// fonts, 26 in the large one); a scroll bar 15 pixels wide at the right with arrows 15 pixels
// high at its ends.
#pragma once

#include "fixture.h"
#include "pixels.h"
#include "tests/scribant_test_lists.h"

namespace scribant_test {

// Lists_FRM's lists by index.
enum : WORD { kColours = 1, kSizes = 2, kEmpty = 3, kHidden = 4, kLong = 5, kWords = 6 };

// Colours_LST: the list at 60,80 160x91, its rows from y 99 on, its bar from x 205 on.
inline constexpr scribant::gfx::Rect kColoursBox{60, 80, 160, 91};
inline constexpr int kColoursRowsTop = 99;
inline constexpr int kRowHeight = 18;
inline constexpr int kColoursBarX = 205;
inline constexpr Point kColoursUp{212, 106};
inline constexpr Point kColoursDown{212, 163};
// Long_LST: at 60,220 200x130, five rows of 26 pixels, its bar from x 245 on.
inline constexpr scribant::gfx::Rect kLongBox{60, 220, 200, 130};
inline constexpr int kLongRowHeight = 26;
inline constexpr Point kLongUp{252, 227};
inline constexpr Point kLongDown{252, 342};

class ListsTest : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    ASSERT_NE(open(TEST_LISTS_RSC), 0);
    window = show(Lists_FRM);
    ASSERT_NE(window, 0);
    env->trace().clear();
  }

  FarPtr<LISTTYPE> listPtr(WORD index, WORD inWindow = 0) {
    FarPtr<LISTTYPE> p;
    program([&] { p = FRMGETLISTPTR(inWindow == 0 ? window : inWindow, index); });
    return p;
  }
  LISTTYPE record(WORD index) { return listPtr(index).get(); }
  WORD choice(WORD index) { return record(index).curItem; }
  WORD top(WORD index) { return record(index).topItem; }

  // The middle of row r (from 0) of Colours_LST and of Long_LST.
  static Point coloursRow(int r) {
    return {100, kColoursRowsTop + r * kRowHeight + kRowHeight / 2};
  }
  static Point longRow(int r) {
    return {100, kLongBox.y + r * kLongRowHeight + kLongRowHeight / 2};
  }

  bool pen(SWORD type, Point p) { return handle(penEvent(type, p.x, p.y)); }
  bool press(WORD ch) { return handle(keyEvent(ch)); }
  void tap(Point p) {
    EXPECT_TRUE(pen(penDownEvent, p));
    EXPECT_TRUE(pen(penUpEvent, p));
  }
  device::DisplayImage image() const { return env->displayImage(); }

  // The display as drawing the whole form afresh shows it.
  device::DisplayImage redrawn() {
    program([&] { FRMDRAWFORM(window, TRUE, TRUE); });
    return image();
  }

  // The services' trace entries since the trace was last cleared.
  const scribant::TraceEntry& last() const { return env->trace().entries().back(); }

  WORD window = 0;
};

}  // namespace scribant_test

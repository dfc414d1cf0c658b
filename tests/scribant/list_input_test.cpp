// Lists in the default form handling (FRMHANDLEEVENT): choosing by tap, the pen held over the
// rows, scrolling by the scroll bar and by dragging past the rows, the Up and Down keys, and
// what the lists leave to the rest of the form.
#include <algorithm>

#include "event_compare.h"
#include "list_fixture.h"

namespace scribant_test {
namespace {

using scribant::gfx::Rect;

EVENTTYPE listEvent(SWORD type, WORD id, WORD item) {
  EVENTTYPE e = event(type, id);
  e.data2 = item;
  return e;
}

class ListInput : public ListsTest {
 protected:
  // The pixels of row r of Colours_LST (less the scroll bar).
  static Rect coloursRowBox(int r) {
    return {kColoursBox.x, kColoursRowsTop + r * kRowHeight, kColoursBarX - kColoursBox.x,
            kRowHeight};
  }
  // Whether a trace entry since the trace was last cleared has the note.
  bool noted(const std::string& phrase) const {
    const auto& entries = env->trace().entries();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const scribant::TraceEntry& e) { return e.hasNote(phrase); });
  }
  // Whether the row shows chosen: its left edge, away from the text, is ink.
  bool shownChosen(int r) {
    return image().ink(kColoursBox.x + 1, kColoursRowsTop + r * kRowHeight + 1);
  }
};

TEST_F(ListInput, ATapOnAnItemChoosesItShowsItAndQueuesEnterThenSelect) {
  const auto before = image();
  EXPECT_TRUE(pen(penDownEvent, coloursRow(2)));
  EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{listEvent(lstEnterEvent, Colours_LST, 3)}));
  EXPECT_TRUE(shownChosen(2)) << "the item under the pen shows chosen";
  EXPECT_FALSE(shownChosen(1)) << "the choice it replaces does not";
  EXPECT_EQ(choice(kColours), 2) << "chosen only when the pen is lifted";
  EXPECT_TRUE(pen(penUpEvent, coloursRow(2)));
  EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{listEvent(lstEnterEvent, Colours_LST, 3),
                                              listEvent(lstSelectEvent, Colours_LST, 3)}));
  EXPECT_EQ(choice(kColours), 3);
  // Exactly the two rows changed: the old choice and the new one.
  const Rect changed = boundsOf(changedPixels(before, image()));
  EXPECT_EQ(changed, (Rect{kColoursBox.x, kColoursRowsTop + kRowHeight,
                           kColoursBarX - kColoursBox.x, 2 * kRowHeight}));
  EXPECT_EQ(differences(redrawn(), image()), "");
}

TEST_F(ListInput, TappingTheChosenItemChoosesItAgain) {
  tap(coloursRow(1));
  EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{listEvent(lstEnterEvent, Colours_LST, 2),
                                              listEvent(lstSelectEvent, Colours_LST, 2)}));
  EXPECT_EQ(choice(kColours), 2);
}

TEST_F(ListInput, ThePenHeldOverTheRowsShowsTheItemItWouldChoose) {
  const auto before = image();
  EXPECT_TRUE(pen(penDownEvent, coloursRow(0)));
  EXPECT_TRUE(pen(penMoveEvent, coloursRow(3)));
  EXPECT_TRUE(shownChosen(3));
  EXPECT_FALSE(shownChosen(0));
  // Off the rows to the side: nothing would be chosen, and the list's own choice shows.
  EXPECT_TRUE(pen(penMoveEvent, {400, coloursRow(3).y}));
  EXPECT_EQ(differences(before, image()), "");
  EXPECT_TRUE(pen(penMoveEvent, coloursRow(2)));
  EXPECT_TRUE(pen(penUpEvent, coloursRow(2)));
  EXPECT_EQ(choice(kColours), 3);
  EXPECT_EQ(queued().back(), listEvent(lstSelectEvent, Colours_LST, 3));
}

TEST_F(ListInput, LiftingThePenAwayFromTheItemsChoosesNothing) {
  struct Case {
    const char* what;
    Point down, up;
  } cases[] = {
      {"lifted to the side", coloursRow(0), {400, coloursRow(0).y}},
      {"lifted on the title", coloursRow(3), {100, 85}},
      {"lifted on the scroll bar", coloursRow(3), {kColoursBarX + 7, coloursRow(1).y}},
      {"down on the title", {100, 85}, {100, 85}},
  };
  const auto before = image();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env->queue().clear();
    EXPECT_TRUE(pen(penDownEvent, c.down));
    EXPECT_TRUE(pen(penUpEvent, c.up));
    EXPECT_EQ(choice(kColours), 2);
    ASSERT_EQ(queued().size(), 1U);
    EXPECT_EQ(queued()[0].eType, lstEnterEvent);
    EXPECT_EQ(differences(before, image()), "");
  }
  // Lifting ends the tracking: the pen's next moves and lifts are not the list's.
  EXPECT_FALSE(pen(penMoveEvent, coloursRow(0)));
  EXPECT_FALSE(pen(penUpEvent, coloursRow(0)));
}

TEST_F(ListInput, TheScrollBarScrollsByRowAndByPage) {
  // Colours_LST: 8 items in 4 rows, the thumb in the upper half of the track at first.
  struct Step {
    const char* what;
    Point at;
    WORD top;
  } steps[] = {
      {"the up arrow at the top", kColoursUp, 1},
      {"the down arrow", kColoursDown, 2},
      {"the down arrow again", kColoursDown, 3},
      {"the track under the thumb: a page, as far as it goes", {212, 152}, 5},
      {"the down arrow at the end", kColoursDown, 5},
      {"the track above the thumb", {212, 116}, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    env->queue().clear();
    const auto before = image();
    EXPECT_TRUE(pen(penDownEvent, s.at));
    EXPECT_EQ(top(kColours), s.top) << "scrolled when the pen goes down";
    EXPECT_TRUE(pen(penUpEvent, s.at));
    EXPECT_EQ(top(kColours), s.top);
    EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{listEvent(lstEnterEvent, Colours_LST, 0)}));
    EXPECT_EQ(choice(kColours), 2) << "scrolling chooses nothing";
    const auto after = image();
    EXPECT_EQ(differences(redrawn(), after), "") << "shown as drawing afresh shows it";
    const Rect changed = boundsOf(changedPixels(before, after));
    EXPECT_EQ(changed.intersect(kColoursBox), changed) << "only the list changed";
  }
  EXPECT_TRUE(noted("scrolled up a page"));
}

TEST_F(ListInput, ScrolledRowsShowTheirOwnItemsToTheTapAndTheDisplay) {
  // Long_LST shows items 16 to 20; two rows up, its top row is item 14.
  tap(kLongUp);
  tap(kLongUp);
  EXPECT_EQ(top(kLong), 14);
  env->queue().clear();
  tap(longRow(0));
  EXPECT_EQ(choice(kLong), 14);
  EXPECT_EQ(queued().back(), listEvent(lstSelectEvent, Long_LST, 14));
  const LISTTYPE l = record(kLong);
  EXPECT_EQ(WORD{l.firstItem}, 14);
  EXPECT_EQ(WORD{l.lastItem}, 18);
  EXPECT_EQ(differences(redrawn(), image()), "");
}

TEST_F(ListInput, DraggingPastTheRowsScrollsARowAMove) {
  // From row 1 down past the bottom of the rows: three moves there scroll three rows.
  EXPECT_TRUE(pen(penDownEvent, coloursRow(1)));
  const Point below{100, kColoursBox.y + kColoursBox.height + 10};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(pen(penMoveEvent, {below.x, below.y + i}));
  }
  EXPECT_EQ(top(kColours), 4);
  EXPECT_EQ(choice(kColours), 2) << "nothing chosen while the pen is off the rows";
  // Back on the rows, the pen chooses what they now show.
  EXPECT_TRUE(pen(penMoveEvent, coloursRow(0)));
  EXPECT_TRUE(pen(penUpEvent, coloursRow(0)));
  EXPECT_EQ(choice(kColours), 4);
  // Up past the top (the title is above the rows): as far as it goes, and no further.
  EXPECT_TRUE(pen(penDownEvent, coloursRow(0)));
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(pen(penMoveEvent, {100, 70 - i}));
  }
  EXPECT_EQ(top(kColours), 1);
  EXPECT_TRUE(noted("cannot scroll up"));
  EXPECT_TRUE(pen(penUpEvent, {100, 60}));
  EXPECT_EQ(choice(kColours), 4);
  EXPECT_EQ(differences(redrawn(), image()), "");
}

TEST_F(ListInput, UpAndDownMoveTheChoiceOfTheListThePenLastChoseIn) {
  tap(coloursRow(1));  // Green, item 2, is the current list's choice
  env->queue().clear();
  struct Step {
    WORD key;
    WORD choice, top;
    bool queues;
  } steps[] = {
      {keyDown, 3, 1, true}, {keyDown, 4, 1, true}, {keyDown, 5, 2, true},
      {keyUp, 4, 2, true},   {keyUp, 3, 2, true},   {keyUp, 2, 2, true},
      {keyUp, 1, 1, true},   {keyUp, 1, 1, false},  // already at the first item
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.key << " to " << s.choice);
    env->queue().clear();
    EXPECT_TRUE(press(s.key));
    EXPECT_EQ(choice(kColours), s.choice);
    EXPECT_EQ(top(kColours), s.top);
    if (s.queues) {
      EXPECT_EQ(queued(),
                (std::vector<EVENTTYPE>{listEvent(lstSelectEvent, Colours_LST, s.choice)}));
    } else {
      EXPECT_TRUE(queued().empty());
    }
    EXPECT_EQ(differences(redrawn(), image()), "");
  }
  // At the last item, Down stays.
  for (int i = 0; i < 7; ++i) {
    press(keyDown);
  }
  ASSERT_EQ(choice(kColours), 8);
  env->queue().clear();
  EXPECT_TRUE(press(keyDown));
  EXPECT_EQ(choice(kColours), 8);
  EXPECT_TRUE(queued().empty());
  // The keyboard user interface is on, but its focus ring never moved: the list took the keys.
  ASSERT_TRUE(env->keyboardUiEnabled());
  EXPECT_EQ(env->form(Lists_FRM)->focus, 0);
}

TEST_F(ListInput, WithNoChoiceAKeyChoosesTheItemInTheTopRow) {
  // Sizes_LST has no choice; after scrolling Colours_LST and clearing its choice the same holds.
  tap({300, 85});
  ASSERT_EQ(choice(kSizes), 1);
  const FarPtr<LISTTYPE> colours = listPtr(kColours);
  program([&] { LSTSETCURRENTCHOICE(colours, 0); });
  tap(kColoursDown);
  tap(kColoursDown);
  env->queue().clear();
  EXPECT_TRUE(press(keyUp));
  EXPECT_EQ(choice(kColours), 3);
  EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{listEvent(lstSelectEvent, Colours_LST, 3)}));
}

TEST_F(ListInput, KeysReachAListOnlyWhileItIsCurrent) {
  const auto keyUnused = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(press(keyDown));
    EXPECT_EQ(choice(kColours), 2);
    EXPECT_TRUE(queued().empty());
  };
  // With the keyboard user interface off (as the lock application runs), keys that no list
  // takes are not the form's.
  env->setKeyboardUi(false);
  keyUnused("no list touched yet");
  tap(kColoursDown);
  tap(kColoursUp);
  env->queue().clear();
  EXPECT_TRUE(press(keyDown)) << "current after the pen went down on it";
  EXPECT_EQ(choice(kColours), 3);
  const FarPtr<LISTTYPE> colours = listPtr(kColours);
  program([&] { LSTSETCURRENTCHOICE(colours, 2); });
  env->queue().clear();
  // The pen down on the form away from any list: no list is current.
  pen(penDownEvent, {500, 250});
  pen(penUpEvent, {500, 250});
  keyUnused("after a tap elsewhere on the form");
  // A list erased, or a form no longer active or drawn, takes no keys.
  const struct {
    const char* what;
    std::function<void()> change, undo;
  } cases[] = {
      {"an erased list", [&] { program([&] { LSTERASELIST(colours); }); },
       [&] { program([&] { LSTDRAWLIST(colours); }); }},
      {"a form not active", [&] { program([&] { FRMSETACTIVEFORM(WINGETDISPLAYWINDOW()); }); },
       [&] { program([&] { FRMSETACTIVEFORM(window); }); }},
      {"a form not drawn", [&] { program([&] { FRMERASEFORM(window); }); },
       [&] { program([&] { FRMDRAWFORM(window, TRUE, TRUE); }); }},
  };
  for (const auto& c : cases) {
    tap(coloursRow(1));
    env->queue().clear();
    c.change();
    keyUnused(c.what);
    c.undo();
  }
  // Other keys are never the list's.
  tap(coloursRow(1));
  env->queue().clear();
  for (const WORD key : {WORD{'a'}, WORD{keyLeft}, WORD{keyRight}, WORD{keyTab}, WORD{keyEnter}}) {
    press(key);
    EXPECT_EQ(choice(kColours), 2) << key;
  }
  EXPECT_TRUE(queued().empty());
}

TEST_F(ListInput, ListsThatAreNotShownTakeNoPen) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    Point at;
  } cases[] = {
      {"a list hidden by its resource", [] {}, {430, 160}},
      {"an empty spot of the form", [] {}, {500, 250}},
      {"an erased list",
       [&] {
         const FarPtr<LISTTYPE> colours = listPtr(kColours);
         program([&] { LSTERASELIST(colours); });
       },
       coloursRow(0)},
      {"a form that is not active",
       [&] { program([&] { FRMSETACTIVEFORM(WINGETDISPLAYWINDOW()); }); }, coloursRow(0)},
      {"a form that is not drawn", [&] { program([&] { FRMERASEFORM(window); }); }, coloursRow(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp();
    env->queue().clear();
    const auto before = image();
    EXPECT_FALSE(pen(penDownEvent, c.at));
    EXPECT_FALSE(pen(penUpEvent, c.at));
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(differences(before, image()), "");
    EXPECT_EQ(choice(kColours), 2);
  }
}

TEST_F(ListInput, AListThatGoesAwayWhileThePenHoldsItIsLetGo) {
  struct Case {
    const char* what;
    std::function<void()> away;
  } cases[] = {
      {"the list erased",
       [&] {
         const FarPtr<LISTTYPE> colours = listPtr(kColours);
         program([&] { LSTERASELIST(colours); });
       }},
      {"the form erased", [&] { program([&] { FRMERASEFORM(window); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(pen(penDownEvent, coloursRow(3)));
    c.away();
    const auto gone = image();
    EXPECT_FALSE(pen(penMoveEvent, coloursRow(2)));
    EXPECT_FALSE(pen(penUpEvent, coloursRow(2)));
    EXPECT_EQ(differences(gone, image()), "") << "nothing drawn where it was";
    EXPECT_EQ(choice(kColours), 2);
    program([&] { FRMDRAWFORM(window, TRUE, TRUE); });
    const FarPtr<LISTTYPE> colours = listPtr(kColours);
    program([&] { LSTDRAWLIST(colours); });
  }
  // A form disposed of while the pen holds its list.
  EXPECT_TRUE(pen(penDownEvent, coloursRow(3)));
  program([&] {
    machine::Local<WORD> w(window);
    machine::Local<WORD> error(0xFFFF);
    FRMDISPOSEFORM(w.far(), error.far());
  });
  EXPECT_FALSE(env->listTracking().has_value());
  EXPECT_FALSE(pen(penUpEvent, coloursRow(3)));
}

TEST_F(ListInput, ASecondPenDownLetsGoOfWhatThePenHeldFirst) {
  // The device always lifts the pen in between; a program may post pen events of its own.
  EXPECT_TRUE(pen(penDownEvent, coloursRow(3)));
  EXPECT_TRUE(pen(penDownEvent, longRow(0)));
  EXPECT_FALSE(shownChosen(3)) << "the first list shows its own choice again";
  EXPECT_TRUE(pen(penUpEvent, longRow(0)));
  EXPECT_EQ(choice(kColours), 2);
  EXPECT_EQ(choice(kLong), 16);
  // A control held by the pen is let go too, and a list held is let go by a control.
  const Point done{40 + 420 + 50, 40 + 340 + 15};
  EXPECT_TRUE(pen(penDownEvent, done));
  EXPECT_TRUE(pen(penDownEvent, coloursRow(0)));
  EXPECT_TRUE(pen(penUpEvent, coloursRow(0)));
  EXPECT_EQ(choice(kColours), 1);
  EXPECT_EQ(differences(redrawn(), image()), "") << "the button is not left pressed";
  EXPECT_TRUE(pen(penDownEvent, coloursRow(2)));
  EXPECT_TRUE(pen(penDownEvent, done));
  EXPECT_TRUE(pen(penUpEvent, done));
  EXPECT_EQ(choice(kColours), 1);
  EXPECT_EQ(queued().back(), event(ctlSelectEvent, ListsDone_BTN));
  EXPECT_EQ(differences(redrawn(), image()), "");
}

}  // namespace
}  // namespace scribant_test

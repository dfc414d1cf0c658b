// The form manager's default handling (FRMHANDLEEVENT): the pen tracking a control, the
// events it queues, what it does to check boxes and push buttons, the keyboard user interface,
// and what it leaves alone.
#include "event_compare.h"
#include "fixture.h"
#include "pixels.h"
#include "tests/scribant_test_forms.h"

namespace scribant_test {
namespace {

using scribant::gfx::Rect;

// Panel_FRM's controls by index (tests/scribant/forms.rsrc).
enum : WORD {
  kOk = 1,
  kRed = 2,
  kGreen = 3,
  kBlue = 4,
  kAlone = 5,
  kSound = 6,
  kDisabled = 7,
  kHidden = 8,
  kMore = 9
};

// The tests hand events straight to FRMHANDLEEVENT through handle() and then look at the queue,
// the records and the display. Nothing takes events out of the queue unless a test calls
// nextEvent, so queued() grows over a test.
class Handling : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    ASSERT_NE(open(TEST_FORMS_RSC), 0);
    // Shown, not just loaded: the default handling tracks only controls of a form that is both
    // drawn and active.
    window = show(Panel_FRM);
    ASSERT_NE(window, 0);
  }

  // A control's rectangle on the display.
  Rect box(WORD index) {
    // Control rectangles count from the form's corner and pen events from the display's, so the
    // two corners are added: OK at 20,40 in a form at 40,60 gives 60,100.
    const ctlStruct c = controlPtr(window, index).get();
    FarPtr<FORMTYPE> f;
    program([&] { f = FRMGETFORMPTR(window); });
    const RECTANGLETYPE form = f->displayRect;
    return {form.topLeft.x + c.rect.topLeft.x, form.topLeft.y + c.rect.topLeft.y, c.rect.extent.x,
            c.rect.extent.y};
  }
  // OK is 100 by 30 at 60,100, so its centre is 110,115.
  Point centre(WORD index) {
    const Rect r = box(index);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // True when the form manager handled the event, false when it left it to the program.
  bool pen(SWORD type, Point p) { return handle(penEvent(type, p.x, p.y)); }
  bool press(WORD ch) { return handle(keyEvent(ch)); }
  void tap(WORD index) {
    EXPECT_TRUE(pen(penDownEvent, centre(index)));
    EXPECT_TRUE(pen(penUpEvent, centre(index)));
  }
  SWORD value(WORD index) { return controlPtr(window, index)->value; }
  OBJECTID id(WORD index) { return controlPtr(window, index)->ctrlId; }
  device::DisplayImage image() const { return env->displayImage(); }
  // The display as drawing the form afresh shows it.
  device::DisplayImage redrawn() {
    // This changes the display, so a picture to compare with has to be taken before the call.
    program([&] { FRMDRAWFORM(window, TRUE, TRUE); });
    return image();
  }
  // Read from the environment's own record of the form. It is a control index, and 0 means that no
  // control has the focus.
  WORD focus() const { return env->form(Panel_FRM)->focus; }

  WORD window = 0;
};

TEST_F(Handling, ATapOnAButtonShowsItPressedQueuesEnterThenSelectAndRestoresTheDisplay) {
  const auto before = image();
  EXPECT_TRUE(pen(penDownEvent, centre(kOk)));
  // The enter event is queued on pen down already, before it is known whether the button will be
  // selected.
  EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{event(ctlEnterEvent, PanelOk_BTN)}));
  // Shown pressed: exactly the button's shape, with its corner diameter, inverted.
  EXPECT_EQ(flippedExactly(before, image(), box(kOk), 10), "");
  EXPECT_TRUE(pen(penUpEvent, centre(kOk)));
  EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{event(ctlEnterEvent, PanelOk_BTN),
                                              event(ctlSelectEvent, PanelOk_BTN)}));
  EXPECT_EQ(differences(before, image()), "");
}

// A press has to invert what is on the display and invert it back. Drawing the control afresh from
// its record would wipe out the text and the mark that the program put there.
TEST_F(Handling, WhatTheProgramDrewOnAButtonStaysThroughATap) {
  const Rect ok = box(kOk);
  program([&] {
    // The draw window is the form's: coordinates are the form's.
    machine::LocalArray<char, 4> text;
    m.memory().writeText(text.far(), "ab");
    WINPATTERNCHARS(text.far(), 2, 24, 44);
    // OK covers 20,40 to 120,70 in the form, so this mark and the text at 24,44 both lie on it.
    machine::Local<RECTANGLETYPE> mark(RECTANGLETYPE{{100, 45}, {12, 6}});
    WININVERTRECTANGLE(mark.far(), 0);
  });
  const auto drawn = image();
  // Makes sure that there is something to lose. Four in from OK's corner is where the text starts.
  ASSERT_GT(inkIn(drawn, Rect{ok.x + 4, ok.y + 4, 20, 20}), 0) << "the text is on the button";
  EXPECT_TRUE(pen(penDownEvent, centre(kOk)));
  EXPECT_EQ(flippedExactly(drawn, image(), ok, 10), "");
  EXPECT_TRUE(pen(penUpEvent, centre(kOk)));
  EXPECT_EQ(differences(drawn, image()), "");
}

TEST_F(Handling, MovingOffRestoresTheButtonAndMovingBackPressesItAgain) {
  const auto before = image();
  const Point on = centre(kOk);
  // At 410,315 on the display: inside the form, but under no control, as More ends at y 290.
  const Point off{on.x + 300, on.y + 200};
  EXPECT_TRUE(pen(penDownEvent, on));
  const auto pressed = image();
  // A move within the button is handled but must not invert it again, which would make it look
  // released.
  EXPECT_TRUE(pen(penMoveEvent, {on.x + 5, on.y + 2}));  // still on it
  EXPECT_EQ(differences(pressed, image()), "");
  EXPECT_TRUE(pen(penMoveEvent, off));
  EXPECT_EQ(differences(before, image()), "");
  // The same on the outside: only crossing the edge changes the picture, while moves remain the
  // form's as long as the control is held.
  EXPECT_TRUE(pen(penMoveEvent, {off.x + 1, off.y}));
  EXPECT_EQ(differences(before, image()), "");
  EXPECT_TRUE(pen(penMoveEvent, on));
  EXPECT_EQ(differences(pressed, image()), "");
  EXPECT_TRUE(pen(penMoveEvent, off));
  // Lifted away from it: restored, and nothing selected.
  EXPECT_TRUE(pen(penUpEvent, off));
  EXPECT_EQ(differences(before, image()), "");
  EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{event(ctlEnterEvent, PanelOk_BTN)}));
  // Lifted away while shown pressed: the same.
  EXPECT_TRUE(pen(penDownEvent, on));
  EXPECT_TRUE(pen(penUpEvent, off));
  EXPECT_EQ(differences(before, image()), "");
  // The second press adds its enter event, but no select event since the pen was lifted elsewhere.
  EXPECT_EQ(queued().size(), 2U);
  // The tracking is over: more pen moves and lifts are not the form's.
  EXPECT_FALSE(pen(penMoveEvent, on));
  EXPECT_FALSE(pen(penUpEvent, on));
}

TEST_F(Handling, APenDownWhileAnotherControlIsHeldLeavesNoControlPressed) {
  // The device always lifts the pen in between; a program may post pen events of its own.
  const auto before = image();
  EXPECT_TRUE(pen(penDownEvent, centre(kOk)));
  EXPECT_TRUE(pen(penDownEvent, centre(kMore)));
  // Compared with the picture from before either press, so it also shows that OK has been put
  // back. More has square corners, hence the 0.
  EXPECT_EQ(flippedExactly(before, image(), box(kMore), 0), "");
  EXPECT_TRUE(pen(penUpEvent, centre(kMore)));
  EXPECT_EQ(differences(before, image()), "");
  // OK was entered but never selected: the second pen down ends its tracking.
  EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{event(ctlEnterEvent, PanelOk_BTN),
                                              event(ctlEnterEvent, More_BTN),
                                              event(ctlSelectEvent, More_BTN)}));
}

// A redraw paints the button unpressed in the middle of a press. The handling has to show it
// pressed again, and a later release must still end in the plain picture, not an inverted one.
// Both ways to redraw a button are tried, each with the pen moving off it and with the pen lifted
// on it.
TEST_F(Handling, AControlHeldWhileTheProgramRedrawsItStillComesBackAsItWas) {
  const auto before = image();
  const FarPtr<ctlStruct> ok = controlPtr(window, kOk);
  struct Case {
    const char* what;
    std::function<void()> redraw;
  } cases[] = {
      {"the form", [&] { program([&] { FRMDRAWFORM(window, TRUE, TRUE); }); }},
      {"the control", [&] { program([&] { CTLDRAWCONTROL(ok, TRUE); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(pen(penDownEvent, centre(kOk)));
    const auto pressed = image();
    c.redraw();
    EXPECT_EQ(differences(pressed, image()), "") << "still shown pressed";
    // A point outside the form, so the button is released without being selected.
    EXPECT_TRUE(pen(penMoveEvent, {5, 5}));
    EXPECT_EQ(differences(before, image()), "");
    EXPECT_TRUE(pen(penMoveEvent, centre(kOk)));
    c.redraw();
    EXPECT_TRUE(pen(penUpEvent, centre(kOk)));
    EXPECT_EQ(differences(before, image()), "");
  }
}

TEST_F(Handling, OnlyEnabledVisibleControlsOfTheActiveDrawnFormAreTracked) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    // A function, because the point is worked out after setUp has run.
    std::function<Point()> where;
  } cases[] = {
      {"a disabled control", [] {}, [&] { return centre(kDisabled); }},
      {"a hidden control", [] {}, [&] { return centre(kHidden); }},
      {"a control the program disabled",
       [&] {
         // controlPtr runs a program body of its own, so the pointer is fetched first and not
         // inside the body below.
         const FarPtr<ctlStruct> ok = controlPtr(window, kOk);
         program([&] { CTLENABLECONTROL(ok, FALSE); });
       },
       [&] { return centre(kOk); }},
      {"a control the program hid", [&] { controlPtr(window, kRed)->visible = 0; },
       [&] { return centre(kRed); }},
      {"the form away from any control", [] {},
       [&] {
         // Below More but still within the form, which ends at y 460.
         return Point{centre(kMore).x, 400};
       }},
      {"the display outside the form", [] {},
       [] {
         return Point{5, 5};
       }},
      {"a form that is not active",
       [&] { program([&] { FRMSETACTIVEFORM(WINGETDISPLAYWINDOW()); }); },
       [&] { return centre(kOk); }},
      {"a form that is not drawn", [&] { program([&] { FRMERASEFORM(window); }); },
       [&] { return centre(kOk); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp();
    const auto before = image();
    const Point p = c.where();
    // All three are refused, not just the first: a pen down that is not handled must not start
    // tracking, so the move and the lift that follow it are the program's too.
    EXPECT_FALSE(pen(penDownEvent, p));
    EXPECT_FALSE(pen(penMoveEvent, {p.x + 1, p.y}));
    EXPECT_FALSE(pen(penUpEvent, p));
    EXPECT_EQ(differences(before, image()), "");
    EXPECT_TRUE(queued().empty());
    // Back to the form as shown.
    controlPtr(window, kOk)->enabled = 1;
    controlPtr(window, kRed)->visible = 1;
    // The last two cases leave the form inactive or erased, so it is both drawn and activated
    // again.
    program([&] {
      FRMDRAWFORM(window, TRUE, TRUE);
      FRMSETACTIVEFORM(window);
    });
  }
}

TEST_F(Handling, ACheckBoxTogglesWhenThePenIsLiftedOnIt) {
  EXPECT_TRUE(pen(penDownEvent, centre(kSound)));
  // The value waits for the lift; pen down only shows the box pressed.
  EXPECT_EQ(value(kSound), 0);
  EXPECT_TRUE(pen(penUpEvent, centre(kSound)));
  EXPECT_EQ(value(kSound), 1);
  EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{event(ctlEnterEvent, Sound_CHK),
                                              event(ctlSelectEvent, Sound_CHK)}));
  const auto checked = image();
  // The arguments are in a safe order: checked was taken before redrawn() paints the form again.
  EXPECT_EQ(differences(checked, redrawn()), "");  // it shows its new value
  tap(kSound);
  EXPECT_EQ(value(kSound), 0);
  // Lifted away from it: it keeps its value.
  EXPECT_TRUE(pen(penDownEvent, centre(kSound)));
  EXPECT_TRUE(pen(penUpEvent, {5, 5}));
  EXPECT_EQ(value(kSound), 0);
}

TEST_F(Handling, APushButtonBecomesItsGroupsChoiceWhenThePenIsLiftedOnIt) {
  EXPECT_TRUE(pen(penDownEvent, centre(kBlue)));
  // While the pen is down, Green is still the group's choice.
  EXPECT_EQ(value(kGreen), 1);
  EXPECT_EQ(value(kBlue), 0);
  EXPECT_TRUE(pen(penUpEvent, centre(kBlue)));
  EXPECT_EQ(value(kRed), 0);
  EXPECT_EQ(value(kGreen), 0);
  EXPECT_EQ(value(kBlue), 1);
  EXPECT_EQ(value(kAlone), 0);  // another group
  program([&] { EXPECT_EQ(FRMGETGROUPCHOICE(window, 1), kBlue); });
  const auto chosen = image();
  EXPECT_EQ(differences(chosen, redrawn()), "");
  // Chosen again, it stays the choice and is selected again.
  tap(kBlue);
  // Unlike a check box, a push button does not switch off when tapped a second time.
  EXPECT_EQ(value(kBlue), 1);
  EXPECT_EQ(queued().back(), event(ctlSelectEvent, Blue_PB));
  EXPECT_EQ(differences(chosen, image()), "");
}

TEST_F(Handling, EventsOtherThanPenAndKeysAreNotHandledAndChangeNothing) {
  const auto before = image();
  const std::vector<SWORD> values{value(kGreen), value(kSound)};
  const SWORD types[] = {nilEvent,        winEnterEvent,  winExitEvent,   appTickEvent,
                         ctlEnterEvent,   ctlSelectEvent, ctlExitEvent,   fldEnterEvent,
                         fldChangedEvent, lstEnterEvent,  lstSelectEvent, ctlRepeatEvent,
                         SWORD{20},       appStartEvent,  appStopEvent,   SWORD{130},
                         frmInitEvent,    frmOpenEvent,   SWORD{133},     frmCloseEvent};
  for (const SWORD type : types) {
    // Data that names a real button, the check box or the form: even an event about a control,
    // such as its select event, is for the program and must not act on the control again.
    for (const WORD data1 : {WORD{0}, WORD{PanelOk_BTN}, WORD{Sound_CHK}, WORD{Panel_FRM}}) {
      EVENTTYPE e = event(type, data1);
      const Point p = centre(kSound);  // where a pen event would select something
      e.screenX = static_cast<SWORD>(p.x);
      e.screenY = static_cast<SWORD>(p.y);
      EXPECT_FALSE(handle(e)) << "event " << type << " data1 " << data1;
    }
  }
  EXPECT_EQ(differences(before, image()), "");
  EXPECT_TRUE(queued().empty());
  // Green and Sound stand for the two kinds whose value a tap changes.
  EXPECT_EQ((std::vector<SWORD>{value(kGreen), value(kSound)}), values);
}

// Runs the loop a program would: take an event, offer it to the form, go on. What the handling of
// a pen event queues has to come out before the next input, so the enter event lies between pen
// down and pen up.
TEST_F(Handling, TheProgramSeesThePenAndTheControlsEventsInOrder) {
  const Point p = centre(kOk);
  play("tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");
  std::vector<std::pair<SWORD, bool>> seen;
  // The input's end arrives as appStopEvent. The bound keeps a failing run from going on without
  // end.
  for (int i = 0; i < 10; ++i) {
    const EVENTTYPE e = nextEvent();
    if (e.eType == appStopEvent) {
      break;
    }
    seen.emplace_back(e.eType, handle(e));
  }
  EXPECT_EQ(seen, (std::vector<std::pair<SWORD, bool>>{{penDownEvent, true},
                                                       {ctlEnterEvent, false},
                                                       {penUpEvent, true},
                                                       {ctlSelectEvent, false}}));
}

// --- the keyboard user interface ---

// Empty when the only change from `plain` is a ring just outside the frame of the control.
std::string ringAround(const device::DisplayImage& plain, const device::DisplayImage& now,
                       Rect frame) {
  const auto changed = changedPixels(plain, now);
  if (changed.empty()) {
    return "no ring";
  }
  // The ring may lie up to four pixels outside the frame. A changed pixel on the control itself or
  // farther away is an error.
  const Rect near = frame.grown(4);
  for (const Point& p : changed) {
    if (frame.contains(p.x, p.y) || !near.contains(p.x, p.y)) {
      return "pixel " + std::to_string(p.x) + "," + std::to_string(p.y) + " is not on a ring";
    }
  }
  return "";
}

TEST_F(Handling, TabAndTheArrowsMoveAFocusRingOverTheControlsThatTakeThePen) {
  const auto plain = image();
  // The control's frame on the display.
  const auto frameOf = [&](WORD index) {
    const ctlStruct c = controlPtr(window, index).get();
    const Rect b = box(index);
    Rect frame{};
    program([&] {
      machine::Local<RECTANGLETYPE> out;
      // The service reads its rectangle from the machine's memory. It is given in display
      // coordinates, so the frame that comes back can be compared with pixels.
      machine::Local<RECTANGLETYPE> r(
          RECTANGLETYPE{{static_cast<SWORD>(b.x), static_cast<SWORD>(b.y)}, c.rect.extent});
      RCTGETFRAMESRECTANGLE(c.frameType, r.far(), out.far());
      const RECTANGLETYPE o = out;
      frame = {o.topLeft.x, o.topLeft.y, o.extent.x, o.extent.y};
    });
    return frame;
  };
  // Forward, skipping the disabled and the hidden control, and round again.
  const WORD forward[] = {kOk, kRed, kGreen, kBlue, kAlone, kSound, kMore, kOk};
  // All three keys move the focus forward; taking them in turn tests each.
  const WORD keys[] = {keyTab, keyRight, keyDown};
  // Eight steps for seven controls: the last goes from More round to OK.
  for (std::size_t i = 0; i < std::size(forward); ++i) {
    EXPECT_TRUE(press(keys[i % 3]));
    EXPECT_EQ(focus(), forward[i]);
    // Compared each time with the display that has no ring, so the ring around the previous
    // control must be gone.
    EXPECT_EQ(ringAround(plain, image(), frameOf(forward[i])), "") << "control " << forward[i];
  }
  // Back.
  for (const WORD expected : {kMore, kSound, kAlone}) {
    // Both backward keys get a turn. The first step goes from OK back round to More.
    EXPECT_TRUE(press(expected == kSound ? keyUp : keyLeft));
    EXPECT_EQ(focus(), expected);
    EXPECT_EQ(ringAround(plain, image(), frameOf(expected)), "") << "control " << expected;
  }
  // Moving the focus tells the program nothing.
  EXPECT_TRUE(queued().empty());
}

TEST_F(Handling, EnterSelectsTheControlInFocus) {
  EXPECT_FALSE(press(keyEnter));  // nothing in focus yet
  EXPECT_TRUE(press(keyTab));
  const auto focused = image();
  EXPECT_TRUE(press(keyEnter));
  // Only the select event; the keyboard sends no enter event as the pen does.
  EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{event(ctlSelectEvent, PanelOk_BTN)}));
  // The ring stays, and the button is not left looking pressed.
  EXPECT_EQ(differences(focused, image()), "");
  // A check box in focus toggles.
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(press(keyTab));
  }
  // Five steps from OK: Red, Green, Blue, Alone, Sound. If the order differed, the checks below
  // would concern another control.
  ASSERT_EQ(focus(), kSound);
  EXPECT_TRUE(press(keyEnter));
  EXPECT_EQ(value(kSound), 1);
  EXPECT_EQ(queued().back(), event(ctlSelectEvent, Sound_CHK));
  // Other keys are not the form's.
  EXPECT_FALSE(press('a'));
  EXPECT_FALSE(press(keyEscape));
  EXPECT_FALSE(press(keyBackspace));
}

TEST_F(Handling, TheFocusRingSurvivesRedrawingTheForm) {
  EXPECT_TRUE(press(keyTab));
  const auto onOk = image();
  EXPECT_TRUE(press(keyTab));
  // Drawn while the ring is on Red. When the focus then goes back to OK, any remains of Red's
  // ring, or a ring inverted once too often, would differ from the first picture.
  program([&] { FRMDRAWFORM(window, TRUE, TRUE); });
  EXPECT_TRUE(press(keyLeft));
  EXPECT_EQ(focus(), kOk);
  EXPECT_EQ(differences(onOk, image()), "");
  // Erased and drawn again, likewise.
  program([&] {
    FRMERASEFORM(window);
    FRMDRAWFORM(window, TRUE, TRUE);
  });
  // Away from OK and back, which makes the ring leave both places once more.
  EXPECT_TRUE(press(keyTab));
  EXPECT_TRUE(press(keyLeft));
  EXPECT_EQ(differences(onOk, image()), "");
}

// The empty form is now the active one. The panel is still loaded with its controls, and the keys
// must not reach them.
TEST_F(Handling, AFormWithoutControlsTakesNoKeys) {
  const WORD third = show(Third_FRM);
  ASSERT_NE(third, 0);
  for (const WORD ch : {keyTab, keyLeft, keyEnter}) {
    EXPECT_FALSE(press(ch)) << ch;
  }
}

// The gate passes the switch on only while the program is not initialised with the
// environment, so the program switches between PADTERMINATE and PADINITIALIZE.
WORD switchKeyboard(const gate::Service<WORD>& service) {
  // To be called inside program(), since it uses services. For KBDUIDISABLE the answer's low byte
  // tells whether the interface was on before.
  PADTERMINATE();
  const WORD was = service();
  EXPECT_EQ(PADINITIALIZE(), 0);
  return was;
}

// For a service that answers nothing, as KBDUIENABLE.
void switchKeyboard(const gate::Service<void>& service) {
  PADTERMINATE();
  service();
  // Without this, the program would go on uninitialised and the calls after the switch would not
  // be those of a running program.
  EXPECT_EQ(PADINITIALIZE(), 0);
}

TEST_F(Handling, WithTheKeyboardInterfaceOffKeysAreNotHandled) {
  const auto before = image();
  WORD was = 0;
  program([&] { was = switchKeyboard(KBDUIDISABLE); });
  // Only the low byte is looked at: 1 for on before the call. The second switch-off below finds 0.
  EXPECT_EQ(was & 0xFF, 1);
  EXPECT_FALSE(env->keyboardUiEnabled());
  for (const WORD ch : {keyTab, keyRight, keyDown, keyLeft, keyUp, keyEnter}) {
    EXPECT_FALSE(press(ch)) << ch;
  }
  EXPECT_EQ(differences(before, image()), "");
  EXPECT_TRUE(queued().empty());
  program([&] { was = switchKeyboard(KBDUIDISABLE); });
  EXPECT_EQ(was & 0xFF, 0);
  program([] { switchKeyboard(KBDUIENABLE); });
  EXPECT_TRUE(press(keyTab));
  // Once it is on again, the first Tab starts at the first control.
  EXPECT_EQ(focus(), kOk);
}

TEST_F(Handling, SwitchingTheKeyboardInterfaceOffTakesTheFocusRingAway) {
  const auto plain = image();
  EXPECT_TRUE(press(keyTab));
  EXPECT_NE(differences(plain, image()), "");
  program([] { switchKeyboard(KBDUIDISABLE); });
  // The ring goes with the switch itself, without waiting for a redraw or a key.
  EXPECT_EQ(differences(plain, image()), "");
  EXPECT_EQ(focus(), 0);
  // Redrawing puts back the ring of a control in focus, so this shows that the focus was really
  // dropped and not just painted over.
  program([&] { FRMDRAWFORM(window, TRUE, TRUE); });
  EXPECT_EQ(differences(plain, image()), "");
}

// Handling's SetUp runs unchanged, but the environment it builds takes these options.
class KeyboardOffAtStart : public Handling {
  scribant::Options options() override {
    scribant::Options o;
    o.keyboardUiEnabled = false;
    return o;
  }
};

TEST_F(KeyboardOffAtStart, TheOptionsSwitchItOffUntilTheProgramSwitchesItOn) {
  EXPECT_FALSE(press(keyTab));
  program([] { switchKeyboard(KBDUIENABLE); });
  EXPECT_TRUE(press(keyTab));
}

}  // namespace
}  // namespace scribant_test

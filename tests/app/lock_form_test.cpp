// The lock form's handlers and GetObjectId.
#include "app_fixture.h"
#include "gate/services.h"
#include "machine/program.h"
#include "resources/latchet_ids.h"
#include "verbs/verbs.h"

namespace app_test {
namespace {

using latchet::GetObjectId;
using latchet::Latchet_FRMHandleEvent;

// The pixels that differ between two images of the display.
std::vector<std::pair<int, int>> differences(const device::DisplayImage& a,
                                             const device::DisplayImage& b) {
  std::vector<std::pair<int, int>> out;
  // Both images are read with the width and height of a, so b must be at least that large.
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.ink(x, y) != b.ink(x, y)) {
        out.emplace_back(x, y);
      }
    }
  }
  return out;
}

// Offers two ways to the form's handler: displayAfter sends pen input through the whole of main,
// while handle passes a single event straight to Latchet_FRMHandleEvent, without the loop, and
// needs a machine already booted and initialised.
class LockForm : public AppTest {
 protected:
  // The display after a run of main with the script.
  device::DisplayImage displayAfter(const std::string& script) {
    // Replaces the directory and environment that the fixture or an earlier call set up. The trace
    // starts anew with the environment, so counts taken after this call belong to the last run
    // alone.
    TearDown();
    SetUp();
    placeResources("APPS/LOCK.EXE");
    boot();
    EXPECT_EQ(runMain(script).status, 0);
    return env->displayImage();
  }

  // Hands an event to the lock form's handler: what it returned and the error word it left.
  std::pair<BOOLEAN, WORD> handle(SWORD eType, WORD data1) {
    // Both results start with values the tests do not expect, so a handler that leaves its error
    // word unwritten is noticed.
    BOOLEAN handled = 0xFF;
    WORD error = 0xFFFF;
    program([&] {
      EVENTTYPE e{};
      e.eType = eType;
      e.data1 = data1;
      machine::Local<EVENTTYPE> event(e);
      machine::Local<WORD> errorWord(0xFFFF);
      handled = Latchet_FRMHandleEvent(event.far(), errorWord.far());
      // Copied out while the machine's local still exists; it is gone once the lambda returns.
      error = errorWord;
    });
    return {handled, error};
  }
};

TEST_F(LockForm, EachSelectionInvertsExactlyTheButtonsRectangle) {
  const device::DisplayImage before = displayAfter("");
  const device::DisplayImage once = displayAfter(kTapLock);
  EXPECT_EQ(env->trace().count("WININVERTRECTANGLE"), 1U);
  const scribant::TraceEntry& invert = *env->trace().of("WININVERTRECTANGLE")[0];
  // The rectangle covers x 220 to 419 and y 160 to 239, with the tap at 320,200 in its middle.
  EXPECT_TRUE(invert.hasNote("rect 220,160 200x80"));
  EXPECT_EQ(invert.arg("frameDiam"), "0x0000");
  const auto changed = differences(before, once);
  // 200 x 80 is 16000 pixels. That many distinct changed pixels, each inside the rectangle, mean
  // that all of it changed and nothing around it.
  ASSERT_EQ(changed.size(), 200U * 80U);
  for (const auto& [x, y] : changed) {
    ASSERT_TRUE(x >= 220 && x < 420 && y >= 160 && y < 240) << x << "," << y;
  }
  // A second inversion undoes the first, so two taps must give back the untouched display.
  const device::DisplayImage twice = displayAfter(std::string(kTapLock) + kTapLock);
  EXPECT_EQ(env->trace().count("WININVERTRECTANGLE"), 2U);
  EXPECT_TRUE(differences(before, twice).empty());
}

// Pairs the select event with both buttons and with two IDs that belong to neither (0x9999 and 0),
// then sends other event types with valid IDs, to show that type and ID must both match.
TEST_F(LockForm, OnlyTheSelectEventOfEachButtonDoesSomething) {
  struct Case {
    SWORD eType;
    WORD data1;
    std::size_t inverts;
    std::size_t stops;
  } cases[] = {
      {ctlSelectEvent, Latchet_BTN, 1, 0},
      {ctlSelectEvent, Exit_BTN, 0, 1},
      {ctlSelectEvent, 0x9999, 0, 0},
      {ctlSelectEvent, 0, 0, 0},
      {ctlEnterEvent, Latchet_BTN, 0, 0},
      {ctlEnterEvent, Exit_BTN, 0, 0},
      {10, Latchet_BTN, 0, 0},
      {11, Exit_BTN, 0, 0},
      {12, Latchet_BTN, 0, 0},
      {13, Exit_BTN, 0, 0},
      {14, Latchet_BTN, 0, 0},
      {15, Exit_BTN, 0, 0},
      {frmInitEvent, Latchet_FRM, 0, 0},
      {frmOpenEvent, Latchet_FRM, 0, 0},
  };
  openLockForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.eType << " " << c.data1);
    env->trace().clear();
    // No loop runs here to take events out, so the stop event posted for Exit would stay and be
    // counted in the following cases.
    env->queue().clear();
    // Taken anew for each case, because the first one leaves the lock button inverted.
    const device::DisplayImage before = env->displayImage();
    const auto [handled, error] = handle(c.eType, c.data1);
    // FALSE even for the selections it acts on: the event is not claimed, and the handlers further
    // down the chain still get it.
    EXPECT_EQ(handled, FALSE);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(env->trace().count("WININVERTRECTANGLE"), c.inverts);
    EXPECT_EQ(env->queue().size(), c.stops);
    if (c.stops != 0) {
      EXPECT_EQ(env->queue().pending().front().eType, appStopEvent);
    }
    if (c.inverts == 0) {
      EXPECT_TRUE(differences(before, env->displayImage()).empty());
    }
  }
}

TEST_F(LockForm, SelectingTheLockButtonOfAFormNotLoadedInvertsNothing) {
  placeResources("APPS/LOCK.EXE");
  boot();
  // Stops short of openLockForm: the library is initialised, but no resource file is opened and no
  // form loaded.
  program([] { ASSERT_EQ(PADINITIALIZE(), 0); });
  const device::DisplayImage before = env->displayImage();
  EXPECT_EQ(handle(ctlSelectEvent, Latchet_BTN), std::make_pair(FALSE, WORD{0}));
  EXPECT_EQ(env->trace().count("WININVERTRECTANGLE"), 0U);
  EXPECT_TRUE(differences(before, env->displayImage()).empty());
}

// Every event carries 0x8003 in data1, so the result shows whether GetObjectId used it: types 8,
// 9, 12 and 15 give 0x8003, while the neighbours 7 and 16 give 0, as do the negative types.
TEST_F(LockForm, GetObjectIdNamesTheObjectAnEventConcerns) {
  struct Case {
    SWORD eType;
    OBJECTID expected;
  } cases[] = {
      {3, 0},
      {5, 0},
      {6, 0},
      {7, 0},
      {8, 0x8003},
      {9, 0x8003},
      {12, 0x8003},
      {15, 0x8003},
      {16, 0},
      {0, 0},
      {-1, 0},
      {static_cast<SWORD>(0x8000), 0},
      {appStartEvent, 0},
      {frmOpenEvent, 0},
  };
  openLockForm();
  for (const Case& c : cases) {
    OBJECTID id = 0xFFFF;
    program([&] {
      EVENTTYPE e{};
      e.eType = c.eType;
      e.data1 = 0x8003;
      machine::Local<EVENTTYPE> event(e);
      id = GetObjectId(event.far());
    });
    EXPECT_EQ(id, c.expected) << c.eType;
  }
}

TEST_F(LockForm, TheCurrentFieldEventAsksForTheActiveWindowsCurrentField) {
  openLockForm();
  OBJECTID id = 0xFFFF;
  // data1 is filled in here as well; the 0 expected from the first call shows that a key event
  // does not take its object from there.
  const auto ask = [&] {
    program([&] {
      EVENTTYPE e{};
      e.eType = keyDownEvent;
      e.data1 = 0x8003;
      machine::Local<EVENTTYPE> event(e);
      id = GetObjectId(event.far());
    });
  };
  ask();  // the lock form has no current field
  EXPECT_EQ(id, 0);
  // The exact list also proves that the field's ID is not asked for when there is no current
  // field.
  EXPECT_EQ(env->trace().names(),
            (std::vector<std::string>{"WINGETACTIVEWINDOW", "FRMGETCURRENTFIELD"}));
  env->trace().clear();
  // Set directly in the form's record; the same index must then arrive as the argument of
  // FRMGETFIELDID.
  env->form(Latchet_FRM)->record->currentField = 1;  // as if a field were current
  ask();
  EXPECT_EQ(
      env->trace().names(),
      (std::vector<std::string>{"WINGETACTIVEWINDOW", "FRMGETCURRENTFIELD", "FRMGETFIELDID"}));
  EXPECT_EQ(env->trace().of("FRMGETFIELDID")[0]->arg("fieldIndex"), "0x0001");
}

}  // namespace
}  // namespace app_test

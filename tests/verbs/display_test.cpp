// The display as a whole and the notice: EraseDisplay, SetDisplayOrientation and DisplayNotice,
// by the calls they make, what they leave in apiError and what the display shows afterwards.
#include <string>
#include <vector>

#include "device/script.h"
#include "device/script_player.h"
#include "scribant/errors.h"
#include "tests/support/golden.h"
#include "tests/verbs_display_forms.h"
#include "verbs_fixture.h"

namespace {

using verbs_test::hex4;
using verbs_test::shown;
using verbs_test::VerbsTest;
using Names = std::vector<std::string>;

// The notices' texts, in the program's constant data.
const machine::ProgramString kSave_Q("Save the changes?");
const machine::ProgramString kSave("Save");
const machine::ProgramString kDiscard("Discard");
const machine::ProgramString kLock_Q("Lock the panel?");
const machine::ProgramString kYes("Yes");
const machine::ProgramString kNo("No");

// The tests run the verbs through program(), then compare the trace of service calls and the
// pixels of env->displayImage(). Those that loop over cases call restart() first, so that an
// orientation, an open form or a trace from one case does not reach the next.
class Display : public VerbsTest {
 protected:
  // The display's forms (tests/verbs/display.rsrc) opened beside the test forms.
  void openDisplayForms() {
    openResourceFile(VERBS_DISPLAY_FORMS_RSC);
  }
  // Ink on every pixel of the picture, through the display window.
  void inkEverywhere() {
    // The window is erased before it is inverted, because inversion alone would clear pixels that
    // already carried ink. The 1000 by 1000 rectangle is larger than the picture in either
    // orientation, so one call serves both. The drawing window is put back at the end, since the
    // test compares it afterwards.
    program([] {
      const WORD before = WINGETDRAWWINDOW();
      WINSETDRAWWINDOW(WINGETDISPLAYWINDOW());
      WINERASEWINDOW();
      machine::Local<RECTANGLETYPE> all(RECTANGLETYPE{{0, 0}, {1000, 1000}});
      WININVERTRECTANGLE(all.far(), 0);
      WINSETDRAWWINDOW(before);
    });
    // These calls are preparation; left in the trace, they would turn up in the calls() that a
    // test compares.
    env->trace().clear();
  }
  int ink() const {
    const device::DisplayImage image = env->displayImage();
    int n = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        n += image.ink(x, y) ? 1 : 0;
      }
    }
    return n;
  }
};

// The display is filled with ink first, so that a count of 0 afterwards has to come from
// EraseDisplay. With a form's window as the drawing window, the verb must change to the display
// window to reach the whole picture and then change back.
TEST_F(Display, EraseDisplayErasesEverythingAndLeavesTheDrawingWindow) {
  struct Case {
    const char* what;
    bool portrait;
    bool formDrawing;  // a form's window is the drawing window
  } cases[] = {
      {"the display window drawing", false, false},
      {"a form's window drawing", false, true},
      {"in portrait, a form's window drawing", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    if (c.portrait) {
      program([] { SetDisplayOrientation(portraitOrientation); });
    }
    const WORD drawing = c.formDrawing ? show(One_FRM) : env->displayWindow();
    inkEverywhere();
    ASSERT_EQ(env->drawWindow(), drawing);
    const int all = ink();
    // Either way the full picture is 307200 pixels. ASSERT ends the test here, because an empty
    // count after the erase means little if the picture was not full before it.
    ASSERT_EQ(all, c.portrait ? 480 * 640 : 640 * 480);
    program([] { EraseDisplay(); });
    EXPECT_EQ(ink(), 0);
    EXPECT_EQ(calls(), (Names{"WINGETDRAWWINDOW", "WINGETDISPLAYWINDOW", "WINSETDRAWWINDOW",
                              "WINERASEWINDOW", "WINSETDRAWWINDOW"}));
    const auto sets = env->trace().of("WINSETDRAWWINDOW");
    // This guards the two index accesses below: the comparison of calls() is an EXPECT and lets
    // the test run on after a mismatch.
    ASSERT_EQ(sets.size(), 2U);
    EXPECT_EQ(sets[0]->arg("window"), hex4(env->displayWindow()));
    EXPECT_EQ(sets[1]->arg("window"), hex4(drawing));
    EXPECT_EQ(env->drawWindow(), drawing);
    // Erasing pixels does not close a form, so its record must keep the visible mark although
    // nothing of it is left on the display.
    if (c.formDrawing) {
      EXPECT_EQ(env->form(One_FRM)->record->formVisible, 1) << "the form is still counted shown";
    }
  }
}

// Portrait is set before each code is tried, so that a code which changes nothing is seen to leave
// Portrait and not the landscape that restart() gives.
TEST_F(Display, SetDisplayOrientationTurnsTheDisplayThenTheOverlayTheSameWay) {
  using scribant::Orientation;
  struct Case {
    WORD code;
    Orientation expected;  // from portrait
  } cases[] = {
      {landscapeOrientation, Orientation::Landscape},
      {portraitOrientation, Orientation::Portrait},
      {landscapeTurnedOrientation, Orientation::LandscapeTurned},
      {portraitTurnedOrientation, Orientation::PortraitTurned},
      {4, Orientation::Portrait},  // unknown codes change nothing
      {0xFFFF, Orientation::Portrait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    restart();
    program([] { SetDisplayOrientation(portraitOrientation); });
    env->trace().clear();
    program([&] { SetDisplayOrientation(c.code); });
    // The verb does not filter the code: even 0xFFFF reaches both services as given, and it is the
    // environment that then leaves the orientation alone.
    EXPECT_EQ(calls(), (Names{"WINSETDISPLAYORIENTATION", "OVLSETOVERLAYORIENTATION"}));
    EXPECT_EQ(only("WINSETDISPLAYORIENTATION").arg("orientation"), hex4(c.code));
    EXPECT_EQ(only("OVLSETOVERLAYORIENTATION").arg("orientation"), hex4(c.code));
    EXPECT_EQ(env->displayOrientation(), c.expected);
    EXPECT_EQ(env->overlayOrientation(), c.expected);
  }
}

TEST_F(Display, DisplayNoticePassesItsNineArgumentsInOrder) {
  for (const bool second : {true, false}) {
    SCOPED_TRACE(second ? "two buttons" : "a null second button");
    restart();
    // The notice needs input to end, so one Enter is scripted; it picks the first button, which is
    // why the answer below is TRUE.
    auto input = device::scriptFromText("key Enter\n", "test");
    device::ScriptPlayer player(std::move(input), [this] { return env->displayImage(); });
    env->attach(&player);
    program([&] {
      EXPECT_EQ(DisplayNotice(kSave_Q.far(), kSave.far(), second ? kDiscard.far() : nullptr), TRUE);
    });
    // The environment was given the address of a local player, so it is detached before the player
    // is destroyed at the end of the pass.
    env->attach(nullptr);
    EXPECT_EQ(calls(), (Names{"WINDISPLAYNOTICE"}));
    const scribant::TraceEntry e = only("WINDISPLAYNOTICE");
    // Comparing the whole list checks names, values and order at once, and also that there is no
    // tenth argument. The lengths leave out the terminator: "Save the changes?" is 17, "Save" 4
    // and "Discard" 7. A null second button goes out as a null pointer with length 0.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"reservedPtr", "null"},
        {"message", shown(kSave_Q.far())},
        {"messageLen", hex4(17)},
        {"button1", shown(kSave.far())},
        {"button1Len", hex4(4)},
        {"button2", second ? shown(kDiscard.far()) : "null"},
        {"button2Len", hex4(second ? 7 : 0)},
        {"title", "null"},
        {"error", shown(apiError.far())},
    };
    EXPECT_EQ(e.args, expected);
  }
}

// FALSE has several causes here: the second button, input that ran out and a notice that failed.
// The error code tells them apart, being 0 when a button was chosen. With a single button, Escape
// chooses that one, so the answer is TRUE.
TEST_F(Display, DisplayNoticeIsTrueOnlyForTheFirstButtonAndLeavesTheNoticesCode) {
  struct Case {
    const char* what;
    bool second;
    const char* script;
    // Written as service=code: "WINDISPLAYNOTICE=1013" makes that service fail with 1013, which
    // must then come back through GetErrorCode.
    const char* fault;  // a fault to inject, if any
    BOOLEAN answer;
    WORD error;
  } cases[] = {
      {"the first button", true, "key Enter\n", nullptr, TRUE, 0},
      {"the second button", true, "key Escape\n", nullptr, FALSE, 0},
      {"the only button", false, "key Escape\n", nullptr, TRUE, 0},
      {"input ended first", true, "", nullptr, FALSE, scribant::errors::kNoInput},
      {"a notice that fails", true, "key Enter\n", "WINDISPLAYNOTICE=1013", FALSE, 1013},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    if (c.fault != nullptr) {
      ASSERT_EQ(env->faults().add(c.fault), std::nullopt);
    }
    device::ScriptPlayer player(device::scriptFromText(c.script, "test"),
                                [this] { return env->displayImage(); });
    env->attach(&player);
    const device::DisplayImage before = env->displayImage();
    program([&] {
      apiError = 77;  // left by something earlier: cleared before the notice
      EXPECT_EQ(DisplayNotice(kLock_Q.far(), kYes.far(), c.second ? kNo.far() : nullptr), c.answer);
      EXPECT_EQ(GetErrorCode(), c.error);
    });
    env->attach(nullptr);
    EXPECT_EQ(env->displayImage().bits, before.bits) << "the notice put back what it covered";
  }
}

TEST_F(Display, AFormInBothOrientations) {
  struct Case {
    WORD orientation;
    const char* golden;
  } cases[] = {
      {landscapeOrientation, "turn_landscape.png"},
      {portraitOrientation, "turn_portrait.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    restart();
    // Opened again after each restart() and before OpenForm asks for Turn_FRM, since restart()
    // begins with the fixture's own resource files.
    openDisplayForms();
    program([&] {
      SetDisplayOrientation(c.orientation);
      OpenForm(Turn_FRM);
      EXPECT_EQ(GetErrorCode(), 0);
    });
    test_support::expectGolden(env->displayImage(),
                               std::filesystem::path(VERBS_GOLDEN_DIR) / c.golden);
  }
  // Shown in landscape, turned to portrait and opened again: the portrait picture, with nothing
  // left of the landscape one.
  restart();
  openDisplayForms();
  program([] {
    OpenForm(Turn_FRM);
    SetDisplayOrientation(portraitOrientation);
    OpenForm(Turn_FRM);
  });
  test_support::expectGolden(env->displayImage(),
                             std::filesystem::path(VERBS_GOLDEN_DIR) / "turn_portrait.png");
}

}  // namespace

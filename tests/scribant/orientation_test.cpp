// Turning the display and the overlay (WINSETDISPLAYORIENTATION, OVLSETOVERLAYORIENTATION): the
// picture's layout in the display memory, what turning does to what is shown, and how the pen's
// place on the picture reaches the program through both orientations.
#include "device/png.h"
#include "event_compare.h"
#include "fixture.h"
#include "machine/memory_map.h"
#include "pixels.h"
#include "temp_dir.h"
#include "tests/scribant_test_forms.h"

namespace scribant_test {
namespace {

using scribant::gfx::Rect;

constexpr WORD kLandscape = landscapeOrientation;
constexpr WORD kPortrait = portraitOrientation;
constexpr WORD kLandscapeTurned = landscapeTurnedOrientation;
constexpr WORD kPortraitTurned = portraitTurnedOrientation;

// Back_BTN of Second_FRM (at 100,100) on the display: 20,140 80x30 in the form.
constexpr Rect kBack{120, 240, 80, 30};
constexpr Point kBackCentre{160, 255};

class Turning : public EnvironmentTest {
 protected:
  void turn(WORD display, WORD overlay) {
    program([&] {
      WINSETDISPLAYORIENTATION(display);
      OVLSETOVERLAYORIENTATION(overlay);
    });
  }
  void inkEverywhere() {
    program([] {
      WINERASEWINDOW();
      machine::Local<RECTANGLETYPE> all(RECTANGLETYPE{{0, 0}, {1000, 1000}});
      WININVERTRECTANGLE(all.far(), 0);
    });
  }
  int inkOnThePicture() const {
    const device::DisplayImage image = env->displayImage();
    return inkIn(image, Rect{0, 0, image.width, image.height});
  }
  // Where the program is told the pen is, for each pen input of a script.
  std::vector<Point> penPlaces(const std::string& script) {
    play(script);
    std::vector<Point> out;
    for (EVENTTYPE e = nextEvent(); e.eType != appStopEvent; e = nextEvent()) {
      const Point screen{e.screenX, e.screenY}, overlay{e.overlayX, e.overlayY};
      EXPECT_EQ(overlay, screen);
      out.push_back(screen);
    }
    return out;
  }
  // The controls the default handling selects while the script plays.
  std::vector<WORD> selected(const std::string& script) {
    play(script);
    std::vector<WORD> out;
    for (EVENTTYPE e = nextEvent(); e.eType != appStopEvent; e = nextEvent()) {
      if (e.eType == ctlSelectEvent) {
        out.push_back(WORD{e.data1});
      } else {
        handle(e);
      }
    }
    return out;
  }
  static std::string tapAt(Point p) {
    return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  }
};

TEST_F(Turning, TheDisplayTakesTheLayoutOfItsOrientationAndIsErased) {
  struct Case {
    WORD code;
    int width, height, stride;
  } cases[] = {
      {kPortrait, 480, 640, 60},
      {kLandscape, 640, 480, 80},
      {kPortraitTurned, 480, 640, 60},
      {kLandscapeTurned, 640, 480, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.code);
    inkEverywhere();
    ASSERT_GT(inkOnThePicture(), 0);
    program([&] { WINSETDISPLAYORIENTATION(c.code); });
    const device::DisplayImage image = env->displayImage();
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.stride, c.stride);
    EXPECT_EQ(inkOnThePicture(), 0) << "turning erases the display";
    // The display window is the whole picture, in its record too.
    FarPtr<WINDOWTYPE> record;
    program([&] { record = WINGETWINDOWSPOINTER(env->displayWindow()); });
    const RECTANGLETYPE bounds = record.as<BYTE>().byteOffset(8).as<RECTANGLETYPE>().get();
    EXPECT_EQ(bounds.extent.x, c.width);
    EXPECT_EQ(bounds.extent.y, c.height);
    // Drawing in the display window reaches every pixel of the picture and nothing past it.
    inkEverywhere();
    EXPECT_EQ(inkOnThePicture(), c.width * c.height);
  }
}

TEST_F(Turning, TheDevicesSnapshotIsThePictureAsTheDisplayIsTurned) {
  const test_support::TempDir dir;
  turn(kPortrait, kPortrait);
  program([] {
    machine::Local<RECTANGLETYPE> corner(RECTANGLETYPE{{470, 630}, {10, 10}});
    WININVERTRECTANGLE(corner.far(), 0);
  });
  play("snap " + dir / "portrait.png" + "\n");
  nextEvent();
  const device::DisplayImage snap = device::readPng(dir / "portrait.png");
  EXPECT_EQ(snap.width, 480);
  EXPECT_EQ(snap.height, 640);
  EXPECT_EQ(device::compare(snap, env->displayImage()).differing, 0U);
  EXPECT_TRUE(snap.ink(479, 639));
}

TEST_F(Turning, APortraitPictureHasRowsOfSixtyBytes) {
  turn(kPortrait, kPortrait);
  program([] {
    // The bottom-right corner of the picture, and a block that runs off its right edge.
    machine::Local<RECTANGLETYPE> corner(RECTANGLETYPE{{472, 632}, {20, 20}});
    WININVERTRECTANGLE(corner.far(), 0);
  });
  const auto bytes = m.memory().bytes(machine::linearOf(machine::memory_map::kDisplay, 0), 38400);
  for (int y = 0; y < 640; ++y) {
    for (int b = 0; b < 60; ++b) {
      const std::uint8_t expected = y >= 632 && b == 59 ? 0xFF : 0x00;
      ASSERT_EQ(bytes[static_cast<std::size_t>(y * 60 + b)], expected)
          << "row " << y << " byte " << b;
    }
  }
}

TEST_F(Turning, TheSameOrientationAgainOrAnUnknownCodeChangesNothing) {
  turn(kPortrait, kPortrait);
  inkEverywhere();
  const device::DisplayImage before = env->displayImage();
  for (const WORD code : {kPortrait, WORD{4}, WORD{0xFFFF}}) {
    SCOPED_TRACE(code);
    env->trace().clear();
    turn(code, code);
    EXPECT_EQ(differences(before, env->displayImage()), "");
    EXPECT_EQ(env->displayImage().width, 480);
    EXPECT_EQ(env->displayOrientation(), scribant::Orientation::Portrait);
    EXPECT_EQ(env->overlayOrientation(), scribant::Orientation::Portrait);
    if (code != kPortrait) {
      for (const char* service : {"WINSETDISPLAYORIENTATION", "OVLSETOVERLAYORIENTATION"}) {
        ASSERT_EQ(env->trace().count(service), 1U);
        EXPECT_TRUE(env->trace().of(service)[0]->hasNote("no orientation has code"))
            << env->trace().of(service)[0]->line();
      }
    }
  }
  // The pen mapping is still that of portrait on both: the pen is where it is shown.
  EXPECT_EQ(penPlaces("tap 470 630\n"), (std::vector<Point>{{470, 630}, {470, 630}}));
}

TEST_F(Turning, ThePenReachesTheProgramThroughBothOrientations) {
  // Points near the corners of the picture, where a turn shows plainly: portrait is the panel
  // turned a quarter clockwise, so its top-left corner lies on the panel's bottom-left corner
  // and its top-right on the panel's top-left.
  struct Case {
    WORD display, overlay;
    Point tapped, given;
  } cases[] = {
      // Turned alike: the program is given the place on the picture.
      {kLandscape, kLandscape, {10, 20}, {10, 20}},
      {kPortrait, kPortrait, {10, 620}, {10, 620}},
      {kLandscapeTurned, kLandscapeTurned, {630, 5}, {630, 5}},
      {kPortraitTurned, kPortraitTurned, {479, 639}, {479, 639}},
      // Only the display turned: the program is given the panel's own coordinates.
      {kPortrait, kLandscape, {0, 0}, {0, 479}},
      {kPortrait, kLandscape, {479, 0}, {0, 0}},
      {kPortrait, kLandscape, {479, 639}, {639, 0}},
      {kLandscapeTurned, kLandscape, {0, 0}, {639, 479}},
      {kPortraitTurned, kLandscape, {0, 0}, {639, 0}},
      // Only the overlay turned: the panel's top-left is the top-right of a portrait picture.
      {kLandscape, kPortrait, {0, 0}, {479, 0}},
      {kLandscape, kPortrait, {639, 479}, {0, 639}},
      {kLandscape, kPortraitTurned, {0, 0}, {0, 639}},
      // Turned half a turn apart: opposite corners.
      {kPortrait, kPortraitTurned, {0, 0}, {479, 639}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "display " << c.display << ", overlay " << c.overlay
                                    << ", tap " << c.tapped.x << "," << c.tapped.y);
    turn(c.display, c.overlay);
    env->trace().clear();
    EXPECT_EQ(penPlaces(tapAt(c.tapped)), (std::vector<Point>{c.given, c.given}));
    if (c.given != c.tapped) {
      EXPECT_TRUE(env->trace().of("EVTGETEVENT")[0]->hasNote("reaches the program at"));
    }
  }
}

TEST_F(Turning, APenPlaceOffThePictureIsTakenAtItsEdge) {
  // Scripts may give 0..639 on both axes; the landscape picture ends at row 479 and the
  // portrait one at column 479.
  EXPECT_EQ(penPlaces("down 100 600\nmove 639 639\nup 0 500\n"),
            (std::vector<Point>{{100, 479}, {639, 479}, {0, 479}}));
  EXPECT_TRUE(env->trace().of("EVTGETEVENT")[0]->hasNote("lies off the 640x480 picture"));
  turn(kPortrait, kPortrait);
  EXPECT_EQ(penPlaces("tap 600 10\n"), (std::vector<Point>{{479, 10}, {479, 10}}));
}

TEST_F(Turning, TurnedAlikeThePenSelectsWhatItTouchesAndTurnedApartWhatTheProgramSees) {
  ASSERT_NE(open(TEST_FORMS_RSC), 0);
  const WORD window = load(Second_FRM);
  const auto showForm = [&] {
    program([&] {
      FRMDRAWFORM(window, TRUE, TRUE);
      FRMSETACTIVEFORM(window);
    });
  };
  for (const WORD code : {kLandscape, kPortrait, kLandscapeTurned, kPortraitTurned}) {
    SCOPED_TRACE(testing::Message() << "both turned to " << code);
    turn(code, code);
    showForm();
    const device::DisplayImage shown = env->displayImage();
    EXPECT_GT(inkIn(shown, kBack), 0) << "the button is drawn where the form puts it";
    EXPECT_EQ(selected(tapAt(kBackCentre)), (std::vector<WORD>{Back_BTN}));
  }
  // The display in portrait, the overlay left in landscape: the pen on the button, as the
  // picture shows it, reaches the program at the panel's 255,319; the button takes a tap at the
  // place of the picture that reaches the program at its centre.
  turn(kLandscape, kLandscape);
  program([] { WINSETDISPLAYORIENTATION(kPortrait); });
  showForm();
  EXPECT_EQ(selected(tapAt(kBackCentre)), (std::vector<WORD>{}));
  EXPECT_EQ(selected(tapAt({479 - kBackCentre.y, kBackCentre.x})), (std::vector<WORD>{Back_BTN}));
}

TEST_F(Turning, FormsStayShownInTheirRecordsAndTheProgramDrawsThemAgain) {
  ASSERT_NE(open(TEST_FORMS_RSC), 0);
  const WORD window = show(Second_FRM);
  const device::DisplayImage landscape = env->displayImage();
  // The pen holds the button when the display turns: the hold goes with the picture.
  EXPECT_TRUE(handle(penEvent(penDownEvent, kBackCentre.x, kBackCentre.y)));
  turn(kPortrait, kPortrait);
  EXPECT_FALSE(handle(penEvent(penUpEvent, kBackCentre.x, kBackCentre.y)));
  EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{event(ctlEnterEvent, Back_BTN)}));
  EXPECT_EQ(inkOnThePicture(), 0);
  EXPECT_EQ(env->form(Second_FRM)->record->formVisible, 1);
  EXPECT_EQ(env->window(window)->bounds.x, 100);
  EXPECT_EQ(env->window(window)->bounds.width, 300);
  program([&] { FRMDRAWFORM(window, TRUE, TRUE); });
  // The form lies inside both pictures: it looks the same in each, at the same place.
  const device::DisplayImage portrait = env->displayImage();
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 480; ++x) {
      ASSERT_EQ(portrait.ink(x, y), landscape.ink(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(inkIn(portrait, Rect{0, 480, 480, 160}), 0);
}

TEST_F(Turning, AFormWiderThanThePortraitPictureIsCutAtItsEdge) {
  ASSERT_NE(open(TEST_FORMS_RSC), 0);
  turn(kPortrait, kPortrait);
  show(Main_FRM);  // 640 x 480 at 0,0
  const device::DisplayImage image = env->displayImage();
  // The title bar runs across the whole picture; below the form nothing is drawn.
  EXPECT_EQ(inkIn(image, Rect{0, 1, 480, 1}), 480);
  EXPECT_EQ(inkIn(image, Rect{0, 480, 480, 160}), 0);
}

}  // namespace
}  // namespace scribant_test

// Drawing in the draw window: inverting and erasing rectangles, frames' rectangles, the font and
// the pattern, text, erasing the window. Coordinates are the draw window's, and nothing is drawn
// outside it.
#include "fixture.h"
#include "pixels.h"
#include "scribant/screen.h"
#include "tests/scribant_test_forms.h"

namespace scribant_test {
namespace {

using scribant::gfx::Rect;

constexpr Rect kSecond{100, 100, 300, 200};  // Second_FRM on the display
constexpr Rect kDisplay{0, 0, 640, 480};

// The record holds a corner and a size, not two corners: record(10, 20, 30, 5) covers columns 10
// to 39 and rows 20 to 24. Negative values are allowed, and the tests use them for rectangles that
// start outside the window.
RECTANGLETYPE record(int x, int y, int width, int height) {
  return RECTANGLETYPE{{static_cast<SWORD>(x), static_cast<SWORD>(y)},
                       {static_cast<SWORD>(width), static_cast<SWORD>(height)}};
}

class Drawing : public EnvironmentTest {
 protected:
  // Returned by value, so an image taken earlier stays as it was while drawing goes on and can be
  // compared with a later one.
  device::DisplayImage image() const { return env->displayImage(); }

  // The service takes a far pointer, so the rectangle is first copied into a variable in the
  // machine's memory. A diameter of 0 means square corners.
  void invert(const RECTANGLETYPE& r, WORD diameter = 0) {
    program([&] {
      machine::Local<RECTANGLETYPE> rect(r);
      WININVERTRECTANGLE(rect.far(), diameter);
    });
  }
  void erase(const RECTANGLETYPE& r, WORD diameter = 0) {
    program([&] {
      machine::Local<RECTANGLETYPE> rect(r);
      WINERASERECTANGLE(rect.far(), diameter);
    });
  }
  // The text has to fit the 64 bytes set aside for it. Its length is passed on its own.
  void text(const std::string& s, int x, int y) {
    program([&] {
      machine::LocalArray<char, 64> chars;
      m.memory().writeText(chars.far(), s);
      WINPATTERNCHARS(chars.far(), static_cast<WORD>(s.size()), static_cast<SWORD>(x),
                      static_cast<SWORD>(y));
    });
  }
  void drawIn(WORD window) {
    program([&] { WINSETDRAWWINDOW(window); });
  }
  // Second_FRM, loaded, as the draw window.
  WORD second() {
    // A failed EXPECT lets the function go on to return a value; ASSERT would not compile here, as
    // it returns without one. The form is loaded and not shown, and tests that compare the whole
    // display afterwards rely on loading to leave no ink.
    EXPECT_NE(open(TEST_FORMS_RSC), 0);
    const WORD window = load(Second_FRM);
    drawIn(window);
    return window;
  }
  void setPattern(const PATTERNTYPE& p) {
    program([&] {
      machine::Local<PATTERNTYPE> pattern(p);
      WINSETPATTERN(pattern.far());
    });
  }
};

TEST_F(Drawing, InvertingFlipsExactlyTheRectanglesPixelsAndTwiceRestoresThem) {
  const auto blank = image();
  struct Case {
    const char* what;
    RECTANGLETYPE r;
    WORD diameter;
    // The part that must change, already cut to the display. The last case spans columns 600 to
    // 699 and rows -10 to 9, of which 40 columns and 10 rows are visible.
    Rect flipped;
  } cases[] = {
      {"square corners", record(10, 20, 30, 5), 0, {10, 20, 30, 5}},
      {"rounded corners", record(200, 100, 41, 23), 12, {200, 100, 41, 23}},
      {"one pixel", record(639, 479, 1, 1), 0, {639, 479, 1, 1}},
      {"partly off the display", record(600, -10, 100, 20), 0, {600, 0, 40, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    invert(c.r, c.diameter);
    EXPECT_EQ(flippedExactly(blank, image(), c.flipped, c.diameter), "");
    // Inverting again undoes the first time, so every case starts from the same blank picture.
    invert(c.r, c.diameter);
    EXPECT_EQ(differences(blank, image()), "");
  }
  // Nothing for a rectangle without pixels.
  invert(record(10, 10, 0, 30));
  invert(record(10, 10, 30, -3));
  EXPECT_EQ(differences(blank, image()), "");
}

TEST_F(Drawing, RectanglesAreInTheDrawWindowsCoordinatesAndClippedToIt) {
  second();
  // Taken after the form is loaded, so that only the inverting can account for a difference.
  const auto blank = image();
  struct Case {
    const char* what;
    RECTANGLETYPE r;
    // The window's corner is at 100, 100, so 10, 20 becomes 110, 120. In the third case the window
    // ends at 300, 200: of the columns 290 to 319 only 10 remain, and of the rows 195 to 224 only
    // 5.
    Rect flipped;  // on the display
  } cases[] = {
      {"inside", record(10, 20, 30, 40), {110, 120, 30, 40}},
      {"over the top-left corner", record(-5, -5, 20, 20), {100, 100, 15, 15}},
      {"over the bottom-right corner", record(290, 195, 30, 30), {390, 295, 10, 5}},
      {"the whole window and more", record(-50, -50, 1000, 1000), kSecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    invert(c.r);
    EXPECT_EQ(flippedExactly(blank, image(), c.flipped, 0), "");
    invert(c.r);
    EXPECT_EQ(differences(blank, image()), "");
  }
  // Both rectangles just touch the window: column 300 is the first one past its right edge, and
  // the other rectangle ends at column -1.
  invert(record(300, 0, 40, 40));  // right of the window
  invert(record(-40, 0, 40, 40));  // left of it
  EXPECT_EQ(differences(blank, image()), "");
}

TEST_F(Drawing, ErasingClearsTheRectangleWithItsCorners) {
  // Erasing can be seen only on ink, so the whole display is inverted first; an erased pixel then
  // counts as flipped.
  invert(record(0, 0, 640, 480));
  const auto ink = image();
  erase(record(50, 60, 40, 30));
  EXPECT_EQ(flippedExactly(ink, image(), Rect{50, 60, 40, 30}, 0), "");
  erase(record(50, 60, 40, 30));  // erasing paper changes nothing
  EXPECT_EQ(flippedExactly(ink, image(), Rect{50, 60, 40, 30}, 0), "");
  // A new starting picture, since the first rectangle is already erased and would otherwise count
  // as a difference.
  const auto again = image();
  erase(record(300, 200, 60, 40), 16);
  EXPECT_EQ(flippedExactly(again, image(), Rect{300, 200, 60, 40}, 16), "");
  // The rectangle's own corner pixel lies outside the rounding of diameter 16 and so keeps its
  // ink.
  EXPECT_TRUE(image().ink(300, 200)) << "the corner is not erased";
}

TEST_F(Drawing, ErasingIsClippedToTheDrawWindow) {
  // This must come before second(): with the form as draw window, the inverting would be clipped
  // to it and no ink would lie around it to show erasing that went too far.
  invert(record(0, 0, 640, 480));
  second();
  const auto ink = image();
  // Columns -10 to 89 are cut to 90 from the left edge, and rows 150 to 249 to the 50 above the
  // window's bottom, which on the display is 100, 250 with size 90 by 50.
  erase(record(-10, 150, 100, 100));
  EXPECT_EQ(flippedExactly(ink, image(), Rect{100, 250, 90, 50}, 0), "");
}

TEST_F(Drawing, TheFramesRectangleOfEachFrameType) {
  // A frame one pixel wide moves the corner from 10 to 9 and widens 30 to 32; the bold one adds
  // two pixels on each side. The popup frame starts like the plain one and is two pixels larger to
  // the right and below, giving 34 by 44.
  struct Case {
    WORD type;
    RECTANGLETYPE frame;
  } cases[] = {
      {0, record(10, 20, 30, 40)},   // none: the rectangle itself
      {1, record(9, 19, 32, 42)},    // rectangle
      {2, record(8, 18, 34, 44)},    // bold
      {3, record(9, 19, 32, 42)},    // rounded
      {4, record(9, 19, 34, 44)},    // popup: and its shadow on the right and bottom
      {77, record(10, 20, 30, 40)},  // not a frame type: none
  };
  for (const Case& c : cases) {
    RECTANGLETYPE out{};
    program([&] {
      machine::Local<RECTANGLETYPE> r(record(10, 20, 30, 40));
      // Filled with -1, so that a field the service fails to write shows up in the comparison.
      machine::Local<RECTANGLETYPE> frame(record(-1, -1, -1, -1));
      RCTGETFRAMESRECTANGLE(c.type, r.far(), frame.far());
      out = frame;
    });
    EXPECT_EQ(std::memcmp(&out, &c.frame, sizeof out), 0)
        << "frame type " << c.type << ": " << out.topLeft.x << "," << out.topLeft.y << " "
        << out.extent.x << "x" << out.extent.y;
  }
}

TEST_F(Drawing, TheFontIsKeptAndThePreviousValueAnsweredUnchanged) {
  program([] {
    // Each call answers what the one before it set, beginning with 0. Values that name no likely
    // font must come back whole, with neither word cut or corrected.
    EXPECT_EQ(FNTSETFONT(0x00010000), 0U);
    EXPECT_EQ(FNTSETFONT(0x1234ABCD), 0x00010000U);
    EXPECT_EQ(FNTSETFONT(0xFFFFFFFF), 0x1234ABCDU);
    EXPECT_EQ(FNTSETFONT(0), 0xFFFFFFFFU);
  });
}

TEST_F(Drawing, ThePatternIsKept) {
  PATTERNTYPE initial{};
  const PATTERNTYPE checker{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
  PATTERNTYPE back{};
  program([&] {
    machine::Local<PATTERNTYPE> p;
    WINGETPATTERN(p.far());
    initial = p;
    p = checker;
    WINSETPATTERN(p.far());
    p = PATTERNTYPE{};  // the environment keeps its own copy
    WINGETPATTERN(p.far());
    back = p;
  });
  EXPECT_EQ(std::memcmp(&initial, &scribant::Screen::kSolid, sizeof initial), 0);
  EXPECT_EQ(std::memcmp(&back, &checker, sizeof back), 0);
}

TEST_F(Drawing, TextIsDrawnAtThePointOfTheDrawWindowInTheCurrentFontAndPattern) {
  const std::string s = "Hi!";
  const int width = scribant::Screen::textWidth(s, 0);
  const int height = scribant::Screen::fontHeight(0);
  text(s, 150, 160);
  const auto onDisplay = image();
  // Without this check the next one would also hold for a display with no ink. Equal counts then
  // mean that no ink lies outside the text's box.
  EXPECT_GT(inkIn(onDisplay, kDisplay), 0);
  EXPECT_EQ(inkIn(onDisplay, Rect{150, 160, width, height}), inkIn(onDisplay, kDisplay));

  // The same text at 50, 60 of a window at 100, 100.
  program([] { WINERASEWINDOW(); });
  // The display was erased while it was still the draw window. From here 50, 60 in the form is
  // 150, 160 on the display, the same pixels as before.
  const WORD window = second();
  text(s, 50, 60);
  EXPECT_EQ(differences(onDisplay, image()), "");

  // Another font.
  program([] {
    // The draw window is now the form. The text lies wholly inside it, so erasing the form is
    // enough to clear the display.
    WINERASEWINDOW();
    // The font's number goes in the high word, and the measurements below are asked for with font
    // 1 to match.
    FNTSETFONT(DWORD{1} << 16);
  });
  text(s, 50, 60);
  const auto bold = image();
  EXPECT_NE(differences(onDisplay, bold), "");
  EXPECT_EQ(inkIn(bold, Rect{150, 160, scribant::Screen::textWidth(s, 1),
                             scribant::Screen::fontHeight(1)}),
            inkIn(bold, kDisplay));

  // Another pattern: ink only where the solid pattern gave ink, and less of it.
  program([] { WINERASEWINDOW(); });
  setPattern({{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}});
  text(s, 50, 60);
  const auto grey = image();
  // Compared with a blank picture, the changed pixels are exactly those with ink.
  for (const Point& p : changedPixels(device::DisplayImage::blank(640, 480), grey)) {
    ASSERT_TRUE(bold.ink(p.x, p.y)) << p.x << "," << p.y;
  }
  EXPECT_GT(inkIn(grey, kDisplay), 0);
  EXPECT_LT(inkIn(grey, kDisplay), inkIn(bold, kDisplay));
  program([] { WINERASEWINDOW(); });
  // A pattern without any bit set draws no ink at all.
  setPattern({});
  text(s, 50, 60);
  EXPECT_EQ(inkIn(image(), kDisplay), 0);
  EXPECT_NE(window, 0);
}

TEST_F(Drawing, TextIsClippedToTheDrawWindow) {
  second();
  // From 280, 190 only 20 columns and 10 rows of the window remain, so the text runs over its
  // edge. Ink must appear inside, and the two counts agree only if none appears outside.
  text("WWWWWWWWWW", 280, 190);
  const auto shown = image();
  EXPECT_GT(inkIn(shown, kSecond), 0);
  EXPECT_EQ(inkIn(shown, kSecond), inkIn(shown, kDisplay));
}

TEST_F(Drawing, ErasingTheWindowErasesTheDrawWindowOnly) {
  invert(record(0, 0, 640, 480));
  const auto ink = image();
  second();
  program([] { WINERASEWINDOW(); });
  EXPECT_EQ(flippedExactly(ink, image(), kSecond, 0), "");
  // With the display as draw window again, the same service clears everything, which shows that
  // the draw window alone set the limit before.
  drawIn(env->displayWindow());
  program([] { WINERASEWINDOW(); });
  EXPECT_EQ(inkIn(image(), kDisplay), 0);
}

TEST_F(Drawing, TheDrawWindowIsOnlyEverAWindow) {
  const WORD window = second();
  program([&] {
    EXPECT_EQ(WINGETDRAWWINDOW(), window);
    // A number that is no window is ignored, and the draw window stays as it was.
    WINSETDRAWWINDOW(0x7777);
    EXPECT_EQ(WINGETDRAWWINDOW(), window);
    WINSETDRAWWINDOW(WINGETDISPLAYWINDOW());
    EXPECT_EQ(WINGETDRAWWINDOW(), WINGETDISPLAYWINDOW());
  });
  // Disposed of, a form's window is no longer drawn in.
  drawIn(window);
  program([&] {
    machine::Local<WORD> ref(window);
    machine::Local<WORD> error(0xFFFF);
    FRMDISPOSEFORM(ref.far(), error.far());
    EXPECT_EQ(WINGETDRAWWINDOW(), WINGETDISPLAYWINDOW());
  });
}

}  // namespace
}  // namespace scribant_test

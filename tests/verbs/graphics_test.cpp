// Graphics by form ID and graphic ID: the search of the form's own graphic entries, drawing a
// graphic's text in its font through its pattern with the drawing state left as it was, and
// enabling and greying in place.
#include <cstdio>
#include <string>
#include <vector>

#include "device/display.h"
#include "device/png.h"
#include "tests/support/golden.h"
#include "tests/verbs_graphic_forms.h"
#include "verbs_fixture.h"

namespace {

using verbs_test::hex4;
using verbs_test::shown;
using verbs_test::VerbsTest;
using Names = std::vector<std::string>;

constexpr OBJECTID kNoSuchGraphic = 0x6299;

constexpr PATTERNTYPE kSolid{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr PATTERNTYPE kGrey{{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}};
// A pattern current before a verb runs: stripes, unlike either of the verbs' own.
constexpr PATTERNTYPE kStripes{{0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}};
constexpr DWORD kFontBefore = 0x00010005;  // a font word and a low word that must come back

// The graphics of Signs_FRM (tests/verbs/graphics.rsrc) in form order, which is their order in
// the form's array; pattern and font as the entries hold them.
struct Sign {
  OBJECTID id;
  WORD index;  // from 0, in the array
  const char* text;
  BYTE pattern;
  WORD font;
  SWORD x, y;
};
constexpr Sign kSigns[] = {
    {Open_GFX, 0, "Open all day", 0, 0, 20, 40},     {Closed_GFX, 1, "Closed", 2, 1, 20, 64},
    {Current_GFX, 2, "As it is set", 1, 0, 20, 88},  {Seven_GFX, 3, "Seven", 7, 2, 20, 112},
    {Large_GFX, 4, "Large and grey", 2, 2, 20, 140},
};

std::string hex8(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

bool samePattern(const PATTERNTYPE& a, const PATTERNTYPE& b) {
  return std::equal(std::begin(a.row), std::end(a.row), std::begin(b.row));
}

// The pattern at a far pointer as the trace shows it ("SSSS:OOOO").
PATTERNTYPE patternAt(const std::string& shownPointer) {
  unsigned segment = 0;
  unsigned offset = 0;
  EXPECT_EQ(std::sscanf(shownPointer.c_str(), "%x:%x", &segment, &offset), 2) << shownPointer;
  return machine::FarAddr(static_cast<std::uint16_t>(segment), static_cast<std::uint16_t>(offset))
      .as<PATTERNTYPE>()
      .get();
}

bool sameImage(const device::DisplayImage& a, const device::DisplayImage& b) {
  return device::compare(a, b).differing == 0;
}

class Graphics : public VerbsTest {
 protected:
  void SetUp() override {
    VerbsTest::SetUp();
    openSigns();
  }

  void openSigns() {
    openResourceFile(VERBS_GRAPHIC_FORMS_RSC);
  }

  // The entry of a graphic of Signs_FRM as the environment holds it.
  FarPtr<FRMGRAPHICTYPE> entry(WORD index) const { return formRecord(Signs_FRM)->graphic + index; }

  // Sets the drawing state the verbs must leave as they found it.
  void setDrawingState(const PATTERNTYPE& pattern, DWORD font) {
    program([&] {
      machine::Local<PATTERNTYPE> p(pattern);
      WINSETPATTERN(p.far());
      FNTSETFONT(font);
    });
    env->trace().clear();
  }

  // Erases the drawing window (the form, once shown).
  void eraseWindow() {
    program([] { WINERASEWINDOW(); });
    env->trace().clear();
  }

  // What the text looks like drawn straight through the services with the pattern and font.
  device::DisplayImage drawnDirectly(const Sign& s, const PATTERNTYPE& pattern) {
    eraseWindow();
    program([&] {
      const std::string text = s.text;
      machine::LocalArray<char, 64> chars;
      machine::Machine::current().memory().writeText(chars.far(), text);
      machine::Local<PATTERNTYPE> p(pattern);
      WINSETPATTERN(p.far());
      FNTSETFONT(DWORD{s.font} << 16);
      WINPATTERNCHARS(chars.far(), static_cast<WORD>(text.size()), s.x, s.y);
    });
    env->trace().clear();
    return env->displayImage();
  }
};

TEST_F(Graphics, GetGraphicPtrFindsEachEntryOfTheFormsArray) {
  show(Signs_FRM);
  for (const Sign& s : kSigns) {
    SCOPED_TRACE(hex4(s.id));
    env->trace().clear();
    program([&] { EXPECT_EQ(machine::FarAddr(GetGraphicPtr(Signs_FRM, s.id)), entry(s.index)); });
    EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMGETFORMPTR"}));
  }
}

TEST_F(Graphics, GetGraphicPtrGivesNullForWhatIsNotThere) {
  struct Case {
    const char* what;
    FORMID form;
    OBJECTID graphic;
    bool loadForms;
  } cases[] = {
      {"an ID the form does not hold", Signs_FRM, kNoSuchGraphic, true},
      {"ID 0", Signs_FRM, 0, true},
      {"a control's ID", Signs_FRM, SignsOk_BTN, true},
      {"a form without graphics", Bare_FRM, Open_GFX, true},
      {"a form that is not loaded", Signs_FRM, Open_GFX, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    openSigns();
    if (c.loadForms) {
      load(Signs_FRM);
      load(Bare_FRM);
    }
    program([&] { EXPECT_TRUE(GetGraphicPtr(c.form, c.graphic).isNull()); });
  }
}

TEST_F(Graphics, TheSearchStopsAtNumGraphicsAndTheEarlierOfTwoEntriesWins) {
  load(Signs_FRM);
  // A later entry given the ID of an earlier one: the earlier is found.
  entry(3)->userID = Closed_GFX;
  program([&] { EXPECT_EQ(machine::FarAddr(GetGraphicPtr(Signs_FRM, Closed_GFX)), entry(1)); });
  // An entry past numGraphics is not looked at.
  formRecord(Signs_FRM)->numGraphics = 2;
  program([&] {
    EXPECT_TRUE(GetGraphicPtr(Signs_FRM, Current_GFX).isNull());
    EXPECT_EQ(machine::FarAddr(GetGraphicPtr(Signs_FRM, Closed_GFX)), entry(1));
  });
  formRecord(Signs_FRM)->numGraphics = 0;
  program([] { EXPECT_TRUE(GetGraphicPtr(Signs_FRM, Open_GFX).isNull()); });
}

TEST_F(Graphics, DrawGraphicDrawsTheTextThroughItsPatternAndLeavesPatternAndFont) {
  show(Signs_FRM);
  for (const Sign& s : kSigns) {
    SCOPED_TRACE(s.text);
    const PATTERNTYPE& expected = s.pattern == 0 ? kSolid : s.pattern == 2 ? kGrey : kStripes;
    const device::DisplayImage reference = drawnDirectly(s, expected);

    setDrawingState(kStripes, kFontBefore);
    eraseWindow();
    program([&] {
      apiError = 0x1234;
      DrawGraphic(Signs_FRM, s.id);
      EXPECT_EQ(apiError, 0x1234) << "apiError is not touched";
    });
    EXPECT_TRUE(sameImage(env->displayImage(), reference))
        << "the text as WINPATTERNCHARS draws it in font " << s.font << " through the pattern";
    EXPECT_TRUE(samePattern(env->pattern(), kStripes)) << "the pattern from before";
    EXPECT_EQ(env->font(), kFontBefore) << "the font from before";

    const auto fonts = env->trace().of("FNTSETFONT");
    ASSERT_EQ(fonts.size(), 2U);
    EXPECT_EQ(fonts[0]->arg("font"), hex8(DWORD{s.font} << 16)) << "the entry's font, high half";
    EXPECT_EQ(fonts[1]->arg("font"), hex8(kFontBefore)) << "what the first call gave back";
    const scribant::TraceEntry chars = only("WINPATTERNCHARS");
    EXPECT_EQ(chars.arg("textLen"), hex4(static_cast<WORD>(std::string(s.text).size())));
    EXPECT_EQ(chars.arg("x"), std::to_string(s.x));
    EXPECT_EQ(chars.arg("y"), std::to_string(s.y));
    const scribant::TraceEntry string = only("RSCGETRESOURCESTRING");
    EXPECT_EQ(string.arg("table"), shown(formRecord(Signs_FRM)->staticStrs));
    EXPECT_EQ(string.arg("stringIndex"), hex4(entry(s.index)->textStrIndex));

    const bool setsOne = s.pattern == 0 || s.pattern == 2;
    Names order{"FRMGETWINDOWHANDLE", "FRMGETFORMPTR", "FRMGETWINDOWHANDLE", "FRMGETFORMPTR",
                "WINGETPATTERN"};
    if (setsOne) {
      order.push_back("WINSETPATTERN");
    }
    for (const char* name :
         {"FNTSETFONT", "RSCGETRESOURCESTRING", "WINPATTERNCHARS", "FNTSETFONT", "WINSETPATTERN"}) {
      order.push_back(name);
    }
    EXPECT_EQ(calls(), order);
  }
}

TEST_F(Graphics, ThePatternsAreTheLibrarysOwnAndStayAsTheyAre) {
  show(Signs_FRM);
  setDrawingState(kStripes, kFontBefore);
  // Draw a solid and a grey text twice over; what the library handed in the first time must
  // still hold its pattern afterwards.
  for (int round = 0; round < 2; ++round) {
    program([] {
      DrawGraphic(Signs_FRM, Open_GFX);
      DrawGraphic(Signs_FRM, Closed_GFX);
    });
  }
  const auto sets = env->trace().of("WINSETPATTERN");
  ASSERT_EQ(sets.size(), 8U);
  // Per round: the solid pattern, the restore, the grey pattern, the restore.
  const std::string solid = sets[0]->arg("pattern");
  const std::string grey = sets[2]->arg("pattern");
  EXPECT_EQ(sets[4]->arg("pattern"), solid) << "one solid pattern, handed in from one place";
  EXPECT_EQ(sets[6]->arg("pattern"), grey) << "one grey pattern, handed in from one place";
  EXPECT_FALSE(verbs_test::onProgramStack(solid));
  EXPECT_FALSE(verbs_test::onProgramStack(grey));
  EXPECT_TRUE(samePattern(patternAt(solid), kSolid));
  EXPECT_TRUE(samePattern(patternAt(grey), kGrey));
  EXPECT_TRUE(samePattern(env->pattern(), kStripes));
}

TEST_F(Graphics, EnableGraphicSetsThePatternInPlaceWithoutDrawing) {
  show(Signs_FRM);
  struct Case {
    BYTE before;
    BOOLEAN enable;
    BYTE after;
  } cases[] = {
      {0, TRUE, 0},  {1, TRUE, 0},  {2, TRUE, 0},  {7, TRUE, 0},
      {0, FALSE, 2}, {1, FALSE, 2}, {2, FALSE, 2}, {7, FALSE, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + (c.enable ? " enabled" : " greyed"));
    entry(2)->pattern = c.before;
    const device::DisplayImage before = env->displayImage();
    env->trace().clear();
    program([&] {
      apiError = 0x1234;
      EnableGraphic(Signs_FRM, Current_GFX, c.enable);
      EXPECT_EQ(apiError, 0x1234);
    });
    EXPECT_EQ(entry(2)->pattern, c.after);
    EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMGETFORMPTR"})) << "nothing drawn";
    EXPECT_TRUE(sameImage(env->displayImage(), before));
    for (const WORD other : {WORD{0}, WORD{1}, WORD{3}, WORD{4}}) {
      EXPECT_EQ(entry(other)->pattern, kSigns[other].pattern) << "entry " << other;
    }
  }
}

TEST_F(Graphics, TheNextDrawShowsWhatEnableGraphicSet) {
  show(Signs_FRM);
  const Sign& open = kSigns[0];
  const Sign& closed = kSigns[1];
  const device::DisplayImage openGrey = drawnDirectly(open, kGrey);
  const device::DisplayImage closedSolid = drawnDirectly(closed, kSolid);
  ASSERT_FALSE(sameImage(openGrey, drawnDirectly(open, kSolid)));

  eraseWindow();
  program([] {
    EnableGraphic(Signs_FRM, Open_GFX, FALSE);
    DrawGraphic(Signs_FRM, Open_GFX);
  });
  EXPECT_TRUE(sameImage(env->displayImage(), openGrey));
  eraseWindow();
  program([] {
    EnableGraphic(Signs_FRM, Closed_GFX, TRUE);
    DrawGraphic(Signs_FRM, Closed_GFX);
  });
  EXPECT_TRUE(sameImage(env->displayImage(), closedSolid));
}

TEST_F(Graphics, WithoutTheGraphicTheVerbsDoNothing) {
  struct Case {
    const char* what;
    FORMID form;
    OBJECTID graphic;
    bool loaded;
  } cases[] = {
      {"an ID the form does not hold", Signs_FRM, kNoSuchGraphic, true},
      {"a form without graphics", Bare_FRM, Open_GFX, true},
      {"a form that is not loaded", Signs_FRM, Open_GFX, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    openSigns();
    if (c.loaded) {
      show(Signs_FRM);
      load(Bare_FRM);
    }
    const device::DisplayImage before = env->displayImage();
    program([&] {
      apiError = 0x1234;
      DrawGraphic(c.form, c.graphic);
      EnableGraphic(c.form, c.graphic, FALSE);
      EXPECT_EQ(apiError, 0x1234);
    });
    EXPECT_EQ(calls(),
              (Names{"FRMGETWINDOWHANDLE", "FRMGETFORMPTR", "FRMGETWINDOWHANDLE", "FRMGETFORMPTR"}))
        << "the lookups of the two verbs and nothing else";
    EXPECT_TRUE(sameImage(env->displayImage(), before));
    if (c.loaded) {
      EXPECT_EQ(entry(0)->pattern, 0);
    }
  }
}

// The form after the verbs changed its graphics, drawn again from its records, beside its
// picture; in both orientations.
TEST_F(Graphics, AFormAfterTheGraphicVerbsLooksAsItsGoldenPicture) {
  struct Case {
    WORD orientation;
    const char* golden;
  } cases[] = {
      {landscapeOrientation, "graphics_landscape.png"},
      {portraitOrientation, "graphics_portrait.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    restart();
    openSigns();
    program([&] {
      SetDisplayOrientation(c.orientation);
      OpenForm(Signs_FRM);
      ASSERT_EQ(GetErrorCode(), 0);
      EnableGraphic(Signs_FRM, Open_GFX, FALSE);
      EnableGraphic(Signs_FRM, Closed_GFX, TRUE);
      EraseForm(Signs_FRM);
      DrawForm(Signs_FRM);
    });
    test_support::expectGolden(env->displayImage(),
                               std::filesystem::path(VERBS_GOLDEN_DIR) / c.golden);
  }
}

}  // namespace

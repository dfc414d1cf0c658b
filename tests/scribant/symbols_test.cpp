// Objects of the active form found by their symbols: the kind and ID from the open resource
// files, the place from the form's records as they are now.
#include "scribant/forms/symbols.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "tests/scribant_test_symbols.h"

namespace {

using scribant::locateSymbol;
using scribant::Point;

class Symbols : public scribant_test::EnvironmentTest {
 protected:
  // The point found, or the reason as the failure.
  std::string located(const std::string& symbol) {
    const scribant::SymbolLookup found = locateSymbol(*env, symbol);
    if (!found.found) {
      return "refused: " + found.text;
    }
    return std::to_string(found.centre.x) + "," + std::to_string(found.centre.y);
  }
};

TEST_F(Symbols, EveryKindOfObjectIsFoundAtTheCentreOfItsRectOnTheDisplay) {
  ASSERT_NE(open(SYMBOLS_RSC), 0);
  show(Objects_FRM);
  // The form's window is at 40,60; each rect is the window's.
  struct Case {
    const char* symbol;
    const char* centre;
  } cases[] = {
      {"Ok_BTN", "110,115"},   {"Name_FLD", "160,160"}, {"Colours_LST", "140,220"},
      {"Hint_GFX", "330,108"},  // the graphic, not the button of the same ID
      {"Logo_CNV", "372,292"}, {"Wide_BTN", "530,375"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(located(c.symbol), c.centre) << c.symbol;
  }
  const scribant::SymbolLookup ok = locateSymbol(*env, "Ok_BTN");
  EXPECT_EQ(ok.text, "control 0x7001 of form Objects_FRM (0x7000), centre 110,115");
}

TEST_F(Symbols, WhatCannotBeTouchedIsRefusedWithTheReason) {
  EXPECT_EQ(located("Ok_BTN"), "refused: no resource file is open, so no symbol is known");
  ASSERT_NE(open(SYMBOLS_RSC), 0);
  load(Objects_FRM);
  EXPECT_EQ(located("Ok_BTN"),
            "refused: Ok_BTN is control 0x7001 of form Objects_FRM (0x7000), and no form is "
            "active");
  show(Objects_FRM);
  struct Case {
    const char* symbol;
    const char* reason;
  } cases[] = {
      // A control of another form, although the active form has a control of its ID.
      {"Other_BTN",
       "Other_BTN is control 0x7001 of form Other_FRM (0x7100), not of the active form "
       "Objects_FRM (0x7000)"},
      {"Objects_FRM", "Objects_FRM is a form (ID 0x7000), not an object of a form"},
      {"Words_STR", "Words_STR is a string table (ID 0x0001), not an object of a form"},
      {"Ok_BTM", "no open resource file defines Ok_BTM (the nearest: Ok_BTN)"},
      {"ok_btn", "no open resource file defines ok_btn (the nearest: Ok_BTN)"},  // case counts
      {"Nothing_Like_It", "no open resource file defines Nothing_Like_It"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(located(c.symbol), std::string("refused: ") + c.reason) << c.symbol;
  }
}

TEST_F(Symbols, TheRecordsAsTheyAreNowSayWhereTheObjectIs) {
  ASSERT_NE(open(SYMBOLS_RSC), 0);
  const WORD window = show(Objects_FRM);
  const FarPtr<ctlStruct> ok = controlPtr(window, 1);
  ok->rect = RECTANGLETYPE{{200, 300}, {100, 30}};  // moved by the program
  EXPECT_EQ(located("Ok_BTN"), "290,375");
  ok->rect = RECTANGLETYPE{{200, 300}, {0, 30}};
  EXPECT_EQ(located("Ok_BTN"),
            "refused: Ok_BTN (control 0x7001 of form Objects_FRM (0x7000)) has no area to "
            "touch: its rect is 0 x 30");
  ok->ctrlId = 0x7777;
  EXPECT_EQ(located("Ok_BTN"),
            "refused: Ok_BTN is control 0x7001 of form Objects_FRM (0x7000), but the active form "
            "Objects_FRM (0x7000) holds no control of that ID now");
}

TEST_F(Symbols, ACentreOffThePictureAsTheDisplayIsTurnedIsRefused) {
  ASSERT_NE(open(SYMBOLS_RSC), 0);
  show(Objects_FRM);
  program([] { WINSETDISPLAYORIENTATION(portraitOrientation); });
  EXPECT_EQ(located("Ok_BTN"), "110,115");
  EXPECT_EQ(located("Wide_BTN"),
            "refused: Wide_BTN (control 0x7005 of form Objects_FRM (0x7000)) has its centre at "
            "530,375, off the 480x640 picture");
}

TEST_F(Symbols, ASymbolOfTwoOpenFilesIsTheActiveFormsObject) {
  ASSERT_NE(open(SYMBOLS_RSC), 0);
  ASSERT_NE(open(DIALOG_RSC), 0);  // opened last: its Ok_BTN is found first
  show(Objects_FRM);
  EXPECT_EQ(located("Ok_BTN"), "110,115");
  show(0x7200);  // Dialog_FRM: its header would define Ok_BTN a second time
  EXPECT_EQ(located("Ok_BTN"), "140,120");
}

TEST_F(Symbols, AScriptTapsTheObjectItNames) {
  ASSERT_NE(open(SYMBOLS_RSC), 0);
  show(Objects_FRM);
  play("tap Ok_BTN");
  player->locateWith(scribant::symbolLocator(*env));
  // The program's loop: the pen down, the control's enter event, the pen up, its select event.
  WORD selected = 0;
  for (int i = 0; i < 4 && selected == 0; ++i) {
    const EVENTTYPE e = nextEvent();
    if (e.eType == ctlSelectEvent) {
      selected = e.data1;
    } else {
      handle(e);
    }
  }
  EXPECT_EQ(selected, Ok_BTN);
  // The call that took the pen down says where the symbol led.
  const auto takes = env->trace().of("EVTGETEVENT");
  ASSERT_FALSE(takes.empty());
  EXPECT_TRUE(
      takes.front()->hasNote("Ok_BTN: control 0x7001 of form Objects_FRM (0x7000), centre 110,115"))
      << takes.front()->line();
}

}  // namespace

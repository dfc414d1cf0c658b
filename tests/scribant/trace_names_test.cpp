// The trace names forms and objects by the symbols their resource files give them, beside their
// IDs, in the arguments, the results and the events it shows; an ID without a symbol stays alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "fixture.h"
#include "scribant/rsc/model.h"
#include "tests/scribant_test_symbols.h"

namespace {

class TraceNames : public scribant_test::EnvironmentTest {
 protected:
  // The trace line of the last call the body makes.
  std::string lineOf(const std::function<void()>& body) {
    program(body);
    return env->trace().entries().back().line();
  }
};

TEST_F(TraceNames, IdsOfFormsAndObjectsAreShownWithTheirSymbols) {
  ASSERT_NE(open(SYMBOLS_RSC), 0);
  const WORD window = show(Objects_FRM);
  const std::string w = "window=0x" + [&] {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", window);
    return std::string(text);
  }();
  struct Case {
    std::function<void()> call;
    std::string shown;
  } cases[] = {
      {[] { FRMGETWINDOWHANDLE(Objects_FRM); }, "FRMGETWINDOWHANDLE(formId=0x7000 Objects_FRM)"},
      {[] { FRMGETWINDOWHANDLE(Other_FRM); }, "(formId=0x7100 Other_FRM)"},  // not loaded
      {[&] { FRMGETCONTROLINDEX(window, Ok_BTN); }, w + ", controlId=0x7001 Ok_BTN) -> 0x0001"},
      {[&] { FRMGETFIELDINDEX(window, Name_FLD); }, w + ", fieldId=0x7002 Name_FLD) -> 0x0001"},
      {[&] { FRMGETLISTINDEX(window, Colours_LST); }, w + ", listId=0x7003 Colours_LST)"},
      // The kind counts: a list's ID is no control's, and an ID of no object has no symbol.
      {[&] { FRMGETCONTROLINDEX(window, Colours_LST); }, w + ", controlId=0x7003) -> 0x0000"},
      {[&] { FRMGETCONTROLINDEX(window, 0x7777); }, w + ", controlId=0x7777) -> 0x0000"},
      {[] { FRMGETWINDOWHANDLE(0x1234); }, "(formId=0x1234) -> 0x0000"},
      {[&] { FRMGETFORMID(window); }, "(" + w + ") -> 0x7000 Objects_FRM"},
      {[&] { FRMGETCONTROLID(window, 1); }, ", controlIndex=0x0001) -> 0x7001 Ok_BTN"},
      {[&] { FRMGETFIELDID(window, 1); }, ", fieldIndex=0x0001) -> 0x7002 Name_FLD"},
      {[] { FRMGETFORMID(1); }, "FRMGETFORMID(window=0x0001) -> 0x0000"},  // the display's
  };
  for (const Case& c : cases) {
    const std::string line = lineOf(c.call);
    EXPECT_NE(line.find(c.shown), std::string::npos) << line;
  }
  // The argument's value stays the ID, for whoever reads the entries.
  program([&] { FRMGETCONTROLINDEX(window, Ok_BTN); });
  const scribant::TraceEntry& e = env->trace().entries().back();
  EXPECT_EQ(e.arg("controlId"), "0x7001");
  EXPECT_EQ(e.symbol("controlId"), "Ok_BTN");
  EXPECT_EQ(e.symbol("window"), "");
}

TEST_F(TraceNames, EventsNameTheObjectOfTheActiveFormOrTheFormTheyConcern) {
  ASSERT_NE(open(SYMBOLS_RSC), 0);
  show(Objects_FRM);
  struct Case {
    EVENTTYPE event;
    std::string shown;
  } cases[] = {
      {scribant_test::event(ctlSelectEvent, Ok_BTN), "ctlSelectEvent data1=0x7001 Ok_BTN data2"},
      {scribant_test::event(fldChangedEvent, Name_FLD),
       "fldChangedEvent data1=0x7002 Name_FLD data2"},
      {scribant_test::event(lstSelectEvent, Colours_LST),
       "lstSelectEvent data1=0x7003 Colours_LST data2"},
      {scribant_test::event(frmCloseEvent, Other_FRM),
       "frmCloseEvent data1=0x7100 Other_FRM data2"},
      // Another form's control, and an ID of no form: the ID alone.
      {scribant_test::event(ctlSelectEvent, 0x7005 + 1), "ctlSelectEvent data1=0x7006 data2"},
      {scribant_test::event(frmOpenEvent, 0x1234), "frmOpenEvent data1=0x1234 data2"},
      // A key event names nothing.
      {scribant_test::event(keyDownEvent), "keyDownEvent ch=0x0000"},
  };
  for (const Case& c : cases) {
    const std::string line = lineOf([&] {
      machine::Local<EVENTTYPE> e(c.event);
      machine::Local<WORD> error(0);
      EVTADDEVENTTOQUEUE(e.far(), error.far());
    });
    EXPECT_NE(line.find(c.shown), std::string::npos) << line;
  }
}

TEST_F(TraceNames, AResourceFileWithoutSymbolsLeavesTheIdsAlone) {
  const WORD id = open(SYMBOLS_RSC);
  ASSERT_NE(id, 0);
  auto bare = std::make_unique<scribant::rsc::ResourceFile>(*env->resourceFiles().front());
  for (scribant::rsc::Form& f : bare->forms) {
    f.symbol.clear();
    for (auto& c : f.controls) {
      c.symbol.clear();
    }
  }
  ASSERT_TRUE(env->closeResourceFile(id));
  env->openResourceFile(std::move(bare), "bare");
  const WORD window = show(Objects_FRM);
  EXPECT_NE(lineOf([] { FRMGETWINDOWHANDLE(Objects_FRM); }).find("(formId=0x7000) -> "),
            std::string::npos);
  EXPECT_NE(lineOf([&] { FRMGETCONTROLINDEX(window, Ok_BTN); }).find("controlId=0x7001) -> "),
            std::string::npos);
  EXPECT_EQ(env->trace().entries().back().symbols.size(), 0U);
}

}  // namespace

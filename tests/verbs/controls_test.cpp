// Controls by form ID and control ID: lookups, values, enabling, drawing in the control's font
// and erasing the control's frame.
#include <string>
#include <vector>

#include "machine/memory_map.h"
#include "verbs_fixture.h"

namespace {

using verbs_test::hex4;
using verbs_test::onProgramStack;
using verbs_test::shown;
using verbs_test::VerbsTest;
using Names = std::vector<std::string>;

// Runs the control verbs inside program() and checks them from two sides: the service calls left
// in the environment's trace, and what changed in the control's record or on the display. A verb
// goes from form ID to window handle, then mostly from control ID to index, and from there to the
// record or the service that acts. The table kPanel gives the index and font each step should come
// to. The trace keeps growing, so a test clears it before the calls whose exact list it compares.
constexpr OBJECTID kNoSuchControl = 0x3999;

// The controls of Panel_FRM in the order of the resource file, which is their index order.
struct PanelControl {
  OBJECTID id;
  // Counted from 1, so that 0 is free to mean that there is no such control.
  WORD index;
  // The font word alone, which FNTSETFONT takes in the high half of its argument.
  WORD font;
};
// No two controls share a font, so drawing with a neighbour's font, as an index off by one would
// do, shows in the trace.
constexpr PanelControl kPanel[] = {
    {Ok_BTN, 1, 2},   {Red_PB, 2, 1},    {Green_PB, 3, 9},   {Blue_PB, 4, 0},   {Left_PB, 5, 4},
    {Right_PB, 6, 5}, {Sound_CHK, 7, 6}, {Shadow_BTN, 8, 7}, {Round_BTN, 9, 8},
};

// Gives a font value the form it has in the trace, always eight digits: 0x00020007 for a font word
// of 2 and a low word of 7.
std::string hex8(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// Adds the panel form to the common fixture. A test that needs the form only in memory calls load
// itself; one that draws or looks at the window calls showPanel.
class Controls : public VerbsTest {
 protected:
  // The panel, loaded and shown as the active form (its window is the drawing window).
  WORD showPanel() {
    panel = show(Panel_FRM);
    return panel;
  }
  // A control's value as its record holds it now.
  SWORD valueOf(WORD index) const { return controlRecord(Panel_FRM, index)->value; }

  // The window handle from the last showPanel, 0 before it; load does not set it.
  WORD panel = 0;
};

// Goes through the whole table, comparing the pointer as a far address with the record at the
// expected index, then asks for the index alone. Each lookup's arguments show that one step's
// answer was handed to the next.
TEST_F(Controls, GetControlPtrAndIndexFindEveryControlById) {
  showPanel();
  for (const PanelControl& c : kPanel) {
    SCOPED_TRACE(hex4(c.id));
    env->trace().clear();
    program([&] {
      EXPECT_EQ(machine::FarAddr(GetControlPtr(Panel_FRM, c.id)),
                machine::FarAddr(controlRecord(Panel_FRM, c.index)));
    });
    EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMGETCONTROLINDEX", "FRMGETCONTROLPTR"}));
    EXPECT_EQ(only("FRMGETCONTROLINDEX").arg("controlId"), hex4(c.id));
    EXPECT_EQ(only("FRMGETCONTROLPTR").arg("controlIndex"), hex4(c.index));
    EXPECT_EQ(only("FRMGETCONTROLPTR").arg("window"), hex4(panel));
    program([&] { EXPECT_EQ(GetControlIndex(Panel_FRM, c.id), c.index); });
  }
}

// ptrCalls shows where a lookup stops: at the handle when the form is not loaded, at the index
// when the form is there but the control is not.
TEST_F(Controls, LookupsOfWhatIsNotThereAnswerNullOrZero) {
  struct Case {
    const char* what;
    bool loaded;
    OBJECTID control;
    Names ptrCalls;  // what GetControlPtr asks the environment
  } cases[] = {
      {"a form not loaded", false, Ok_BTN, {"FRMGETWINDOWHANDLE"}},
      {"a control not on the form",
       true,
       kNoSuchControl,
       {"FRMGETWINDOWHANDLE", "FRMGETCONTROLINDEX"}},
      {"control ID 0", true, 0, {"FRMGETWINDOWHANDLE", "FRMGETCONTROLINDEX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts over for each case, so that a form loaded for one case cannot answer for another.
    restart();
    if (c.loaded) {
      load(Panel_FRM);
    }
    program([&] { EXPECT_TRUE(GetControlPtr(Panel_FRM, c.control).isNull()); });
    EXPECT_EQ(calls(), c.ptrCalls);
    env->trace().clear();
    program([&] {
      EXPECT_EQ(GetControlIndex(Panel_FRM, c.control), 0);
      EXPECT_EQ(GetControlValue(Panel_FRM, c.control), 0);
      // Depends on the form and not on c.control: with the panel loaded, group 1 still answers
      // Green_PB, so the zeros above come from the missing control.
      EXPECT_EQ(GetActiveControl(Panel_FRM, 1), c.loaded ? Green_PB : 0);
      EnableControl(Panel_FRM, c.control, FALSE);
      DrawControl(Panel_FRM, c.control);
      EraseControl(Panel_FRM, c.control);
    });
    // These are the services that would fetch, enable, draw or erase a control. A verb that finds
    // no control must give up before reaching them.
    for (const char* service : {"FRMGETCONTROLPTR", "CTLENABLECONTROL", "FNTSETFONT",
                                "CTLDRAWCONTROL", "RCTGETFRAMESRECTANGLE", "WINERASERECTANGLE"}) {
      EXPECT_EQ(env->trace().count(service), 0U) << service;
    }
    if (!c.loaded) {
      for (const std::string& name : calls()) {
        EXPECT_EQ(name, "FRMGETWINDOWHANDLE") << "nothing but the handle lookup";
      }
    }
  }
}

TEST_F(Controls, GetControlIdReadsTheRecordOfTheIndex) {
  const WORD window = load(Panel_FRM);
  for (const PanelControl& c : kPanel) {
    SCOPED_TRACE(c.index);
    env->trace().clear();
    program([&] { EXPECT_EQ(GetControlId(Panel_FRM, c.index), c.id); });
    EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMGETCONTROLPTR"}))
        << "the ID comes from the record, not from FRMGETCONTROLID";
    EXPECT_EQ(only("FRMGETCONTROLPTR").arg("window"), hex4(window));
  }
  // The panel's indexes run from 1 to 9, so 0 and 10 lie just outside at either end.
  program([] {
    EXPECT_EQ(GetControlId(Panel_FRM, 0), 0);
    EXPECT_EQ(GetControlId(Panel_FRM, 10), 0);
    EXPECT_EQ(GetControlId(One_FRM, 1), 0) << "a form not loaded";
  });
  // Changes the ID in the record alone. An answer taken from anywhere else would still be Red_PB.
  controlRecord(Panel_FRM, 2)->ctrlId = 0x3ABC;
  program([] { EXPECT_EQ(GetControlId(Panel_FRM, 2), 0x3ABC); });
}

TEST_F(Controls, GetControlValueReadsTheRecordsValue) {
  load(Panel_FRM);
  // Written straight into the records: a negative value and the largest SWORD show that sign and
  // width survive. The other expected values are those the form is loaded with.
  controlRecord(Panel_FRM, 4)->value = -5;
  controlRecord(Panel_FRM, 1)->value = 0x7FFF;
  struct Case {
    OBJECTID control;
    SWORD value;
  } cases[] = {{Green_PB, 1}, {Red_PB, 0}, {Sound_CHK, 1}, {Blue_PB, -5}, {Ok_BTN, 0x7FFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(hex4(c.control));
    program([&] { EXPECT_EQ(GetControlValue(Panel_FRM, c.control), c.value); });
  }
}

// Checks the value twice, as the service was given it and as the record holds it afterwards.
// Sound_CHK is set to -3 and later to 0, so clearing a value is covered as well as setting one.
TEST_F(Controls, SetControlValueHandsTheIndexAndValueToTheEnvironment) {
  const WORD window = showPanel();
  struct Case {
    OBJECTID control;
    SWORD value;
    WORD index;
  } cases[] = {{Blue_PB, 1, 4}, {Sound_CHK, -3, 7}, {Ok_BTN, 0x7FFF, 1}, {Sound_CHK, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(hex4(c.control));
    env->trace().clear();
    program([&] { SetControlValue(Panel_FRM, c.control, c.value); });
    EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMGETCONTROLINDEX", "FRMSETCONTROLVALUE"}));
    const scribant::TraceEntry set = only("FRMSETCONTROLVALUE");
    EXPECT_EQ(set.arg("window"), hex4(window));
    EXPECT_EQ(set.arg("controlIndex"), hex4(c.index));
    EXPECT_EQ(set.arg("value"), std::to_string(c.value));
    EXPECT_EQ(valueOf(c.index), c.value);
  }
  // Green, index 3, is the chosen button of group 1 when the form is loaded; the first case set
  // Blue in its place.
  EXPECT_EQ(valueOf(3), 0) << "choosing Blue unchose Green";
}

// Unlike the verbs that need the record, SetControlValue does not stop at a missing control: it
// still calls the service, with index 0. The values saved beforehand show that no control changed.
TEST_F(Controls, SetControlValueOfAMissingControlPassesIndexZero) {
  showPanel();
  std::vector<SWORD> before;
  for (const PanelControl& c : kPanel) {
    before.push_back(valueOf(c.index));
  }
  program([] { SetControlValue(Panel_FRM, kNoSuchControl, 1); });
  EXPECT_EQ(only("FRMSETCONTROLVALUE").arg("controlIndex"), hex4(0));
  for (const PanelControl& c : kPanel) {
    // Indexes start at 1 and the saved values at 0, so the control of index 1 is compared with
    // before[0].
    EXPECT_EQ(valueOf(c.index), before[c.index - 1U]) << c.index;
  }

  env->trace().clear();
  // The control ID does not matter here, since the verb ends at the handle lookup.
  program([] { SetControlValue(One_FRM, 1, 1); });
  EXPECT_EQ(calls(), Names{"FRMGETWINDOWHANDLE"}) << "a form not loaded";
}

TEST_F(Controls, EnableControlPassesTheRecordAndTheFlag) {
  showPanel();
  const std::string record = shown(controlRecord(Panel_FRM, 2));
  // Off, on and off again, so that the flag is seen to change in both directions whatever state
  // the button starts in.
  for (const BOOLEAN enable : {FALSE, TRUE, FALSE}) {
    SCOPED_TRACE(unsigned{enable});
    env->trace().clear();
    program([&] { EnableControl(Panel_FRM, Red_PB, enable); });
    const scribant::TraceEntry e = only("CTLENABLECONTROL");
    EXPECT_EQ(e.arg("control"), record);
    EXPECT_EQ(e.arg("enable"), enable != 0 ? "TRUE" : "FALSE");
    EXPECT_EQ(controlRecord(Panel_FRM, 2)->enabled, enable);
  }
}

// The verb sets the control's font, draws, and puts back the value that its first FNTSETFONT
// returned. The order matters: a font set after the draw, or not restored, would be wrong for this
// control or the next drawing.
TEST_F(Controls, DrawControlUsesTheControlsFontAndRestoresTheCurrentOne) {
  showPanel();
  constexpr DWORD kCurrent = 0x00020007;  // a font word and a low word to keep
  for (const PanelControl& c : kPanel) {
    SCOPED_TRACE(hex4(c.id));
    // Set before the trace is cleared, so that the two FNTSETFONT entries counted below are both
    // DrawControl's own.
    program([&] { FNTSETFONT(kCurrent); });
    env->trace().clear();
    program([&] { DrawControl(Panel_FRM, c.id); });
    EXPECT_EQ(env->font(), kCurrent);
    const auto fonts = env->trace().of("FNTSETFONT");
    ASSERT_EQ(fonts.size(), 2U);
    // Green_PB's font 9 becomes 0x00090000. Ok_BTN's font is 2, like the current one, yet
    // 0x00020000 still differs from 0x00020007 by the low word.
    EXPECT_EQ(fonts[0]->arg("font"), hex8(DWORD{c.font} << 16)) << "the font of entry index-1";
    EXPECT_EQ(fonts[0]->result, hex8(kCurrent));
    EXPECT_EQ(fonts[1]->arg("font"), hex8(kCurrent)) << "restored exactly";
    const scribant::TraceEntry drawn = only("CTLDRAWCONTROL");
    EXPECT_EQ(drawn.arg("control"), shown(controlRecord(Panel_FRM, c.index)));
    EXPECT_EQ(drawn.arg("drawOption"), "FALSE");
    const Names names = calls();
    // Must stop the test when it fails: the next check steps back three entries from the end of
    // the list.
    ASSERT_GE(names.size(), 3U);
    EXPECT_EQ(Names(names.end() - 3, names.end()),
              (Names{"FNTSETFONT", "CTLDRAWCONTROL", "FNTSETFONT"}));
    EXPECT_EQ(only("FRMGETFORMPTR").arg("window"), hex4(panel));
  }
}

TEST_F(Controls, DrawControlDrawsTheControl) {
  showPanel();
  // The OK button's box on the display: the panel's window is at 40,60.
  const int x = 40 + 20, y = 60 + 40, width = 100, height = 30;
  // Takes a new picture at each call, so it sees the display as the last verb left it. The box
  // covers 60 to 159 across and 100 to 129 down.
  auto anyInk = [&] {
    const device::DisplayImage image = env->displayImage();
    for (int py = y; py < y + height; ++py) {
      for (int px = x; px < x + width; ++px) {
        if (image.ink(px, py)) {
          return true;
        }
      }
    }
    return false;
  };
  // Showing the form has already drawn the button. It is erased first, so that ink found later can
  // only come from DrawControl.
  program([] { EraseControl(Panel_FRM, Ok_BTN); });
  ASSERT_FALSE(anyInk());
  program([] { DrawControl(Panel_FRM, Ok_BTN); });
  EXPECT_TRUE(anyInk());
}

// Ink everywhere on the display, so that an erase shows exactly where it reached.
void inkEverywhere(machine::Machine& m) {
  using namespace machine::memory_map;
  // Fills the display's memory directly, without a service, one stride of bytes for each row.
  auto bits = m.memory().bytes(machine::linearOf(kDisplay, 0),
                               std::size_t{kDisplayStride} * kDisplayHeight);
  std::fill(bits.begin(), bits.end(), std::uint8_t{0xFF});
}

struct Pixel {
  int x, y;
  // After an erase, false marks a pixel the erase must reach and true one it must leave.
  bool ink;
};

TEST_F(Controls, EraseControlErasesTheFramesRectangleWithTheControlsDiameter) {
  struct Case {
    const char* what;
    OBJECTID control;
    WORD index;
    WORD frameType;
    WORD frameDiam;
    // Pairs on both sides of each edge. For the popup frame the control's last column is 340 + 120
    // - 1 = 459; one pixel of frame and two of shadow make 462, so 462 is erased and 463 keeps its
    // ink.
    std::vector<Pixel> pixels;  // on the display, after the erase
  } cases[] = {
      // Control rect 300,200 120x40 in the panel's window at 40,60: 340,260 on the display. A
      // popup frame is one pixel around it and a shadow two pixels wide to the right and below:
      // 339,259 to 462,302.
      {"a popup frame, square corners",
       Shadow_BTN,
       8,
       4,
       0,
       {{339, 259, false},
        {462, 259, false},
        {339, 302, false},
        {462, 302, false},
        {400, 280, false},
        {338, 280, true},
        {463, 280, true},
        {400, 258, true},
        {400, 303, true},
        {338, 258, true},
        {463, 303, true}}},
      // Control rect 300,280 120x40: 340,340 on the display; a rounded frame is one pixel
      // around it, 339,339 to 460,380, and the corners of diameter 12 are left.
      {"a rounded frame of diameter 12",
       Round_BTN,
       9,
       3,
       12,
       {{400, 339, false},
        {400, 380, false},
        {339, 360, false},
        {460, 360, false},
        {339, 339, true},
        {460, 380, true},
        {338, 360, true},
        {461, 360, true},
        {400, 338, true},
        {400, 381, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    showPanel();
    // Comes after showPanel, whose drawing would otherwise leave blank pixels that look erased.
    inkEverywhere(m);
    program([&] { EraseControl(Panel_FRM, c.control); });
    const device::DisplayImage image = env->displayImage();
    for (const Pixel& p : c.pixels) {
      EXPECT_EQ(image.ink(p.x, p.y), p.ink) << "at " << p.x << "," << p.y;
    }
    const scribant::TraceEntry frame = only("RCTGETFRAMESRECTANGLE");
    EXPECT_EQ(frame.arg("frameType"), hex4(c.frameType));
    EXPECT_EQ(frame.arg("rect"), shown(controlRecord(Panel_FRM, c.index)))
        << "the control's own rectangle, in its record";
    // The frame's rectangle is worked out into the program's own stack and the erase is given that
    // same address, so the rectangle in the control's record is not the one widened.
    EXPECT_TRUE(onProgramStack(frame.arg("framesRect"))) << frame.line();
    const scribant::TraceEntry erased = only("WINERASERECTANGLE");
    EXPECT_EQ(erased.arg("rect"), frame.arg("framesRect"));
    EXPECT_EQ(erased.arg("frameDiam"), hex4(c.frameDiam));
  }
}

// Follows group to chosen index to ID: group 1 gives index 3, and index 3 gives Green_PB.
TEST_F(Controls, GetActiveControlIsTheChosenControlOfAGroup) {
  const WORD window = showPanel();
  program([] { EXPECT_EQ(GetActiveControl(Panel_FRM, 1), Green_PB); });
  EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMGETGROUPCHOICE", "FRMGETCONTROLID"}));
  EXPECT_EQ(only("FRMGETGROUPCHOICE").arg("group"), hex4(1));
  EXPECT_EQ(only("FRMGETCONTROLID").arg("controlIndex"), hex4(3));
  EXPECT_EQ(only("FRMGETCONTROLID").arg("window"), hex4(window));

  // Group 2 has buttons but none chosen yet. An index of 0 ends the verb, with 0 as its answer.
  for (const WORD group : {WORD{2}, WORD{0}, WORD{7}}) {
    SCOPED_TRACE(group);
    env->trace().clear();
    program([&] { EXPECT_EQ(GetActiveControl(Panel_FRM, group), 0); });
    EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMGETGROUPCHOICE"}))
        << "no choice: no FRMGETCONTROLID";
  }

  // Choosing Right_PB gives group 2 its first choice, while Red_PB takes the place of Green_PB in
  // group 1, so the answer follows the current state of each group.
  program([] {
    SetControlValue(Panel_FRM, Right_PB, 1);
    EXPECT_EQ(GetActiveControl(Panel_FRM, 2), Right_PB);
    SetControlValue(Panel_FRM, Red_PB, 1);
    EXPECT_EQ(GetActiveControl(Panel_FRM, 1), Red_PB);
  });
}

}  // namespace

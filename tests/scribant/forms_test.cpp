// The form manager: the records FRMINITFORM builds in the environment's memory, byte for byte;
// the lookups, which answer from those records; showing, activating, setting values and
// disposing of forms.
#include "fixture.h"
#include "pixels.h"
#include "scribant/errors.h"
#include "scribant/forms/view.h"
#include "scribant/gfx/geometry.h"
#include "tests/scribant_test_forms.h"

namespace scribant_test {
namespace {

namespace errors = scribant::errors;
using machine::FarAddr;

// What the source of a control says (tests/scribant/forms.rsrc).
struct SourceControl {
  // The object ID a program asks for. It is not the control's index, which is the control's place
  // in the form counted from 1.
  OBJECTID id;
  // As the table uses it: 0 for plain buttons, 1 for push buttons, 2 for the check box and 3 for
  // the repeat button More.
  WORD kind;
  // Measured from the form's corner, not the display's. The form stands at 40,60, so OK, at 20,40
  // here, is drawn at 60,100.
  SWORD x, y, width, height;
  // frameDiam is the diameter of the frame's corners; 0 leaves them square.
  WORD frameType, frameDiam;
  // Signed: More has a minimum of -5, so the tests cast the raw words to SWORD before they compare
  // them.
  SWORD minValue, maxValue, value;
  BYTE enabled, visible, textJust;
  // Group 0 means no group. Push buttons with the same other number exclude each other.
  WORD group, font;
  const char* label;
};

// In index order: entry i - 1 describes control i. The tests name controls by these indexes, so a
// new row belongs at the end. They also count on the mix: Green is the only button chosen, Off the
// only control disabled and Ghost the only one hidden.
constexpr SourceControl kPanel[] = {
    {PanelOk_BTN, 0, 20, 40, 100, 30, 3, 10, 0, 0, 0, 1, 1, 0, 0, 1, "OK"},
    {Red_PB, 1, 20, 90, 80, 24, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, "Red"},
    {Green_PB, 1, 110, 90, 80, 24, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, "Green"},
    {Blue_PB, 1, 200, 90, 80, 24, 1, 0, 0, 0, 0, 1, 1, 2, 1, 0, "Blue"},
    {Alone_PB, 1, 300, 90, 80, 24, 1, 0, 0, 0, 0, 1, 1, 0, 2, 0, "Alone"},
    {Sound_CHK, 2, 20, 140, 120, 20, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, "Sound"},
    {PanelOff_BTN, 0, 20, 190, 100, 30, 3, 10, 0, 0, 0, 0, 1, 0, 0, 0, "Off"},
    {Ghost_BTN, 0, 140, 190, 100, 30, 3, 10, 0, 0, 0, 1, 0, 0, 0, 0, "Ghost"},
    {More_BTN, 3, 300, 190, 120, 40, 4, 0, -5, 300, 7, 1, 1, 0, 0, 0, "More"},
};
// Nine at present. Taken from the table, so that the record sizes and the out-of-range indexes in
// the tests follow when a row is added.
constexpr WORD kPanelControls = static_cast<WORD>(std::size(kPanel));

// The helpers word, byte and pointer read the machine's memory at plain byte offsets instead of
// through the C structures, so a structure declared with a wrong layout cannot hide a record built
// wrongly.
class Forms : public EnvironmentTest {
 protected:
  // The base comes first: it boots the machine and initialises the program with the environment,
  // and opening a resource file needs both.
  void SetUp() override {
    EnvironmentTest::SetUp();
    ASSERT_NE(open(TEST_FORMS_RSC), 0);
  }

  std::uint16_t word(FarAddr at, int offset) const {
    return m.memory().read16(at.byteOffset(offset).linear());
  }
  std::uint8_t byte(FarAddr at, int offset) const {
    return m.memory().read8(at.byteOffset(offset).linear());
  }
  // A far pointer is stored with its offset word first and its segment word after it, while
  // FarAddr takes the segment first.
  FarAddr pointer(FarAddr at, int offset) const {
    return FarAddr(word(at, offset + 2), word(at, offset));
  }

  // Null for a window that belongs to no form, so a test that goes on to read the record should
  // check it first.
  FarPtr<FORMTYPE> formPtr(WORD window) {
    FarPtr<FORMTYPE> f;
    program([&] { f = FRMGETFORMPTR(window); });
    return f;
  }

  // The service takes the window by reference. The caller's word is copied into the machine's
  // memory for the call and copied back afterwards, so *window shows what the service did to it: 0
  // after success, unchanged after a refusal.
  WORD dispose(WORD* window) {
    WORD code = 0xFFFF;
    program([&] {
      machine::Local<WORD> ref(*window);
      // Starts at a value that is not success, so a service that forgot to write its error word
      // would not pass for one that worked.
      machine::Local<WORD> error(0xFFFF);
      FRMDISPOSEFORM(ref.far(), error.far());
      *window = ref;
      code = error;
    });
    return code;
  }

  WORD windowFlags(WORD window) {
    FarPtr<WINDOWTYPE> w;
    program([&] { w = WINGETWINDOWSPOINTER(window); });
    EXPECT_FALSE(w.isNull());
    // An unknown window has failed the expectation above already. The 0 only keeps the helper from
    // reading through a null pointer.
    return w.isNull() ? 0 : word(w, kWindowFlagsOffset);
  }

  // The values of a form's controls, in index order.
  std::vector<SWORD> values(WORD window, WORD count) {
    // Indexes count from 1, so element 0 of the result is control 1.
    std::vector<SWORD> out;
    for (WORD i = 1; i <= count; ++i) {
      out.push_back(SWORD{controlPtr(window, i)->value});
    }
    return out;
  }
};

// The expected record starts as 80 zero bytes and only the fields with a value are filled in. Each
// byte not named below must therefore be 0, which also catches stray writes into unused fields.
TEST_F(Forms, TheFormRecordIsBuiltByteForByte) {
  const WORD window = load(Panel_FRM);
  ASSERT_NE(window, 0);
  const FarPtr<FORMTYPE> f = formPtr(window);
  ASSERT_FALSE(f.isNull());
  // Where the two blocks lie is the heap's choice, so the addresses are taken from the record
  // itself and only checked not to be null. What they point at is compared in the next two tests.
  const FarAddr controls = pointer(f, 24);
  const FarAddr strings = pointer(f, 40);
  EXPECT_FALSE(controls.isNull());
  EXPECT_FALSE(strings.isNull());

  std::vector<std::uint8_t> expected(80, 0);
  // Writes a far pointer as pointer() reads it: offset, then segment, each with its low byte
  // first.
  const auto put = [&](std::size_t at, FarAddr p) {
    expected[at] = static_cast<std::uint8_t>(p.offset());
    expected[at + 1] = static_cast<std::uint8_t>(p.offset() >> 8);
    expected[at + 2] = static_cast<std::uint8_t>(p.segment());
    expected[at + 3] = static_cast<std::uint8_t>(p.segment() >> 8);
  };
  const auto put16 = [&](std::size_t at, unsigned v) {
    expected[at] = static_cast<std::uint8_t>(v);
    expected[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  put16(0, 40);  // displayRect
  put16(2, 60);
  put16(4, 560);
  put16(6, 400);
  put16(12, kPanelControls);  // numControls; no fields, graphics, lists or canvases
  put(24, controls);
  put(40, strings);
  expected[51] = 1;      // insertPt: enabled, not placed
  put16(60, 2);          // frameType: bold
  put16(62, 2);          // staticTextFont: large
  put16(64, 1);          // fieldFont: bold
  put16(66, window);     // windowIdOfForm
  put16(72, Panel_FRM);  // formRscId
  const auto actual = m.memory().bytes(f.linear(), 80);
  EXPECT_EQ(std::vector<std::uint8_t>(actual.begin(), actual.end()), expected);

  // A modal form with a plain frame, and a form without controls.
  const FarPtr<FORMTYPE> right = formPtr(load(Right_FRM));
  EXPECT_EQ(byte(right, 49), 1);  // modalForm
  EXPECT_EQ(word(right, 60), 1);  // frameType: rectangle
  // A form may have no controls at all; its count is then 0.
  const FarPtr<FORMTYPE> third = formPtr(load(Third_FRM));
  EXPECT_EQ(word(third, 12), 0);
}

// An entry is 51 bytes long: ten bytes of the form manager's own (string index, group and six
// zeros), then the ctlStruct that programs see. The offsets below count from the start of the
// entry, not of the ctlStruct.
TEST_F(Forms, EachControlEntryHoldsWhatItsSourceSays) {
  const WORD window = load(Panel_FRM);
  const FarAddr controls = pointer(formPtr(window), 24);
  const FarAddr strs = pointer(formPtr(window), 40);
  // The string table is a 16-byte header, one offset word per string, then the characters. With
  // the title and nine labels there are ten strings, so the characters begin at 16 + 2 * 10 = 36.
  const FarAddr characters = strs.byteOffset(16 + 2 * (kPanelControls + 1));
  for (WORD i = 1; i <= kPanelControls; ++i) {
    const SourceControl& s = kPanel[i - 1];
    SCOPED_TRACE(s.label);
    // Entries lie back to back: control 3 starts 2 * 51 = 102 bytes into the block.
    const FarAddr entry = controls.byteOffset(51 * (i - 1));
    // The pointer a program gets leads past the ten bytes in front, to the ctlStruct inside the
    // entry.
    EXPECT_EQ(FarAddr(controlPtr(window, i)), entry.byteOffset(10));
    // String 0 is the title, so a control's string number equals its index.
    EXPECT_EQ(word(entry, 0), i);  // textStrIndex
    EXPECT_EQ(word(entry, 2), s.group);
    for (int at = 4; at < 10; ++at) {
      EXPECT_EQ(byte(entry, at), 0) << "byte " << at;
    }
    EXPECT_EQ(static_cast<SWORD>(word(entry, 10)), s.x);
    EXPECT_EQ(static_cast<SWORD>(word(entry, 12)), s.y);
    EXPECT_EQ(static_cast<SWORD>(word(entry, 14)), s.width);
    EXPECT_EQ(static_cast<SWORD>(word(entry, 16)), s.height);
    EXPECT_EQ(word(entry, 18), s.id);
    EXPECT_EQ(word(entry, 20), s.kind);
    EXPECT_EQ(word(entry, 22), s.frameType);
    EXPECT_EQ(word(entry, 24), s.frameDiam);
    EXPECT_EQ(static_cast<SWORD>(word(entry, 26)), s.minValue);
    EXPECT_EQ(static_cast<SWORD>(word(entry, 28)), s.maxValue);
    EXPECT_EQ(static_cast<SWORD>(word(entry, 30)), s.value);
    EXPECT_EQ(byte(entry, 32), s.enabled);
    EXPECT_EQ(byte(entry, 33), s.visible);
    EXPECT_EQ(byte(entry, 34), s.textJust);
    // The label's characters in the form's string table, NUL-ended.
    const WORD offset = word(strs, 16 + 2 * i);
    EXPECT_EQ(pointer(entry, 35), characters.byteOffset(offset));
    // The length leaves out the closing NUL.
    EXPECT_EQ(word(entry, 39), std::string(s.label).size());
    EXPECT_EQ(m.memory().readCString(pointer(entry, 35)), s.label);
    EXPECT_EQ(pointer(entry, 41), FarAddr());                         // customFunction
    EXPECT_EQ(m.memory().read32(entry.byteOffset(45).linear()), 0U);  // userData
    EXPECT_EQ(word(entry, 49), s.font);
  }
}

// Each string's offset is worked out from the one before: "Panel" and its NUL take bytes 0 to 5,
// so "OK" starts at 6 and "Red" at 9. A gap or an overlap shows as a wrong offset.
TEST_F(Forms, TheStringTableHoldsTheTitleThenEachControlsLabel) {
  const FarAddr strs = pointer(formPtr(load(Panel_FRM)), 40);
  std::vector<std::string> expected{"Panel"};
  for (const SourceControl& s : kPanel) {
    expected.emplace_back(s.label);
  }
  const WORD count = word(strs, 2);
  // Must stop the test: the loop below indexes expected by the table's own count.
  ASSERT_EQ(count, expected.size());
  const FarAddr characters = strs.byteOffset(16 + 2 * count);
  WORD next = 0;
  for (WORD i = 0; i < count; ++i) {
    const WORD offset = word(strs, 16 + 2 * i);
    EXPECT_EQ(offset, next) << "string " << i;  // packed, one after the other
    EXPECT_EQ(m.memory().readCString(characters.byteOffset(offset)), expected[i]);
    next = static_cast<WORD>(offset + expected[i].size() + 1);
  }
  // A form without a title has an empty string 0.
  const FarAddr right = pointer(formPtr(load(Right_FRM)), 40);
  // Right_FRM has an empty title and one label, two strings in all, so its characters start at 16
  // + 2 * 2 and the first of them is the title's NUL.
  EXPECT_EQ(word(right, 2), 2);
  EXPECT_EQ(byte(right, 16 + 2 * 2), 0);
}

// Covers each lookup with a good argument and with the ways of being wrong: an ID no control has,
// an index outside 1 to the count, a window without a form (the display's) and a number that is no
// window (0x7777). A failed lookup answers 0 or a null pointer.
TEST_F(Forms, LookupsAnswerFromTheRecords) {
  const WORD window = load(Panel_FRM);
  const WORD display = env->displayWindow();
  program([&] {
    for (WORD i = 1; i <= kPanelControls; ++i) {
      EXPECT_EQ(FRMGETCONTROLINDEX(window, kPanel[i - 1].id), i);
      EXPECT_EQ(FRMGETCONTROLID(window, i), kPanel[i - 1].id);
    }
    EXPECT_EQ(FRMGETCONTROLINDEX(window, 0x4FFF), 0);
    EXPECT_EQ(FRMGETCONTROLINDEX(display, PanelOk_BTN), 0);
    EXPECT_EQ(FRMGETCONTROLINDEX(0x7777, PanelOk_BTN), 0);
    // Just below the first index, just above the last, and the largest word, which a signed
    // comparison would take for -1.
    for (const WORD bad : {WORD{0}, WORD(kPanelControls + 1), WORD{0xFFFF}}) {
      EXPECT_TRUE(FRMGETCONTROLPTR(window, bad).isNull()) << bad;
      EXPECT_EQ(FRMGETCONTROLID(window, bad), 0) << bad;
    }
    EXPECT_TRUE(FRMGETCONTROLPTR(0x7777, 1).isNull());
    EXPECT_EQ(FRMGETFORMID(window), Panel_FRM);
    EXPECT_EQ(FRMGETFORMID(display), 0);
    EXPECT_EQ(FRMGETFORMID(0x7777), 0);
    EXPECT_EQ(FRMGETWINDOWHANDLE(Panel_FRM), window);
    EXPECT_EQ(FRMGETWINDOWHANDLE(Main_FRM), 0);  // in the file, not loaded
    EXPECT_EQ(FRMGETWINDOWHANDLE(0x7777), 0);
    EXPECT_TRUE(FRMGETFORMPTR(display).isNull());
    EXPECT_TRUE(FRMGETFORMPTR(0x7777).isNull());
    // The form has no fields, so none is current and none has an ID.
    EXPECT_EQ(FRMGETCURRENTFIELD(window), 0);
    EXPECT_EQ(FRMGETFIELDID(window, 1), 0);
    // The answer is the chosen button's index, not its ID.
    EXPECT_EQ(FRMGETGROUPCHOICE(window, 1), 3);  // Green
    EXPECT_EQ(FRMGETGROUPCHOICE(window, 2), 0);  // Alone is not chosen
    EXPECT_EQ(FRMGETGROUPCHOICE(window, 0), 0);  // no group
    EXPECT_EQ(FRMGETGROUPCHOICE(window, 9), 0);
  });
  // The program patches the records; the lookups follow.
  controlPtr(window, 2)->ctrlId = 0x7001;
  // A write to the record does not unchoose the rest of the group as FRMSETCONTROLVALUE does, so
  // Green has to be cleared by hand to leave Red the only choice.
  controlPtr(window, 2)->value = 1;
  controlPtr(window, 3)->value = 0;
  program([&] {
    EXPECT_EQ(FRMGETCONTROLID(window, 2), 0x7001);
    EXPECT_EQ(FRMGETCONTROLINDEX(window, 0x7001), 2);
    // The old ID must be gone; a table of IDs kept since loading would still find it.
    EXPECT_EQ(FRMGETCONTROLINDEX(window, Red_PB), 0);
    EXPECT_EQ(FRMGETGROUPCHOICE(window, 1), 2);
  });
}

TEST_F(Forms, TheWindowFlagAndFormVisibleFollowDrawingAndErasing) {
  // Loaded but not shown: the checks before FRMDRAWFORM need a form that has never been drawn.
  const WORD window = load(Panel_FRM);
  const FarPtr<FORMTYPE> f = formPtr(window);
  EXPECT_EQ(windowFlags(window) & kWindowEnabled, 0);
  EXPECT_EQ(f->formVisible, 0);
  program([&] { FRMDRAWFORM(window, TRUE, TRUE); });
  EXPECT_NE(windowFlags(window) & kWindowEnabled, 0);
  EXPECT_NE(f->formVisible, 0);
  program([&] { FRMERASEFORM(window); });
  EXPECT_EQ(windowFlags(window) & kWindowEnabled, 0);
  EXPECT_EQ(f->formVisible, 0);
}

TEST_F(Forms, TwoFormsAreLoadedAtOnceEachWithItsOwnWindowAndRecords) {
  const WORD left = show(Left_FRM);
  const WORD right = show(Right_FRM);
  ASSERT_NE(left, 0);
  ASSERT_NE(right, 0);
  EXPECT_NE(left, right);
  // The two forms must not share a record, or a change to one would show in the other.
  EXPECT_NE(FarAddr(formPtr(left)), FarAddr(formPtr(right)));
  program([&] {
    EXPECT_EQ(FRMGETWINDOWHANDLE(Left_FRM), left);
    EXPECT_EQ(FRMGETWINDOWHANDLE(Right_FRM), right);
    EXPECT_EQ(FRMGETCONTROLINDEX(left, Left_BTN), 1);
    // A control is looked up in the given form only, even when another loaded form has that ID.
    EXPECT_EQ(FRMGETCONTROLINDEX(left, Right_BTN), 0);
    EXPECT_EQ(FRMGETCONTROLID(right, 1), Right_BTN);
    EXPECT_EQ(FRMGETFORMID(left), Left_FRM);
    EXPECT_EQ(FRMGETFORMID(right), Right_FRM);
  });
  // Showing the second form leaves the first one shown.
  EXPECT_NE(windowFlags(left) & kWindowEnabled, 0);
  EXPECT_NE(windowFlags(right) & kWindowEnabled, 0);
}

TEST_F(Forms, LoadingALoadedFormAnswersItsWindowAndAMissingFormIsNotFound) {
  const WORD window = load(Panel_FRM);
  // Counted after the first load, so any block taken by the second load or by the failed one makes
  // a difference.
  const std::size_t blocks = env->heap().blocksInUse();
  EXPECT_EQ(load(Panel_FRM), window);
  EXPECT_EQ(env->heap().blocksInUse(), blocks);  // nothing built twice
  program([&] {
    // Starts at 0 here because an error is expected: the service itself has to write the code.
    machine::Local<WORD> error(0);
    EXPECT_EQ(FRMINITFORM(0x7777, error.far()), 0);
    EXPECT_EQ(error, errors::kFormNotFound);
  });
  EXPECT_EQ(env->heap().blocksInUse(), blocks);
}

TEST_F(Forms, TheActiveFormIsTheActiveWindow) {
  // Loading alone does not activate the form, and activating it does not need it drawn.
  const WORD window = load(Panel_FRM);
  program([&] {
    EXPECT_EQ(WINGETACTIVEWINDOW(), WINGETDISPLAYWINDOW());
    EXPECT_EQ(FRMGETFORMID(WINGETACTIVEWINDOW()), 0);
    FRMSETACTIVEFORM(window);
    EXPECT_EQ(WINGETACTIVEWINDOW(), window);
    EXPECT_EQ(FRMGETFORMID(WINGETACTIVEWINDOW()), Panel_FRM);
    FRMSETACTIVEFORM(0x7777);  // not a window: nothing changes
    EXPECT_EQ(WINGETACTIVEWINDOW(), window);
    FRMSETACTIVEFORM(WINGETDISPLAYWINDOW());
    EXPECT_EQ(WINGETACTIVEWINDOW(), WINGETDISPLAYWINDOW());
    EXPECT_EQ(FRMGETFORMID(WINGETACTIVEWINDOW()), 0);
  });
}

// Index 0, an index one past the last and an unknown window are each ignored without an error.
// Both the records and the display are compared, since either could change without the other.
TEST_F(Forms, SettingAValueOfNoControlChangesNothing) {
  const WORD window = show(Panel_FRM);
  const FarAddr controls = pointer(formPtr(window), 24);
  const auto bytes = [&] {
    // All nine entries, 9 * 51 = 459 bytes, so a write to a wrong control is noticed too.
    const auto b = m.memory().bytes(controls.linear(), 51 * kPanelControls);
    return std::vector<std::uint8_t>(b.begin(), b.end());
  };
  const auto before = bytes();
  const auto shown = screen();
  program([&] {
    FRMSETCONTROLVALUE(window, 0, 1);
    FRMSETCONTROLVALUE(window, kPanelControls + 1, 1);
    FRMSETCONTROLVALUE(0x7777, 1, 1);
  });
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(screen(), shown);
}

TEST_F(Forms, AChosenPushButtonUnchoosesTheOthersOfItsGroup) {
  const WORD window = show(Panel_FRM);
  const auto before = screen();
  program([&] { FRMSETCONTROLVALUE(window, 4, 1); });  // Blue
  // The list runs from index 1. Green, the third, was 1 and is now 0, without being named in the
  // call.
  EXPECT_EQ(values(window, 6), (std::vector<SWORD>{0, 0, 0, 1, 0, 0}));
  program([&] { EXPECT_EQ(FRMGETGROUPCHOICE(window, 1), 4); });
  // The form on the display shows the new values, as drawing it afresh would.
  const auto after = screen();
  EXPECT_NE(after, before);
  // Setting a value draws only what changed. A full redraw must give the same picture, or the two
  // ways of drawing have drifted apart.
  program([&] { FRMDRAWFORM(window, TRUE, TRUE); });
  EXPECT_EQ(screen(), after);

  // Another group and a check box are left alone; unchoosing changes only that button.
  program([&] {
    FRMSETCONTROLVALUE(window, 5, 1);  // Alone, group 2
    FRMSETCONTROLVALUE(window, 6, 1);  // the check box
  });
  EXPECT_EQ(values(window, 6), (std::vector<SWORD>{0, 0, 0, 1, 1, 1}));
  // Unchoosing does not pass the choice to another button, so the group is left with none and its
  // choice reads 0.
  program([&] { FRMSETCONTROLVALUE(window, 4, 0); });
  EXPECT_EQ(values(window, 6), (std::vector<SWORD>{0, 0, 0, 0, 1, 1}));
  program([&] { EXPECT_EQ(FRMGETGROUPCHOICE(window, 1), 0); });
}

// Loaded but never drawn: the record takes the new values, while the display, which shows
// something else, must not be touched.
TEST_F(Forms, ValuesOfAFormThatIsNotDrawnChangeWithoutDrawing) {
  const WORD window = load(Panel_FRM);
  const auto before = screen();
  program([&] { FRMSETCONTROLVALUE(window, 2, 1); });  // Red
  EXPECT_EQ(values(window, 4), (std::vector<SWORD>{0, 1, 0, 0}));
  EXPECT_EQ(screen(), before);
}

TEST_F(Forms, EnablingAControlChangesItsRecordAndRedrawsItOnlyOnADrawnForm) {
  const WORD window = load(Panel_FRM);
  const FarPtr<ctlStruct> ok = controlPtr(window, 1);
  // The form is not on the display yet, so this picture must outlast the first change.
  const auto blank = screen();
  program([&] { CTLENABLECONTROL(ok, FALSE); });
  EXPECT_EQ(BYTE{ok->enabled}, 0);
  EXPECT_EQ(screen(), blank);
  program([&] {
    CTLENABLECONTROL(ok, TRUE);
    FRMDRAWFORM(window, TRUE, TRUE);
  });
  EXPECT_EQ(BYTE{ok->enabled}, 1);
  const auto enabled = screen();
  program([&] { CTLENABLECONTROL(ok, FALSE); });
  const auto disabled = screen();
  EXPECT_NE(disabled, enabled);  // it looks disabled
  program([&] { FRMDRAWFORM(window, TRUE, TRUE); });
  EXPECT_EQ(screen(), disabled);
  program([&] { CTLENABLECONTROL(ok, TRUE); });
  EXPECT_EQ(screen(), enabled);
  // A pointer that is not a control of a loaded form changes nothing.
  program([&] { CTLENABLECONTROL(ok.as<BYTE>().byteOffset(1).as<ctlStruct>(), FALSE); });
  EXPECT_EQ(BYTE{ok->enabled}, 1);
  // The pointer lies one byte past a real control, so only an exact match with a loaded control
  // can refuse it. The refusal shows in the trace entry of that call, the last one made.
  EXPECT_TRUE(env->trace().entries().back().hasNote("not a control"));
}

// Disabled, a control of any kind is greyed whole, as a disabled field's text is: its frame,
// its label, its check mark and a chosen push button's face keep their ink only where the grey
// pattern has a bit, and nothing outside its frame changes. Enabled again, it looks as before.
TEST_F(Forms, ADisabledControlIsGreyedWhole) {
  const WORD window = show(Panel_FRM);
  const FarPtr<ctlStruct> sound = controlPtr(window, 6);
  struct Case {
    const char* what;
    WORD index;
    SWORD checked;  // a check box's value, -1 for other controls
  } cases[] = {
      {"a rounded button", 1, -1},
      {"a push button", 2, -1},
      {"a chosen push button", 3, -1},
      {"a check box", 6, 0},
      {"a checked check box", 6, 1},
      {"a repeat button with a shadow", 9, -1},
      {"a button disabled by its source", 7, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.checked >= 0) {
      // This goes straight into the record and draws nothing. The CTLENABLECONTROL below has to
      // redraw the box although it is already enabled, or the picture taken as the enabled one
      // would show the old mark.
      sound->value = c.checked;
    }
    const FarPtr<ctlStruct> control = controlPtr(window, c.index);
    program([&] { CTLENABLECONTROL(control, TRUE); });
    const device::DisplayImage enabled = env->displayImage();
    program([&] { CTLENABLECONTROL(control, FALSE); });
    // Starts from the whole enabled display, so that a pixel changed outside the frame counts as a
    // difference as well.
    device::DisplayImage greyed = enabled;
    const scribant::Box box = scribant::controlBox(*env, *env->form(Panel_FRM), c.index);
    // The frame is greyed along with the inside, so the loops run over the frame's box, which
    // depends on the frame type.
    const scribant::Box frame = scribant::Screen::frameBox(control->frameType, box);
    int ink = 0;
    for (int y = frame.y; y < frame.y + frame.height; ++y) {
      for (int x = frame.x; x < frame.x + frame.width; ++x) {
        // The pattern is looked up by display coordinates, not from the control's own corner.
        const bool grey = scribant::gfx::kGrey.bit(x, y);
        greyed.setInk(x, y, enabled.ink(x, y) && grey);
        ink += greyed.ink(x, y) ? 1 : 0;
      }
    }
    // Expecting an empty picture would prove nothing, so enough ink must be left after greying.
    EXPECT_GT(ink, 40) << "it is still to be seen";
    EXPECT_EQ(differences(greyed, env->displayImage()), "");
    program([&] { CTLENABLECONTROL(control, TRUE); });
    EXPECT_EQ(differences(enabled, env->displayImage()), "");
  }
}

TEST_F(Forms, DrawingAHiddenControlDrawsNothing) {
  const WORD window = show(Panel_FRM);
  const auto before = screen();
  // Ghost, which its source marks as not visible.
  const FarPtr<ctlStruct> ghost = controlPtr(window, 8);
  program([&] { CTLDRAWCONTROL(ghost, TRUE); });
  EXPECT_EQ(screen(), before);
  ghost->visible = 1;  // the program shows it
  program([&] { CTLDRAWCONTROL(ghost, TRUE); });
  EXPECT_NE(screen(), before);
}

TEST_F(Forms, DisposingOfAFormFreesItAndItsWindow) {
  const std::size_t blocks = env->heap().blocksInUse();
  WORD window = show(Panel_FRM);
  // A successful disposal sets window to 0, so the old number is kept to show that it no longer
  // leads to a window or a form.
  const WORD old = window;
  EXPECT_GT(env->heap().blocksInUse(), blocks);
  EXPECT_EQ(dispose(&window), 0);
  EXPECT_EQ(window, 0);
  // Back to the count from before loading: the record, controls, strings and window are all given
  // back.
  EXPECT_EQ(env->heap().blocksInUse(), blocks);
  program([&] {
    EXPECT_EQ(FRMGETWINDOWHANDLE(Panel_FRM), 0);
    EXPECT_TRUE(FRMGETFORMPTR(old).isNull());
    EXPECT_TRUE(WINGETWINDOWSPOINTER(old).isNull());
    EXPECT_EQ(WINGETACTIVEWINDOW(), WINGETDISPLAYWINDOW());  // it was the active one
  });
  // It loads again afresh.
  const WORD again = load(Panel_FRM);
  ASSERT_NE(again, 0);
  // Green is chosen, as in the source.
  EXPECT_EQ(SWORD{controlPtr(again, 3)->value}, 1);
}

TEST_F(Forms, DisposingOfAFormThatIsNotActiveLeavesTheActiveOne) {
  // Loaded only, so Right_FRM, which is shown, is the active form when this one goes.
  WORD left = load(Left_FRM);
  const WORD right = show(Right_FRM);
  EXPECT_EQ(dispose(&left), 0);
  program([&] { EXPECT_EQ(WINGETACTIVEWINDOW(), right); });
}

TEST_F(Forms, DisposingOfNoFormIsRefused) {
  show(Panel_FRM);
  const std::size_t blocks = env->heap().blocksInUse();
  // No window at all, a window that has no form, and a number that is no window.
  for (WORD bad : {WORD{0}, env->displayWindow(), WORD{0x7777}}) {
    const WORD given = bad;
    EXPECT_NE(dispose(&bad), 0) << given;
    EXPECT_EQ(bad, given);  // the word is left as it was
  }
  program([&] {
    machine::Local<WORD> error(0);
    FRMDISPOSEFORM(nullptr, error.far());
    EXPECT_EQ(error, errors::kBadArgument);
  });
  EXPECT_EQ(env->heap().blocksInUse(), blocks);
}

// The base's SetUp builds the environment from options(), so this override is in force before
// anything is loaded.
class SmallMemory : public EnvironmentTest {
  scribant::Options options() override {
    scribant::Options o;
    // 16 paragraphs are 256 bytes. The panel's nine control entries alone take 459, so the form
    // cannot fit.
    o.residentParagraphs = 16;  // the handler and the display window, and little more
    return o;
  }
};

// Loading takes more than one block. Whatever was taken before memory ran out has to be given
// back, and neither the program nor the environment may find a half-built form.
TEST_F(SmallMemory, AFormThatDoesNotFitIsNotLoadedAndTakesNothing) {
  ASSERT_NE(open(TEST_FORMS_RSC), 0);
  const std::size_t blocks = env->heap().blocksInUse();
  program([&] {
    machine::Local<WORD> error(0);
    EXPECT_EQ(FRMINITFORM(Panel_FRM, error.far()), 0);
    EXPECT_EQ(error, errors::kNoMemory);
    EXPECT_EQ(FRMGETWINDOWHANDLE(Panel_FRM), 0);
  });
  EXPECT_EQ(env->heap().blocksInUse(), blocks);
  EXPECT_EQ(env->form(Panel_FRM), nullptr);
}

}  // namespace
}  // namespace scribant_test

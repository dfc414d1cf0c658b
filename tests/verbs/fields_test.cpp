// Fields by form ID and field ID: the lookup chain, the value verbs and apiError, property bits,
// enabling a field together with the insertion point, the current field, drawing and erasing.
#include <filesystem>
#include <string>
#include <vector>

#include "scribant/errors.h"
#include "scribant/forms/fields.h"
#include "tests/support/golden.h"
#include "tests/verbs_test_fields.h"
#include "verbs_fixture.h"

namespace {

using verbs_test::hex4;
using verbs_test::onProgramStack;
using verbs_test::shown;
using verbs_test::VerbsTest;
using Names = std::vector<std::string>;

namespace errors = scribant::errors;

// An ID that is not in kFields. With it the lookup ends after FRMGETFIELDINDEX, and FRMGETFIELDPTR
// is not called.
constexpr OBJECTID kNoSuchField = 0x6999;

// Fields_FRM's fields in index order (tests/verbs/fields.rsrc).
struct SourceField {
  OBJECTID id;
  // Indexes count from 1, since 0 in a form's currentField stands for no current field. The tests
  // below use these numbers directly, as in field(2) for Count_FLD.
  WORD index;
  const char* text;
};
constexpr SourceField kFields[] = {
    {Name_FLD, 1, "Ada"}, {Count_FLD, 2, "17"}, {Word_FLD, 3, "abc"}, {Notes_FLD, 4, ""}};

// The full chain for a field that is found: form ID to window handle, field ID to index, index to
// record. If a step finds nothing, the later calls are not made, and the tests then spell out the
// shorter list.
const Names kLookup{"FRMGETWINDOWHANDLE", "FRMGETFIELDINDEX", "FRMGETFIELDPTR"};
// The calls of InsPtInField on a loaded form. It compares indexes and needs no record, so
// FRMGETFIELDPTR is absent.
const Names kInsPtInField{"FRMGETWINDOWHANDLE", "FRMGETCURRENTFIELD", "FRMGETFIELDINDEX"};
// The calls of EnableInsPt when the form's window is the drawing window; for another window the
// list ends before INSPTENABLE.
const Names kEnableInsPt{"FRMGETWINDOWHANDLE", "FRMGETFORMPTR", "WINGETDRAWWINDOW", "INSPTENABLE"};

// Joins expected call lists in the order the calls are made. The first list is taken by value, so
// the shared constants stay as they are.
Names operator+(Names a, const Names& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Besides running verbs, the tests read and write the form and field records directly in the
// machine's memory. That sets up states such as a current field without calling a service, and
// checks results without relying on another verb.
class FieldVerbs : public VerbsTest {
 protected:
  std::vector<std::string> resourceFiles() const override { return {VERBS_TEST_FIELDS_RSC}; }

  // The form shown as the active form (its window is the drawing window).
  WORD showFields() {
    window = show(Fields_FRM);
    return window;
  }
  // Gives a null far pointer when the form is not loaded, so a caller must know that the form is
  // there before it uses the record.
  FarPtr<FIELDTYPE> fieldRecord(FORMID form, WORD index) const {
    const scribant::LoadedForm* f = env->form(form);
    return f == nullptr ? FarPtr<FIELDTYPE>() : scribant::fieldRecord(*f, index);
  }
  FarPtr<FIELDTYPE> field(WORD index) const { return fieldRecord(Fields_FRM, index); }
  // Takes dataLen characters from pData, so the result is the text as the record counts it and
  // does not depend on a terminator.
  std::string text(WORD index) const {
    const FIELDTYPE f = field(index).get();
    return m.memory().readText(f.pData, f.dataLen);
  }
  // Writes the record alone; 0 means no current field. The form must be loaded already.
  void setCurrent(WORD index) { formRecord(Fields_FRM)->currentField = index; }
  // apiError as the program leaves it, set to a value no verb writes.
  void spoilApiError() {
    // With a nonzero value in place beforehand, a 0 read later shows that the verb wrote it.
    program([] { apiError = 0x1234; });
  }
  // Runs as a program of its own after the verb's, which works because apiError keeps its value
  // from one program() to the next.
  WORD errorCode() {
    WORD code = 0;
    program([&] { code = GetErrorCode(); });
    return code;
  }
  // The services called that are not lookups of the form or the field.
  std::size_t fieldServiceCalls() const {
    std::size_t n = 0;
    for (const std::string& name : calls()) {
      // rfind with position 0 tests for the prefix "FLD". INSPTENABLE is named separately because
      // it acts on the insertion point without having that prefix.
      n += name.rfind("FLD", 0) == 0 || name == "INSPTENABLE" ? 1U : 0U;
    }
    return n;
  }

  WORD window = 0;
};

// Checks that each step feeds the next: the handle from showFields() goes to FRMGETFIELDINDEX with
// the field ID, and the index found there goes to FRMGETFIELDPTR.
TEST_F(FieldVerbs, GetFieldPtrFollowsTheLookupChain) {
  showFields();
  for (const SourceField& f : kFields) {
    SCOPED_TRACE(hex4(f.id));
    env->trace().clear();
    program([&] {
      EXPECT_EQ(machine::FarAddr(GetFieldPtr(Fields_FRM, f.id)), machine::FarAddr(field(f.index)));
    });
    EXPECT_EQ(calls(), kLookup);
    EXPECT_EQ(only("FRMGETFIELDINDEX").arg("window"), hex4(window));
    EXPECT_EQ(only("FRMGETFIELDINDEX").arg("fieldId"), hex4(f.id));
    EXPECT_EQ(only("FRMGETFIELDPTR").arg("fieldIndex"), hex4(f.index));
  }
}

// The cases end the lookup at two depths, at the form and at the field. After either, the verbs
// must return 0, null or FALSE and leave records and pixels alone, while the four value verbs
// still clear apiError.
TEST_F(FieldVerbs, WhatIsNotThereGivesNothingAndCallsNoFieldService) {
  struct Case {
    const char* what;
    bool loaded;
    OBJECTID field;
    Names ptrCalls;
  } cases[] = {
      {"a form not loaded", false, Name_FLD, {"FRMGETWINDOWHANDLE"}},
      {"a field not on the form", true, kNoSuchField, {"FRMGETWINDOWHANDLE", "FRMGETFIELDINDEX"}},
      {"field ID 0", true, 0, {"FRMGETWINDOWHANDLE", "FRMGETFIELDINDEX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    if (c.loaded) {
      showFields();
    }
    program([&] { EXPECT_TRUE(GetFieldPtr(Fields_FRM, c.field).isNull()); });
    EXPECT_EQ(calls(), c.ptrCalls);
    std::vector<WORD> kinds;
    for (const SourceField& f : kFields) {
      // Stored in index order, so field n is at kinds[n - 1]. Without a loaded form there are no
      // records to read, and a 0 takes the place of each kind.
      kinds.push_back(c.loaded ? WORD{field(f.index)->kind} : WORD{0});
    }
    const auto display = env->displayImage();
    spoilApiError();
    env->trace().clear();
    program([&] {
      EXPECT_EQ(GetFieldInteger(Fields_FRM, c.field), 0);
      EXPECT_EQ(apiError, 0) << "GetFieldInteger clears apiError";
      apiError = 0x1234;
      EXPECT_TRUE(GetFieldString(Fields_FRM, c.field).isNull());
      EXPECT_EQ(apiError, 0) << "GetFieldString clears apiError";
      apiError = 0x1234;
      SetFieldInteger(Fields_FRM, c.field, 5);
      EXPECT_EQ(apiError, 0) << "SetFieldInteger clears apiError";
      apiError = 0x1234;
      machine::LocalArray<char, 4> hi;
      hi[0] = 'h';
      hi[1] = '\0';
      SetFieldString(Fields_FRM, c.field, hi.far());
      EXPECT_EQ(apiError, 0) << "SetFieldString clears apiError";
      // A mask of all bits with a nonzero value would turn the kind of any record it reached into
      // 0xFFFF, so a stray write shows in the comparison with kinds below.
      SetFieldProperty(Fields_FRM, c.field, 0xFFFF, 1);
      EnableField(Fields_FRM, c.field, FALSE);
      DrawField(Fields_FRM, c.field);
      EraseField(Fields_FRM, c.field);
      // Neither the field nor a current field exists here, and two absent things must not count as
      // equal.
      EXPECT_EQ(InsPtInField(Fields_FRM, c.field), FALSE)
          << "not there, so not where the insertion point is, while the form has no current "
             "field";
      EXPECT_EQ(GetCurrentFieldId(Fields_FRM), 0);
    });
    EXPECT_EQ(fieldServiceCalls(), 0U);
    EXPECT_EQ(env->trace().count("FRMGETFORMPTR"), 0U) << "EnableField left the insertion point";
    EXPECT_EQ(env->trace().count("WINGETDRAWWINDOW"), 0U);
    if (!c.loaded) {
      for (const std::string& name : calls()) {
        EXPECT_EQ(name, "FRMGETWINDOWHANDLE") << "nothing but the handle lookup";
      }
    } else {
      for (const SourceField& f : kFields) {
        EXPECT_EQ(WORD{field(f.index)->kind}, kinds[f.index - 1U]) << f.index;
      }
      EXPECT_EQ(env->displayImage().bits, display.bits);
    }
  }
}

TEST_F(FieldVerbs, TheValueVerbsHandApiErrorToTheEnvironment) {
  showFields();
  // The address of apiError in the form the trace prints, to show that the services write into the
  // program's own variable.
  const std::string slot = shown(apiError.far());
  struct Case {
    const char* service;
    std::function<void()> verb;
  } cases[] = {
      {"FLDGETINTEGERVALUE", [] { GetFieldInteger(Fields_FRM, Count_FLD); }},
      {"FLDSETINTEGERVALUE", [] { SetFieldInteger(Fields_FRM, Count_FLD, 3); }},
      {"FLDGETSTRINGVALUE", [] { GetFieldString(Fields_FRM, Count_FLD); }},
      {"FLDSETSTRINGVALUE",
       [] {
         machine::LocalArray<char, 4> text;
         text[0] = '9';
         text[1] = '\0';
         SetFieldString(Fields_FRM, Count_FLD, text.far());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    spoilApiError();
    env->trace().clear();
    program(c.verb);
    // After the lookup each value verb makes one service call, and that call gets the record that
    // the lookup found.
    EXPECT_EQ(calls(), kLookup + Names{c.service});
    EXPECT_EQ(only(c.service).arg("field"), shown(field(2)));
    EXPECT_EQ(only(c.service).arg("error"), slot);
    EXPECT_EQ(errorCode(), 0);
  }
  // The cases share one form and run in order, so the "9" of the last one has replaced the 3 set
  // earlier.
  EXPECT_EQ(text(2), "9");
}

TEST_F(FieldVerbs, TheEnvironmentsErrorCodesComeBackThroughApiError) {
  showFields();
  // The returned 0 could also be a real value; the code in apiError is what tells a failed
  // conversion from a field that holds 0.
  program([] { EXPECT_EQ(GetFieldInteger(Fields_FRM, Name_FLD), 0); });
  EXPECT_EQ(errorCode(), errors::kNotANumber) << "\"Ada\" is no number";
  program([] {
    machine::LocalArray<char, 8> longer;
    // The explicit length 6 keeps the terminator in the string, so five characters and a zero byte
    // reach memory. Five are more than the field holds, and the old text must survive the refusal.
    machine::Machine::current().memory().writeText(longer.far(), std::string("abcde\0", 6));
    SetFieldString(Fields_FRM, Word_FLD, longer.far());
  });
  EXPECT_EQ(errorCode(), errors::kTextTooLong) << "Word_FLD holds 4";
  EXPECT_EQ(text(3), "abc");
  // The sign counts too: "-1234" is five characters and is refused, though its four digits alone
  // would fit.
  program([] { SetFieldInteger(Fields_FRM, Word_FLD, -1234); });
  EXPECT_EQ(errorCode(), errors::kTextTooLong);
  EXPECT_EQ(text(3), "abc");

  // A service made to fail: its code, and nothing from it.
  ASSERT_EQ(env->faults().add("FLDGETSTRINGVALUE=1007"), std::nullopt);
  program([] { EXPECT_TRUE(GetFieldString(Fields_FRM, Name_FLD).isNull()); });
  EXPECT_EQ(errorCode(), 1007);
  // Count_FLD still holds "17", so the 0 returned below comes from the failure and not from the
  // text.
  ASSERT_EQ(env->faults().add("FLDGETINTEGERVALUE=22"), std::nullopt);
  program([] { EXPECT_EQ(GetFieldInteger(Fields_FRM, Count_FLD), 0); });
  EXPECT_EQ(errorCode(), 22);
}

TEST_F(FieldVerbs, IntegerValuesTravelAsTheirSixteenBits) {
  showFields();
  // Both ends of the signed 16-bit range, the sign change at -1, zero, and the field's original
  // value.
  for (const SWORD value : {SWORD{-1}, SWORD{-32768}, SWORD{32767}, SWORD{0}, SWORD{17}}) {
    SCOPED_TRACE(value);
    env->trace().clear();
    program([&] { SetFieldInteger(Fields_FRM, Count_FLD, value); });
    // Sign-extended: -1 arrives as -1, not as 65535.
    EXPECT_EQ(only("FLDSETINTEGERVALUE").arg("value"), std::to_string(value));
    // The field stores decimal text, so -32768 becomes six characters, and GetFieldInteger must
    // turn them back into the same number.
    EXPECT_EQ(text(2), std::to_string(value));
    program([&] { EXPECT_EQ(GetFieldInteger(Fields_FRM, Count_FLD), value); });
    EXPECT_EQ(errorCode(), 0);
  }
}

TEST_F(FieldVerbs, SetFieldStringPassesTheTextAndItsLength) {
  showFields();
  // Lengths 0, 1 and 5, each leaving room for the terminator in the array of 8. The empty text
  // must still be passed on, and replaces what the field held.
  for (const std::string s : {"", "x", "hello"}) {
    SCOPED_TRACE(s);
    env->trace().clear();
    std::string pointer;
    program([&] {
      machine::LocalArray<char, 8> chars;
      machine::Machine::current().memory().writeText(chars.far(), s);
      chars[s.size()] = '\0';
      // Noted while the array exists: it is local to the program, but the trace is compared after
      // the program has ended.
      pointer = shown(chars.far());
      SetFieldString(Fields_FRM, Name_FLD, chars.far());
    });
    const scribant::TraceEntry set = only("FLDSETSTRINGVALUE");
    EXPECT_EQ(set.arg("text"), pointer) << "the caller's text itself";
    // The length leaves out the terminator, so "hello" gives 5.
    EXPECT_EQ(set.arg("textLen"), hex4(static_cast<unsigned>(s.size())));
    EXPECT_EQ(text(1), s);
  }
}

// The verbs ask for no drawing, but the environment shows a new value at once while the form is
// shown: what the display shows after the verb is what drawing the field afresh shows.
TEST_F(FieldVerbs, ANewValueShowsAtOnceWithoutDrawField) {
  showFields();
  struct Case {
    const char* verb;
    std::function<void()> set;
  } cases[] = {
      {"SetFieldString",
       [] {
         machine::LocalArray<char, 8> chars;
         machine::Machine::current().memory().writeText(chars.far(), std::string("Grace\0", 6));
         SetFieldString(Fields_FRM, Name_FLD, chars.far());
       }},
      {"SetFieldInteger", [] { SetFieldInteger(Fields_FRM, Count_FLD, -305); }},
  };
  // There is no restart between the cases, so the picture to compare with is taken afresh each
  // time; the second case starts from the display as the first left it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    const auto before = env->displayImage();
    env->trace().clear();
    program(c.set);
    EXPECT_EQ(env->trace().count("FLDDRAWFIELD"), 0U);
    const auto after = env->displayImage();
    EXPECT_NE(after.bits, before.bits) << "the new value is on the display";
    // Both fields are drawn again whichever one changed. Identical pixels afterwards mean that the
    // verb had already left the complete picture.
    program([] {
      DrawField(Fields_FRM, Name_FLD);
      DrawField(Fields_FRM, Count_FLD);
    });
    EXPECT_EQ(env->displayImage().bits, after.bits) << "DrawField adds nothing";
  }
}

TEST_F(FieldVerbs, GetFieldStringGivesTheEnvironmentsPointer) {
  showFields();
  for (const SourceField& f : kFields) {
    SCOPED_TRACE(f.text);
    env->trace().clear();
    program([&] {
      const FarPtr<char> got = GetFieldString(Fields_FRM, f.id);
      // The result is the address of the field's own data and not of a copy. An empty field gives
      // a pointer too, to an empty string.
      EXPECT_EQ(machine::FarAddr(got), field(f.index)->pData);
      EXPECT_EQ(machine::Machine::current().memory().readCString(got), f.text);
    });
    EXPECT_TRUE(onProgramStack(only("FLDGETSTRINGVALUE").arg("textLen")))
        << "the length goes to a local word";
  }
}

TEST_F(FieldVerbs, SetFieldPropertyChangesOnlyTheMasksBitsInPlace) {
  showFields();
  // Zero in on clears the mask's bits and any other value sets them. Clearing 0x000C turns 0x3C
  // into 0x30; setting 0x0081 turns it into 0xBD, for 1 and 2 alike. Clearing 0x0081 changes
  // nothing, as neither bit was set. The value 0x8000 has a low byte of 0, so on has to be tested
  // as a whole word.
  struct Case {
    WORD mask, on, kind;  // from 0x5A3C
  } cases[] = {
      {0x0081, 0, 0x5A3C}, {0x0081, 1, 0x5ABD}, {0x0081, 2, 0x5ABD},      {0x000C, 0, 0x5A30},
      {0x0000, 1, 0x5A3C}, {0xFFFF, 0, 0x0000}, {0xFFFF, 0x8000, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << hex4(c.mask) << " on " << c.on);
    // Written again for each case, since the expected kinds are all worked out from this value.
    field(3)->kind = 0x5A3C;
    const auto display = env->displayImage();
    env->trace().clear();
    program([&] { SetFieldProperty(Fields_FRM, Word_FLD, c.mask, c.on); });
    EXPECT_EQ(WORD{field(3)->kind}, c.kind);
    EXPECT_EQ(calls(), kLookup) << "in place; no service";
    EXPECT_EQ(env->displayImage().bits, display.bits) << "nothing is redrawn";
  }
}

TEST_F(FieldVerbs, EnablingAFieldThatIsNotCurrentOnlyChangesItsBit) {
  showFields();
  setCurrent(1);
  // The bit 0x0080 marks a disabled field, so disabling gives 0x0189 and enabling brings back
  // 0x0109. FALSE comes first so that both changes are seen.
  field(2)->kind = 0x0109;
  for (const BOOLEAN enable : {FALSE, TRUE}) {
    SCOPED_TRACE(unsigned{enable});
    env->trace().clear();
    program([&] { EnableField(Fields_FRM, Count_FLD, enable); });
    EXPECT_EQ(WORD{field(2)->kind}, enable ? 0x0109 : 0x0189);
    // EnableField asks InsPtInField first, gets FALSE because field 1 is current, and goes
    // straight on to change the bit.
    EXPECT_EQ(calls(), kInsPtInField + kLookup) << "EnableInsPt is not called";
    EXPECT_EQ(BYTE{formRecord(Fields_FRM)->insertPt.enabled}, 1);
  }
}

TEST_F(FieldVerbs, EnablingTheCurrentFieldSwitchesTheInsertionPointFirst) {
  showFields();
  setCurrent(2);
  for (const BOOLEAN enable : {FALSE, TRUE}) {
    SCOPED_TRACE(unsigned{enable});
    env->trace().clear();
    program([&] { EnableField(Fields_FRM, Count_FLD, enable); });
    // The order is the point: the question, then the insertion point, then the lookup for the
    // field's bit. The insertion point's enabled byte follows enable, while bit 0x0080 in kind is
    // its opposite.
    EXPECT_EQ(calls(), kInsPtInField + kEnableInsPt + kLookup);
    EXPECT_EQ(only("INSPTENABLE").arg("enable"), enable ? "TRUE" : "FALSE");
    EXPECT_EQ(BYTE{formRecord(Fields_FRM)->insertPt.enabled}, enable);
    EXPECT_EQ(field(2)->kind & 0x0080, enable ? 0 : 0x0080);
  }
}

TEST_F(FieldVerbs, EnableInsPtWritesTheRecordAndShowsItOnlyInTheDrawingWindow) {
  showFields();
  // Loaded but not shown: the form has a window and a record, yet Fields_FRM's window stays the
  // drawing window.
  const WORD side = load(Side_FRM);
  ASSERT_NE(side, 0);
  struct Case {
    const char* what;
    FORMID form;
    BOOLEAN enable;
    Names calls;
  } cases[] = {
      {"the drawing window's form", Fields_FRM, FALSE, kEnableInsPt},
      {"again", Fields_FRM, TRUE, kEnableInsPt},
      {"a loaded form in another window",
       Side_FRM,
       FALSE,
       {"FRMGETWINDOWHANDLE", "FRMGETFORMPTR", "WINGETDRAWWINDOW"}},
      {"a form not loaded", Idle_FRM, FALSE, {"FRMGETWINDOWHANDLE"}},
  };
  // The cases build on each other without a restart. Fields_FRM is switched off and on again
  // before Side_FRM is switched off, so the last check can see whether that reached the wrong
  // record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env->trace().clear();
    program([&] { EnableInsPt(c.form, c.enable); });
    EXPECT_EQ(calls(), c.calls);
    // Idle_FRM is not loaded, so there is no record to look at.
    if (c.form != Idle_FRM) {
      EXPECT_EQ(BYTE{formRecord(c.form)->insertPt.enabled}, c.enable);
    }
  }
  EXPECT_EQ(BYTE{formRecord(Fields_FRM)->insertPt.enabled}, 1) << "the other form's is its own";
}

TEST_F(FieldVerbs, InsPtInFieldComparesTheFieldWithTheCurrentField) {
  showFields();
  struct Case {
    WORD current;
    OBJECTID field;
    BOOLEAN expected;
  } cases[] = {
      {2, Count_FLD, TRUE},     {2, Name_FLD, FALSE}, {0, Name_FLD, FALSE},
      {0, kNoSuchField, FALSE},  // the field is not there (a decided change: not TRUE)
      {2, kNoSuchField, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " " << hex4(c.field));
    setCurrent(c.current);
    env->trace().clear();
    program([&] { EXPECT_EQ(InsPtInField(Fields_FRM, c.field), c.expected); });
    // All three calls are made on a loaded form, even when there is no current field or the ID is
    // unknown; the answer is worked out after them.
    EXPECT_EQ(calls(), kInsPtInField);
  }
  env->trace().clear();
  program([] { EXPECT_EQ(InsPtInField(Idle_FRM, Idle_FLD), FALSE); });
  EXPECT_EQ(calls(), Names{"FRMGETWINDOWHANDLE"}) << "a form not loaded";
}

TEST_F(FieldVerbs, GetCurrentFieldIdReadsTheCurrentFieldsRecord) {
  showFields();
  // A form just shown has no current field, and the ID returned for that is 0.
  program([] { EXPECT_EQ(GetCurrentFieldId(Fields_FRM), 0); });
  EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMGETCURRENTFIELD"}))
      << "no current field: no FRMGETFIELDPTR";
  for (const SourceField& f : kFields) {
    setCurrent(f.index);
    env->trace().clear();
    program([&] { EXPECT_EQ(GetCurrentFieldId(Fields_FRM), f.id); });
    EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMGETCURRENTFIELD", "FRMGETFIELDPTR"}));
    EXPECT_EQ(only("FRMGETFIELDPTR").arg("fieldIndex"), hex4(f.index));
  }
  // Field 4 is still current from the loop. Changing the ID in its record and getting 0x6ABC back
  // shows that the verb reads the record at the time of the call.
  field(4)->userID = 0x6ABC;
  program([] { EXPECT_EQ(GetCurrentFieldId(Fields_FRM), 0x6ABC); });
  env->trace().clear();
  program([] { EXPECT_EQ(GetCurrentFieldId(Idle_FRM), 0); });
  EXPECT_EQ(calls(), Names{"FRMGETWINDOWHANDLE"});
}

TEST_F(FieldVerbs, DrawFieldAndEraseFieldHandTheRecordToTheEnvironment) {
  showFields();
  // The picture with the field drawn is the reference: erasing must change it, and drawing must
  // bring back the very same pixels.
  const auto drawn = env->displayImage();
  program([] { EraseField(Fields_FRM, Name_FLD); });
  EXPECT_EQ(calls(), kLookup + Names{"FLDERASEFIELD"});
  EXPECT_EQ(only("FLDERASEFIELD").arg("field"), shown(field(1)));
  EXPECT_NE(env->displayImage().bits, drawn.bits);
  env->trace().clear();
  program([] { DrawField(Fields_FRM, Name_FLD); });
  EXPECT_EQ(calls(), kLookup + Names{"FLDDRAWFIELD"});
  EXPECT_EQ(only("FLDDRAWFIELD").arg("field"), shown(field(1)));
  EXPECT_EQ(env->displayImage().bits, drawn.bits);
}

// The field form after the verbs changed it: a text of two lines, a negative number, a field
// disabled and drawn grey, and the insertion point at the end of the current field's new text;
// in both orientations.
TEST_F(FieldVerbs, AFormAfterTheFieldVerbsLooksAsItsGoldenPicture) {
  struct Case {
    WORD orientation;
    const char* golden;
  } cases[] = {
      {landscapeOrientation, "fields_landscape.png"},
      {portraitOrientation, "fields_portrait.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    restart();
    program([&] {
      // The orientation is set before the form is opened, so that the form is drawn for it from
      // the start.
      SetDisplayOrientation(c.orientation);
      OpenForm(Fields_FRM);
      ASSERT_EQ(GetErrorCode(), 0);
    });
    // Done after OpenForm because the record exists only while the form is loaded. Field 1 is
    // Name_FLD, the last field given new text below.
    setCurrent(1);
    program([&] {
      machine::LocalArray<char, 64> chars;
      // The count 29 is 10 characters, the line break, 17 more and the terminator. Without an
      // explicit count the string would end before its zero byte.
      m.memory().writeText(chars.far(), std::string("Two lines,\nthe second longer\0", 29));
      SetFieldString(Fields_FRM, Notes_FLD, chars.far());
      SetFieldInteger(Fields_FRM, Count_FLD, -305);
      EnableField(Fields_FRM, Word_FLD, FALSE);
      // EnableField changes the bit without redrawing the field, so the grey look needs this call.
      DrawField(Fields_FRM, Word_FLD);
      m.memory().writeText(chars.far(), std::string("Ada Lovelace\0", 13));
      SetFieldString(Fields_FRM, Name_FLD, chars.far());
      EXPECT_EQ(GetErrorCode(), 0);
    });
    test_support::expectGolden(env->displayImage(),
                               std::filesystem::path(VERBS_GOLDEN_DIR) / c.golden);
  }
}

}  // namespace

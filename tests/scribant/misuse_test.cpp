// The machine's misuse checks with the environment resident: what the program may and may not
// write in the environment's records, reads through null pointers, null pointers handed to
// services, the lines, the trace and strict mode.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "fixture.h"
#include "gate/services.h"
#include "machine/fault.h"
#include "tests/scribant_misuse_forms.h"

namespace {

// Runs small program bodies against a loaded form and checks which of their memory accesses the
// machine reports as misuse, and in what words. Setting up turns strict mode off, sends each
// reported line into a shared vector and keeps a far pointer to the form's live record, which the
// tests then write through. A body passed to run() starts with that vector empty and gets back
// what was reported up to the end of the program's run. Tests that call program() directly look at
// the vector, the trace or the thrown fault themselves.
class MisuseTest : public scribant_test::EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    // With strict mode on, the first finding would be thrown as a machine fault instead of
    // arriving as a line.
    m.misuse().setStrict(false);
    m.misuse().setOutput([this](const std::string& line) { lines.push_back(line); });
    open(MISUSE_FORMS_RSC);
    window = show(Watched_FRM);
    program([&] { form = FRMGETFORMPTR(window); });
    ASSERT_FALSE(form.isNull());
  }

  // The program's run: what it wrote to standard error, one finding a line.
  std::vector<std::string> run(const std::function<void()>& body) {
    // Drops what setting up or an earlier run reported, so that the counts the tests check belong
    // to this body alone.
    lines.clear();
    program(body);
    return lines;
  }

  std::vector<std::string> lines;
  WORD window = 0;
  // Leads into the environment's own record, not to a copy: an assignment through it inside
  // program() is a write the checks can see.
  FarPtr<FORMTYPE> form;
};

bool mentions(const std::vector<std::string>& lines, const std::string& phrase) {
  for (const std::string& line : lines) {
    if (line.find(phrase) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST_F(MisuseTest, WritesIntoTheRecordsAreReportedWithTheRecordAndField) {
  struct Case {
    const char* what;
    std::function<void(FarPtr<FORMTYPE>)> write;
    const char* lives;
  } cases[] = {
      {"a form record's field", [](FarPtr<FORMTYPE> f) { f->formVisible = 0; },
       "(form 0x7000 'Watched_FRM', FORMTYPE.formVisible)"},
      {"a control's value", [](FarPtr<FORMTYPE> f) { f->control->theControl.value = 5; },
       "(control 1 (ID 0x7001 'Go_BTN') of form 0x7000 'Watched_FRM', "
       "FRMCONTROLTYPE.theControl.value)"},
      {"a field's length", [](FarPtr<FORMTYPE> f) { f->field->theField.dataLen = 0; },
       "FRMFIELDTYPE.theField.dataLen)"},
      {"a graphic's font", [](FarPtr<FORMTYPE> f) { f->graphic->font = 9; },
       "(graphic 1 (ID 0x7003) of form 0x7000 'Watched_FRM', FRMGRAPHICTYPE.font)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The form pointer is fetched inside the body so that FRMGETFORMPTR is the last service before
    // the write. The finding has to name it, and not the WINGETACTIVEWINDOW that follows.
    const auto found = run([&] {
      c.write(FRMGETFORMPTR(window));
      WINGETACTIVEWINDOW();
    });
    ASSERT_EQ(found.size(), 1U);
    EXPECT_NE(found[0].find("misuse: the program wrote "), std::string::npos) << found[0];
    EXPECT_NE(found[0].find(" outside a service call "), std::string::npos) << found[0];
    EXPECT_NE(found[0].find(c.lives), std::string::npos) << found[0];
    // The call made last before the write.
    EXPECT_NE(found[0].find("; last service FRMGETFORMPTR"), std::string::npos) << found[0];
  }
}

TEST_F(MisuseTest, TheFieldsTheLibraryPatchesInPlaceMayBeWritten) {
  const auto found = run([&] {
    form->insertPt.enabled = 1;
    // The flag is ORed in, so the other bits of the field's kind stay as they were.
    form->field->theField.kind = static_cast<WORD>(form->field->theField.kind | kFieldDisabled);
    form->graphic->pattern = 0;
    WINGETACTIVEWINDOW();
  });
  // The message is evaluated only if the expectation fails, and then there is a first element to
  // show.
  EXPECT_TRUE(found.empty()) << found[0];
}

TEST_F(MisuseTest, ReadingTheRecordsIsNotMisuse) {
  WORD controls = 0;
  const auto found = run([&] {
    controls = form->numControls;
    WINGETACTIVEWINDOW();
  });
  EXPECT_EQ(controls, 1);
  EXPECT_TRUE(found.empty());
}

TEST_F(MisuseTest, AWriteAtTheEndOfTheRunIsFoundThere) {
  // No service call follows the write, so the finding has to come from the end of the run itself.
  const auto found = run([&] { form->numControls = 7; });
  ASSERT_EQ(found.size(), 1U);
  EXPECT_TRUE(mentions(found, "FORMTYPE.numControls"));
}

// A vector takes 4 bytes, so its number is the linear address divided by 4: 0000:0084 is 0x84 / 4
// = 21h, and 0010:0001 is linear 0x101, inside vector 40h. Reading one member through a null
// FORMTYPE pointer counts as a read of the whole 80-byte record, bytes 0 to 79, hence vectors 00h
// to 13h.
TEST_F(MisuseTest, TheVectorTableAndNullPointers) {
  struct Case {
    const char* what;
    std::function<void()> body;
    const char* phrase;
  } cases[] = {
      {"a write through a null pointer", [] { FarPtr<WORD>(0, 0x0084).set(0x1234); },
       "the program wrote 2 bytes at 0000:0084 outside a service call (vector 21h)"},
      {"a write into the vector table through another segment",
       [] { FarPtr<BYTE>(0x0010, 0x0001).set(1); },
       "the program wrote 1 byte at 0010:0001 outside a service call (vector 40h)"},
      {"a read of a record through a null pointer",
       [] { [[maybe_unused]] const WORD n = FarPtr<FORMTYPE>()->numControls; },
       "the program read 80 bytes through a null pointer at 0000:0000 (vector 00h to vector 13h)"},
      {"a null pointer to WININVERTRECTANGLE", [] { WININVERTRECTANGLE(nullptr, 0); },
       "WININVERTRECTANGLE read 8 bytes through a null pointer at 0000:0000 (vector 00h to "
       "vector 01h)"},
      {"a null pointer to WINERASERECTANGLE", [] { WINERASERECTANGLE(nullptr, 0); },
       "WINERASERECTANGLE read 8 bytes through a null pointer at 0000:0000"},
      {"a null pointer to WINSETPATTERN", [] { WINSETPATTERN(nullptr); },
       "WINSETPATTERN read 8 bytes through a null pointer at 0000:0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = run(c.body);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_NE(found[0].find(c.phrase), std::string::npos) << found[0];
  }
}

TEST_F(MisuseTest, TheLocatorsReadsAreNotMisuse) {
  // The environment is at vector 60h: the locator reads the vectors and the header.
  const auto found = run([] {
    PADTERMINATE();
    ASSERT_EQ(PADINITIALIZE(), 0);
  });
  EXPECT_TRUE(found.empty()) << found[0];
}

TEST_F(MisuseTest, EachFindingIsReportedOnceAndGoesIntoTheTrace) {
  env->trace().clear();
  const auto found = run([&] {
    for (int i = 0; i < 3; ++i) {
      WININVERTRECTANGLE(nullptr, 0);
    }
  });
  EXPECT_EQ(found.size(), 1U);
  // Three identical calls: the first is reported, the other two are only counted.
  EXPECT_EQ(m.misuse().repeats(), 2U);
  const auto entries = env->trace().of("misuse");
  ASSERT_EQ(entries.size(), 1U);
  EXPECT_TRUE(entries[0]->hasNote("WININVERTRECTANGLE read 8 bytes"));
}

TEST_F(MisuseTest, TheEventBeingHandledIsNamed) {
  play("tap 60 55");
  const auto found = run([&] {
    machine::Local<EVENTTYPE> event;
    machine::Local<WORD> error(0);
    EVTGETEVENT(event.far(), error.far());
    // Written after EVTGETEVENT has returned the tap's first event, so the finding names both that
    // service and the event.
    form->numLists = 3;
  });
  ASSERT_EQ(found.size(), 1U);
  EXPECT_NE(found[0].find("last service EVTGETEVENT, handling penDownEvent"), std::string::npos)
      << found[0];
}

TEST_F(MisuseTest, StrictMakesTheFirstFindingAMachineFault) {
  m.misuse().setStrict(true);
  try {
    program([] { WINSETPATTERN(nullptr); });
    FAIL() << "no fault";
  } catch (const machine::MachineFault& e) {
    EXPECT_NE(std::string(e.what()).find("misuse: WINSETPATTERN read"), std::string::npos)
        << e.what();
  }
  // The fault replaces the line. As run() is not used here, this also shows that setting up
  // reported nothing.
  EXPECT_TRUE(lines.empty());
}

TEST_F(MisuseTest, TheChecksCanBeSwitchedOff) {
  m.misuse().setEnabled(false);
  const auto found = run([&] {
    form->formVisible = 0;
    WININVERTRECTANGLE(nullptr, 0);
  });
  EXPECT_TRUE(found.empty());
}

}  // namespace

namespace {

// A count the program overwrote with 0xFFFF (its misuse) ends the environment's look-ups over a
// form's objects, as every other count does.
TEST_F(MisuseTest, ACountOfFFFFInARecordEndsTheLookUpsOverIt) {
  // The largest WORD is the hard case for a loop: a 16-bit index running while it is <= 0xFFFF
  // never ends, because 0xFFFF + 1 wraps to 0.
  form->numLists = 0xFFFF;  // by the test, outside the program: no finding
  env->trace().clear();
  // The pointer matches no list record, so the look-up cannot stop early at a match.
  program([] { LSTDRAWLIST(FarPtr<LISTTYPE>(0x5000, 0)); });
  EXPECT_TRUE(env->trace().of("LSTDRAWLIST").at(0)->hasNote("not a list of a loaded form"));
}

}  // namespace

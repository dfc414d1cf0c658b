// The form lifecycle by form ID and the library's error slot, apiError.
#include <string>
#include <vector>

#include "scribant/errors.h"
#include "verbs_fixture.h"

namespace {

using verbs_test::hex4;
using verbs_test::onProgramStack;
using verbs_test::shown;
using verbs_test::VerbsTest;
using Names = std::vector<std::string>;

constexpr FORMID kForm = One_FRM;
// A form ID that is absent from the resource file, so loading it ends in kFormNotFound with no
// fault injected.
constexpr FORMID kNotInFile = 0x7777;
// A non-zero code planted in apiError before a verb runs. Reading 0 afterwards proves that the
// verb cleared the slot, and reading 4242 proves that it left it alone; starting from 0 could not
// tell the two apart.
constexpr WORD kEarlierError = 4242;

using Lifecycle = VerbsTest;

// InitForm first asks for the form's window handle and loads only when there is none. The first
// call therefore traces a lookup and a load, the second a lookup alone, and both must end with the
// error slot at 0.
TEST_F(Lifecycle, InitFormLoadsOnlyWhatIsNotLoaded) {
  program([] {
    apiError = kEarlierError;
    InitForm(kForm);
    EXPECT_EQ(GetErrorCode(), 0);
  });
  ASSERT_NE(env->form(kForm), nullptr);
  EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMINITFORM"}));
  EXPECT_EQ(only("FRMINITFORM").arg("error"), shown(apiError.far()))
      << "the service writes straight into apiError";
  EXPECT_EQ(env->form(kForm)->record->formVisible, 0) << "loaded, not shown";

  // The trace keeps growing across program runs, so it is emptied here to leave only the second
  // InitForm in the list below.
  env->trace().clear();
  program([] {
    apiError = kEarlierError;
    InitForm(kForm);
    EXPECT_EQ(GetErrorCode(), 0) << "cleared, even though nothing was loaded";
  });
  EXPECT_EQ(calls(), Names{"FRMGETWINDOWHANDLE"});
}

// A failed load must leave its code in apiError and no form behind. The first case fails because
// of its form ID, the second because a fault makes FRMINITFORM answer 1007.
TEST_F(Lifecycle, InitFormLeavesTheCodeOfAFailedLoad) {
  struct Case {
    const char* what;
    const char* fault;  // nullptr: none
    FORMID form;
    WORD code;
  } cases[] = {
      {"a form the file does not hold", nullptr, kNotInFile, scribant::errors::kFormNotFound},
      {"a load that fails", "FRMINITFORM=1007", kForm, scribant::errors::kNoMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    if (c.fault != nullptr) {
      ASSERT_EQ(env->faults().add(c.fault), std::nullopt);
    }
    program([&] {
      InitForm(c.form);
      EXPECT_EQ(GetErrorCode(), c.code);
    });
    EXPECT_EQ(env->form(c.form), nullptr);
  }
}

// The handle is looked up once, before the load, so the erase, draw and activate calls must all
// carry the window that the load created. That is checked by comparing each call's window argument
// with the one in the loaded form.
TEST_F(Lifecycle, OpenFormLoadsErasesDrawsAndActivatesInThatOrder) {
  program([] {
    apiError = kEarlierError;
    OpenForm(kForm);
    EXPECT_EQ(GetErrorCode(), 0);
  });
  const scribant::LoadedForm* f = env->form(kForm);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMINITFORM", "FRMERASEFORM", "FRMDRAWFORM",
                            "FRMSETACTIVEFORM"}));
  const std::string window = hex4(f->window);
  EXPECT_EQ(only("FRMERASEFORM").arg("window"), window);
  const scribant::TraceEntry drawn = only("FRMDRAWFORM");
  EXPECT_EQ(drawn.arg("window"), window);
  EXPECT_EQ(drawn.arg("drawOption1"), "TRUE");
  EXPECT_EQ(drawn.arg("drawOption2"), "TRUE");
  EXPECT_EQ(only("FRMSETACTIVEFORM").arg("window"), window);
  EXPECT_EQ(only("FRMINITFORM").arg("error"), shown(apiError.far()));
  EXPECT_EQ(env->activeWindow(), f->window);
  EXPECT_NE(f->record->formVisible, 0);
}

// The same sequence as for a form not yet loaded, minus FRMINITFORM. With no load to write
// apiError, the 0 read here shows that the earlier code is cleared on this path too.
TEST_F(Lifecycle, OpenFormOfALoadedFormOnlyShowsIt) {
  const WORD window = load(kForm);
  program([] {
    apiError = kEarlierError;
    OpenForm(kForm);
    EXPECT_EQ(GetErrorCode(), 0);
  });
  EXPECT_EQ(calls(),
            (Names{"FRMGETWINDOWHANDLE", "FRMERASEFORM", "FRMDRAWFORM", "FRMSETACTIVEFORM"}));
  EXPECT_EQ(env->activeWindow(), window);
}

// OpenForm must stop right after a failed FRMINITFORM: there is no window to erase, draw or
// activate, and the display window stays the active one. The codes 1006 and 0xFFFF must come
// through without being mapped or cut.
TEST_F(Lifecycle, OpenFormWhoseLoadFailsShowsNothing) {
  struct Case {
    const char* what;
    const char* fault;
    FORMID form;
    WORD code;
  } cases[] = {
      {"a form the file does not hold", nullptr, kNotInFile, scribant::errors::kFormNotFound},
      {"a load that fails", "FRMINITFORM=1006@1", kForm, 1006},
      {"any code is kept as it is", "FRMINITFORM=0xFFFF", kForm, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own start, because the exact call list below would otherwise also
    // contain the lookup and load of the case before.
    restart();
    if (c.fault != nullptr) {
      ASSERT_EQ(env->faults().add(c.fault), std::nullopt);
    }
    program([&] {
      OpenForm(c.form);
      EXPECT_EQ(GetErrorCode(), c.code);
      EXPECT_EQ(GetErrorCode(), c.code) << "reading the code leaves it";
    });
    EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMINITFORM"}));
    EXPECT_EQ(env->activeWindow(), env->displayWindow());
  }
}

// CloseForm decides by the formVisible byte in the form record, not by whether a draw took place.
// Patching the byte separates the two: a drawn form patched to 0 is not erased, and one never
// drawn but patched to 1 is. The value 0x80 shows that any non-zero byte counts, not just bit 0.
TEST_F(Lifecycle, CloseFormErasesOnlyAVisibleForm) {
  struct Case {
    const char* what;
    bool load;
    bool draw;
    std::optional<BYTE> formVisible;  // patched into the form record before CloseForm
    Names calls;
  } cases[] = {
      {"not loaded", false, false, {}, {"FRMGETWINDOWHANDLE"}},
      {"loaded, never drawn", true, false, {}, {"FRMGETWINDOWHANDLE", "FRMGETFORMPTR"}},
      {"drawn", true, true, {}, {"FRMGETWINDOWHANDLE", "FRMGETFORMPTR", "FRMERASEFORM"}},
      {"drawn, formVisible patched to 0",
       true,
       true,
       BYTE{0},
       {"FRMGETWINDOWHANDLE", "FRMGETFORMPTR"}},
      {"never drawn, formVisible patched to 1",
       true,
       false,
       BYTE{1},
       {"FRMGETWINDOWHANDLE", "FRMGETFORMPTR", "FRMERASEFORM"}},
      {"formVisible patched to 0x80",
       true,
       false,
       BYTE{0x80},
       {"FRMGETWINDOWHANDLE", "FRMGETFORMPTR", "FRMERASEFORM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    // The draw helper loads the form as well, so load is called only for the cases that must stay
    // undrawn.
    if (c.draw) {
      draw(kForm);
    } else if (c.load) {
      load(kForm);
    }
    // The patch has to follow the load or draw: before that there is no record to write to, and
    // drawing sets formVisible itself.
    if (c.formVisible) {
      formRecord(kForm)->formVisible = *c.formVisible;
    }
    program([] {
      apiError = kEarlierError;
      CloseForm(kForm);
      EXPECT_EQ(GetErrorCode(), kEarlierError) << "CloseForm leaves apiError alone";
    });
    EXPECT_EQ(calls(), c.calls);
    if (c.load) {
      EXPECT_NE(env->form(kForm), nullptr) << "a closed form stays loaded";
    }
  }
}

// FRMDISPOSEFORM takes the window by reference, and the address it gets must lie on the program's
// stack, while its error goes straight to apiError. The form was drawn first, yet FreeForm makes
// no erase call; disposing removes both form and window.
TEST_F(Lifecycle, FreeFormDisposesThroughACopyOfTheHandle) {
  const WORD window = draw(kForm);
  program([] {
    apiError = kEarlierError;
    FreeForm(kForm);
    EXPECT_EQ(GetErrorCode(), 0);
  });
  EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMDISPOSEFORM"}));
  const scribant::TraceEntry disposed = only("FRMDISPOSEFORM");
  EXPECT_TRUE(onProgramStack(disposed.arg("windowRef"))) << disposed.line();
  EXPECT_EQ(disposed.arg("error"), shown(apiError.far()));
  EXPECT_EQ(disposed.error, 0);
  EXPECT_EQ(env->form(kForm), nullptr);
  EXPECT_EQ(env->window(window), nullptr);
}

// No dispose call runs here, so the 0 can only come from FreeForm itself.
TEST_F(Lifecycle, FreeFormOfAFormNotLoadedClearsTheError) {
  program([] {
    apiError = kEarlierError;
    FreeForm(kForm);
    EXPECT_EQ(GetErrorCode(), 0);
  });
  EXPECT_EQ(calls(), Names{"FRMGETWINDOWHANDLE"});
}

// When the dispose fails, its code stays in apiError and the form remains loaded.
TEST_F(Lifecycle, FreeFormLeavesTheCodeOfAFailedDispose) {
  load(kForm);
  ASSERT_EQ(env->faults().add("FRMDISPOSEFORM=1009"), std::nullopt);
  program([] {
    FreeForm(kForm);
    EXPECT_EQ(GetErrorCode(), 1009);
  });
  EXPECT_NE(env->form(kForm), nullptr);
}

// Without a window both verbs stop after the lookup. With one, EraseForm erases even a form that
// was never drawn, unlike CloseForm, and DrawForm leaves apiError as it found it.
TEST_F(Lifecycle, DrawFormAndEraseFormActOnLoadedFormsOnly) {
  program([] {
    DrawForm(kForm);
    EraseForm(kForm);
  });
  EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMGETWINDOWHANDLE"}));

  const std::string window = hex4(load(kForm));
  program([] { EraseForm(kForm); });
  EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMERASEFORM"}))
      << "erased without asking whether it is visible";
  EXPECT_EQ(only("FRMERASEFORM").arg("window"), window);

  env->trace().clear();
  program([] {
    apiError = kEarlierError;
    DrawForm(kForm);
    EXPECT_EQ(GetErrorCode(), kEarlierError);
  });
  EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMDRAWFORM"}));
  const scribant::TraceEntry drawn = only("FRMDRAWFORM");
  EXPECT_EQ(drawn.arg("window"), window);
  EXPECT_EQ(drawn.arg("drawOption1"), "TRUE");
  EXPECT_EQ(drawn.arg("drawOption2"), "TRUE");
  EXPECT_NE(formRecord(kForm)->formVisible, 0);
}

// The table sets the flag alone, among others, and not at all: 0xFFEF is every bit except 0x0010
// and must give FALSE, while 0x0011 must give TRUE.
TEST_F(Lifecycle, FormEnabledTestsBit0x0010OfTheWindowFlags) {
  program([] { EXPECT_EQ(FormEnabled(kForm), FALSE); });
  EXPECT_EQ(calls(), Names{"FRMGETWINDOWHANDLE"}) << "no window record asked for";

  const WORD window = load(kForm);
  // The record is viewed as bytes first so that the offset counts bytes, then as a WORD to reach
  // the flags.
  const FarPtr<WORD> flags =
      env->window(window)->record.as<BYTE>().byteOffset(kWindowFlagsOffset).as<WORD>();
  struct Case {
    WORD flags;
    BOOLEAN enabled;
  } cases[] = {
      {0x0010, TRUE},  {0xFFFF, TRUE},  {0x0011, TRUE},  {0x8010, TRUE},  {0x0000, FALSE},
      {0xFFEF, FALSE}, {0x0001, FALSE}, {0x0100, FALSE}, {0x0020, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex4(c.flags));
    flags.set(c.flags);
    env->trace().clear();
    program([&] { EXPECT_EQ(FormEnabled(kForm), c.enabled); });
    EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "WINGETWINDOWSPOINTER"}));
    EXPECT_EQ(only("WINGETWINDOWSPOINTER").arg("window"), hex4(window));
    EXPECT_EQ(flags.get(), c.flags) << "read, not changed";
  }
}

// Here the flag is never patched: drawing must set it and erasing must clear it again.
TEST_F(Lifecycle, DrawingAndErasingSetWhatFormEnabledSees) {
  load(kForm);
  program([] { EXPECT_EQ(FormEnabled(kForm), FALSE); });
  program([] { DrawForm(kForm); });
  program([] { EXPECT_EQ(FormEnabled(kForm), TRUE); });
  program([] { EraseForm(kForm); });
  program([] { EXPECT_EQ(FormEnabled(kForm), FALSE); });
}

// A form that is not loaded gives null pointers. For a loaded one the addresses are compared, not
// the contents, so a copy of the record would fail.
TEST_F(Lifecycle, GetFormPtrAndGetWindowPtrAreTheEnvironmentsRecords) {
  program([] {
    EXPECT_TRUE(GetFormPtr(kForm).isNull());
    EXPECT_TRUE(GetWindowPtr(kForm).isNull());
  });
  EXPECT_EQ(calls(), (Names{"FRMGETWINDOWHANDLE", "FRMGETWINDOWHANDLE"}));

  const WORD window = load(kForm);
  const machine::FarAddr form = env->form(kForm)->record;
  const machine::FarAddr record = env->window(window)->record;
  program([&] {
    EXPECT_EQ(machine::FarAddr(GetFormPtr(kForm)), form);
    EXPECT_EQ(machine::FarAddr(GetWindowPtr(kForm)), record);
  });
  EXPECT_EQ(only("FRMGETFORMPTR").arg("window"), hex4(window));
  EXPECT_EQ(only("WINGETWINDOWSPOINTER").arg("window"), hex4(window));
}

// The empty call list shows that reading the slot involves no environment service.
TEST_F(Lifecycle, GetErrorCodeReadsApiErrorWithoutClearingIt) {
  program([] {
    apiError = 0xFFFF;
    EXPECT_EQ(GetErrorCode(), 0xFFFF);
    EXPECT_EQ(GetErrorCode(), 0xFFFF);
    EXPECT_EQ(apiError, 0xFFFF);
  });
  EXPECT_TRUE(calls().empty());
}

TEST_F(Lifecycle, ApiErrorIsInTheProgramsZeroedData) {
  EXPECT_EQ(apiError.far().segment(), machine::memory_map::kDataSegment);
  program([] {
    EXPECT_EQ(GetErrorCode(), 0) << "0 at load";
    // Left non-zero on purpose: the 0 after the restart then proves that the data was zeroed
    // again, not merely untouched.
    apiError = kEarlierError;
  });
  restart();
  program([] { EXPECT_EQ(GetErrorCode(), 0) << "0 again at the next load"; });
}

}  // namespace

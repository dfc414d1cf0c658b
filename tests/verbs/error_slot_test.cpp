// The verbs that do not report errors leave apiError as they found it: a code that InitForm,
// OpenForm or FreeForm left there stays readable through GetErrorCode until the next of those.
// Each is called where what it acts on is found, so that it does its whole work.
#include <functional>

#include "tests/verbs_test_fields.h"
#include "verbs_fixture.h"

namespace {

using verbs_test::VerbsTest;

constexpr WORD kSentinel = 0xBEEF;

class ErrorSlot : public VerbsTest {
 protected:
  std::vector<std::string> resourceFiles() const override {
    return {VERBS_TEST_FORMS_RSC, VERBS_TEST_FIELDS_RSC};
  }
};

TEST_F(ErrorSlot, VerbsThatReportNoErrorLeaveItAlone) {
  struct Case {
    const char* verb;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"PostEvent", [] { PostEvent(frmOpenEvent, 2, One_FRM, 0); }},
      {"GotoForm", [] { GotoForm(Two_FRM); }},
      {"PopupForm", [] { PopupForm(Two_FRM); }},
      {"ReturnFromForm", [] { ReturnFromForm(); }},
      {"Stop", [] { Stop(); }},
      {"GetActiveForm", [] { EXPECT_EQ(GetActiveForm(), Panel_FRM); }},
      {"GetEventsObject",
       [] {
         machine::Local<EVENTTYPE> e(EVENTTYPE{});
         e->eType = ctlSelectEvent;
         EXPECT_EQ(GetEventsObject(e.far()), Panel_FRM);
       }},
      {"PushForm", [] { PushForm(Two_FRM); }},
      {"PopForm", [] { EXPECT_EQ(PopForm(), One_FRM); }},
      {"ClearStack", [] { ClearStack(Panel_FRM); }},
      {"CloseForm", [] { CloseForm(Panel_FRM); }},
      {"DrawForm", [] { DrawForm(One_FRM); }},
      {"EraseForm", [] { EraseForm(One_FRM); }},
      {"FormEnabled", [] { EXPECT_EQ(FormEnabled(Panel_FRM), TRUE); }},
      {"GetFormPtr", [] { EXPECT_FALSE(GetFormPtr(Panel_FRM).isNull()); }},
      {"GetWindowPtr", [] { EXPECT_FALSE(GetWindowPtr(Panel_FRM).isNull()); }},
      {"GetControlPtr", [] { EXPECT_FALSE(GetControlPtr(Panel_FRM, Ok_BTN).isNull()); }},
      {"GetControlIndex", [] { EXPECT_EQ(GetControlIndex(Panel_FRM, Ok_BTN), 1); }},
      {"GetControlId", [] { EXPECT_EQ(GetControlId(Panel_FRM, 1), Ok_BTN); }},
      {"GetControlValue", [] { EXPECT_EQ(GetControlValue(Panel_FRM, Sound_CHK), 1); }},
      {"SetControlValue", [] { SetControlValue(Panel_FRM, Sound_CHK, 0); }},
      {"EnableControl", [] { EnableControl(Panel_FRM, Ok_BTN, FALSE); }},
      {"DrawControl", [] { DrawControl(Panel_FRM, Ok_BTN); }},
      {"EraseControl", [] { EraseControl(Panel_FRM, Ok_BTN); }},
      {"GetActiveControl", [] { EXPECT_EQ(GetActiveControl(Panel_FRM, 1), Green_PB); }},
      {"GetErrorCode", [] { EXPECT_EQ(GetErrorCode(), kSentinel); }},
      {"SetFieldProperty", [] { SetFieldProperty(Fields_FRM, Name_FLD, kFieldDisabled, 1); }},
      {"DrawField", [] { DrawField(Fields_FRM, Name_FLD); }},
      {"EraseField", [] { EraseField(Fields_FRM, Name_FLD); }},
      {"EraseDisplay", [] { EraseDisplay(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    restart();
    // The panel active, One drawn behind it and remembered in the history.
    draw(One_FRM);
    show(Panel_FRM);
    program([] { PushForm(One_FRM); });
    program([] { InitForm(Fields_FRM); });  // loaded, for the field verbs
    env->trace().clear();
    program([&] {
      apiError = kSentinel;
      c.call();
      EXPECT_EQ(apiError, kSentinel);
    });
  }
}

}  // namespace

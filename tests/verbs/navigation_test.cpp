// Event posting and moving between forms: the records that come out of the queue, field by field.
#include <array>
#include <string>
#include <vector>

#include "scribant/errors.h"
#include "verbs/history.h"
#include "verbs_fixture.h"

namespace {

using verbs_test::event;
using verbs_test::onProgramStack;
using verbs_test::VerbsTest;

using PostEventTest = VerbsTest;

// The whole queued record is compared with event(), which leaves unnamed words 0, so a verb that
// failed to clear a field would show here. The count decides what is copied, up to six words: a
// count of 8 keeps 1 to 6, and a count of 2 followed by 0x11, 0x22, 0x33 queues just the first
// two.
TEST_F(PostEventTest, CopiesTheDataWordsInOrderAndClearsTheRest) {
  struct Case {
    const char* what;
    // A callable rather than a result, so that the post runs inside program() and not while the
    // table is being built.
    std::function<WORD()> post;
    EVENTTYPE expected;
  };
  const Case cases[] = {
      {"no data words", [] { return PostEvent(appStopEvent, 0); }, event(appStopEvent)},
      {"one word", [] { return PostEvent(frmCloseEvent, 1, 0x2001); },
       event(frmCloseEvent, {0x2001})},
      {"two words", [] { return PostEvent(frmOpenEvent, 2, 0x2001, 1); },
       event(frmOpenEvent, {0x2001, 1})},
      {"six words", [] { return PostEvent(300, 6, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xFFFF); },
       event(300, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xFFFF})},
      {"a seventh and eighth word are ignored",
       [] { return PostEvent(301, 8, 1, 2, 3, 4, 5, 6, 7, 8); }, event(301, {1, 2, 3, 4, 5, 6})},
      {"words beyond the count are not read", [] { return PostEvent(302, 2, 0x11, 0x22, 0x33); },
       event(302, {0x11, 0x22})},
      {"a negative type stays as it is", [] { return PostEvent(-2, 1, 0x8000); },
       event(-2, {0x8000})},
      {"the lowest type", [] { return PostEvent(-32768, 0); }, event(-32768)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env->queue().clear();
    env->trace().clear();
    program([&] {
      // Whatever the stack held below SP must not reach the record.
      const machine::FarAddr sp = m.stackPointer();
      // With 0xA5 in the 512 bytes under SP, a field the verb leaves unset reads as 0xA5A5 instead
      // of a lucky 0.
      auto below = m.memory().bytes(sp.byteOffset(-512).linear(), 512);
      std::fill(below.begin(), below.end(), std::uint8_t{0xA5});
      // The caller's bytes right above the record must stay as they are.
      std::array<BYTE, 16> fence;
      fence.fill(0x5A);
      // The fill has to come first so that it cannot overwrite these 0x5A bytes, and the guard has
      // to exist before the verb takes stack space of its own.
      const machine::Local<std::array<BYTE, 16>> guard(fence);
      EXPECT_EQ(c.post(), 0);
      EXPECT_EQ(guard.get(), fence) << "nothing written beyond the record";
    });
    // Equality with a one-element vector also proves that a single event was queued.
    EXPECT_EQ(pending(), std::vector{c.expected});
    const scribant::TraceEntry add = only("EVTADDEVENTTOQUEUE");
    EXPECT_TRUE(onProgramStack(add.arg("event"))) << add.line();
    EXPECT_TRUE(onProgramStack(add.arg("error"))) << add.line();
    // The verb reaches the environment through this one service and calls nothing else.
    EXPECT_EQ(calls(), std::vector<std::string>{"EVTADDEVENTTOQUEUE"});
  }
}

// The injected codes are returned unchanged, with no mapping or clamping, and a refused event must
// not turn up in the queue.
TEST_F(PostEventTest, ReturnsTheQueuesErrorWordAsItIs) {
  struct Case {
    const char* fault;
    WORD code;
  } cases[] = {{"EVTADDEVENTTOQUEUE=1008", 1008},
               {"EVTADDEVENTTOQUEUE=0xFFFF", 0xFFFF},
               {"EVTADDEVENTTOQUEUE=1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    env->faults().clear();
    // Asserted because a fault that was not accepted would leave the checks below testing an
    // ordinary post.
    ASSERT_EQ(env->faults().add(c.fault), std::nullopt);
    program([&] { EXPECT_EQ(PostEvent(frmOpenEvent, 1, 0x2001), c.code); });
    EXPECT_TRUE(pending().empty());
  }
  // The same call succeeds once the faults are gone, and the queue then holds that event alone, so
  // none of the failed posts left anything behind.
  env->faults().clear();
  program([&] { EXPECT_EQ(PostEvent(frmOpenEvent, 1, 0x2001), 0); });
  EXPECT_EQ(pending(), std::vector{event(frmOpenEvent, {0x2001})});
}

class FullQueue : public VerbsTest {
 protected:
  // start() asks for the options when it builds the environment, and it runs from SetUp(), where
  // this override is already in effect. With room for two events, the third post is the first to
  // be refused.
  scribant::Options options() override {
    scribant::Options o;
    o.queueCapacity = 2;
    return o;
  }
};

TEST_F(FullQueue, PostEventAnswersTheQueueFullCode) {
  program([&] {
    EXPECT_EQ(PostEvent(300, 1, 1), 0);
    EXPECT_EQ(PostEvent(300, 1, 2), 0);
    EXPECT_EQ(PostEvent(300, 1, 3), scribant::errors::kQueueFull);
  });
  // The refused post changes nothing: words 1 and 2 stay in order and 3 is dropped. The outer
  // parentheses are needed because the macro would otherwise split its arguments at the comma
  // between the two events.
  EXPECT_EQ(pending(), (std::vector{event(300, {1}), event(300, {2})}));
}

TEST_F(PostEventTest, EventsComeBackThroughEvtGetEventAsPosted) {
  program([&] {
    PostEvent(frmInitEvent, 2, 0x2002, 0);
    PostEvent(frmOpenEvent, 2, 0x2002, 1);
    machine::Local<EVENTTYPE> got;
    // Starts as non-zero, so the 0 checked at the end must have been written by the service.
    machine::Local<WORD> error(0xFFFF);
    EVTGETEVENT(got.far(), error.far());
    EXPECT_EQ(got.get(), event(frmInitEvent, {0x2002, 0}));
    EVTGETEVENT(got.far(), error.far());
    EXPECT_EQ(got.get(), event(frmOpenEvent, {0x2002, 1}));
    EXPECT_EQ(error, 0);
  });
}

using Navigation = VerbsTest;

constexpr FORMID A = One_FRM;
constexpr FORMID B = Two_FRM;

// The answer follows activation alone: 0 at the start, A once it is shown, and still A after B has
// been loaded.
TEST_F(Navigation, GetActiveFormIsTheFormInTheActiveWindow) {
  program([] { EXPECT_EQ(GetActiveForm(), 0) << "the display window holds no form"; });
  show(A);
  program([] { EXPECT_EQ(GetActiveForm(), A); });
  load(B);
  program([] { EXPECT_EQ(GetActiveForm(), A) << "loading does not activate"; });
}

// Each record carries B in data1 while A is the active form, so the answer tells which source was
// used. The limit lies between 20 and 21, and the comparison is signed: 0x7FFF gives B, but -1 and
// -32768 give A.
TEST_F(Navigation, GetEventsObjectTakesData1AboveType20) {
  show(A);
  struct Case {
    SWORD type;
    FORMID expected;
  } cases[] = {
      {21, B},       {frmOpenEvent, B}, {frmCloseEvent, B},
      {0x7FFF, B},   {20, A},           {ctlSelectEvent, A},
      {nilEvent, A}, {-1, A},           {-32768, A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    program([&] {
      machine::Local<EVENTTYPE> e(event(c.type, {B}));
      EXPECT_EQ(GetEventsObject(e.far()), c.expected);
    });
  }
}

struct MoveCase {
  const char* what;
  bool fromForm;  // A is the active form before the move
  // When true, B is loaded beforehand and the verb is expected to post no frmInitEvent.
  bool targetLoaded;
  std::vector<EVENTTYPE> events;
  FORMID pushed;  // what the history holds afterwards (0: nothing)
};

class Moves : public VerbsTest {
 protected:
  // Sets the case's forms up, moves to B with the verb, and checks the events posted and the
  // history.
  void move(const MoveCase& c, void (*verb)(FORMID)) {
    // A fresh environment for each case, since a form loaded or an event left by one case would
    // change what the next one sees.
    restart();
    if (c.fromForm) {
      show(A);
    }
    if (c.targetLoaded) {
      load(B);
    }
    program([&] { verb(B); });
    EXPECT_EQ(pending(), c.events);
    program([&] {
      // The count is read before PopForm() changes it. PopForm() answers 0 for an empty history,
      // so a pushed value of 0 fits both checks.
      EXPECT_EQ(formStackCount, c.pushed != 0 ? 1 : 0);
      EXPECT_EQ(PopForm(), c.pushed);
    });
  }
};

// The close comes first, then the init if B is not loaded, then the open. Without an active form
// there is nothing to close or push, so both the frmCloseEvent and the history entry are absent.
TEST_F(Moves, GotoFormClosesPushesAndOpens) {
  const MoveCase cases[] = {
      {"from a form to one not loaded",
       true,
       false,
       {event(frmCloseEvent, {A}), event(frmInitEvent, {B, 0}), event(frmOpenEvent, {B, 0})},
       A},
      {"from a form to a loaded one",
       true,
       true,
       {event(frmCloseEvent, {A}), event(frmOpenEvent, {B, 0})},
       A},
      {"with no active form",
       false,
       false,
       {event(frmInitEvent, {B, 0}), event(frmOpenEvent, {B, 0})},
       0},
      {"with no active form to a loaded one", false, true, {event(frmOpenEvent, {B, 0})}, 0},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    move(c, GotoForm);
    EXPECT_EQ(env->activeWindow(), c.fromForm ? env->form(A)->window : env->displayWindow())
        << "the move itself is left to the event loop";
  }
}

// Unlike GotoForm, no frmCloseEvent is posted for A, and the open event carries 1 in data2, while
// that of the init event stays 0.
TEST_F(Moves, PopupFormPushesWithoutClosingAndOpensWithData2One) {
  const MoveCase cases[] = {
      {"from a form to one not loaded",
       true,
       false,
       {event(frmInitEvent, {B, 0}), event(frmOpenEvent, {B, 1})},
       A},
      {"from a form to a loaded one", true, true, {event(frmOpenEvent, {B, 1})}, A},
      {"with no active form",
       false,
       false,
       {event(frmInitEvent, {B, 0}), event(frmOpenEvent, {B, 1})},
       0},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    move(c, PopupForm);
    // A is loaded only in these cases; otherwise formRecord(A) would be a null pointer.
    if (c.fromForm) {
      EXPECT_NE(formRecord(A)->formVisible, 0) << "the form underneath stays drawn";
    }
  }
}

TEST_F(Navigation, ReturnFromFormErasesAtOnceAndReopensThePrevious) {
  show(A);
  program([] { PopupForm(B); });
  // Takes the place of handling the popup's events: B becomes active while A stays on the history.
  // The queue and trace are then cleared, so that what follows belongs to ReturnFromForm() alone.
  show(B);
  env->queue().clear();
  env->trace().clear();
  program([] { ReturnFromForm(); });
  EXPECT_EQ(formRecord(B)->formVisible, 0) << "the active form is erased now";
  EXPECT_NE(formRecord(A)->formVisible, 0);
  EXPECT_EQ(pending(), std::vector{event(frmOpenEvent, {A})}) << "one data word";
  EXPECT_EQ(env->trace().count("FRMSETACTIVEFORM"), 0U);
  const std::vector<std::string> names = calls();
  ASSERT_FALSE(names.empty());
  // The event is posted last, after the form has been erased.
  EXPECT_EQ(names.back(), "EVTADDEVENTTOQUEUE");
  // The return used up A's history entry.
  program([] { EXPECT_EQ(PopForm(), 0); });
}

// With nothing to pop there is no form to reopen, so the verb switches the window itself instead
// of posting an event.
TEST_F(Navigation, ReturnFromFormWithAnEmptyHistoryActivatesTheDisplayWindow) {
  show(A);
  program([] { ReturnFromForm(); });
  EXPECT_TRUE(pending().empty());
  EXPECT_EQ(only("FRMSETACTIVEFORM").arg("window"), verbs_test::hex4(env->displayWindow()));
  EXPECT_EQ(env->activeWindow(), env->displayWindow());
  EXPECT_EQ(formRecord(A)->formVisible, 0);
}

TEST_F(Navigation, ReturnFromFormWithNoActiveFormErasesNothing) {
  // Drawn but not activated: the display window stays active, so the verb finds no form to erase,
  // yet it still pops A and asks for it to be opened.
  draw(A);
  program([] {
    PushForm(A);
    ReturnFromForm();
  });
  EXPECT_EQ(env->trace().count("FRMERASEFORM"), 0U);
  EXPECT_NE(formRecord(A)->formVisible, 0);
  EXPECT_EQ(pending(), std::vector{event(frmOpenEvent, {A})});
}

// Entries are closed from the newest down, and appStopEvent follows in each case. In the last one,
// Two_FRM and then Three_FRM are closed; Three_FRM is active, so the clearing ends there and
// One_FRM remains, giving a count of 1.
TEST_F(Navigation, StopClosesTheHistoryThenPostsAppStop) {
  struct Case {
    const char* what;
    std::vector<FORMID> history;
    std::vector<EVENTTYPE> events;
    WORD countAfter;
  } cases[] = {
      {"an empty history", {}, {event(appStopEvent)}, 0},
      {"forms left behind",
       {One_FRM, Two_FRM},
       {event(frmCloseEvent, {Two_FRM}), event(frmCloseEvent, {One_FRM}), event(appStopEvent)},
       0},
      {"the active form in the history ends the clearing there",
       {One_FRM, Three_FRM, Two_FRM},
       {event(frmCloseEvent, {Two_FRM}), event(frmCloseEvent, {Three_FRM}), event(appStopEvent)},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    draw(One_FRM);
    draw(Two_FRM);
    // Shown last, so this is the active form in each case, whether or not the history contains it.
    show(Three_FRM);
    program([&] {
      for (const FORMID id : c.history) {
        PushForm(id);
      }
      Stop();
      EXPECT_EQ(formStackCount, c.countAfter);
    });
    EXPECT_EQ(pending(), c.events);
  }
}

}  // namespace

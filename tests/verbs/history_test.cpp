// The form history stack: the ring of remembered forms, and ClearStack's close events.
#include <vector>

#include "verbs/history.h"
#include "verbs_fixture.h"

namespace {

using verbs_test::event;
using verbs_test::VerbsTest;

// One step on the stack: a push of id, a pop that must answer id, or InitStack.
struct Step {
  // The kind decides how id is read: the form to push, the answer a pop must give, or nothing at
  // all for Init.
  enum Kind { Push, Pop, Init } kind;
  FORMID id;
};

Step push(FORMID id) {
  return {Step::Push, id};
}
Step pop(FORMID expected) {
  return {Step::Pop, expected};
}
Step init() {
  return {Step::Init, 0};
}

// Pushes (or pops, expecting) first, first+1, ... last, in that order; first > last counts down.
std::vector<Step> run(Step::Kind kind, FORMID first, FORMID last) {
  std::vector<Step> steps;
  const int by = first <= last ? 1 : -1;
  // The counter is an int and the end test follows the push, so last is included and a run whose
  // first equals last gives one step. For example, 25 down to 6 gives 20 pops.
  for (int id = first;; id += by) {
    steps.push_back({kind, static_cast<FORMID>(id)});
    if (id == last) {
      break;
    }
  }
  return steps;
}

// Joins step lists so that a case can mix runs with single steps. The left list is taken by value
// and extended, so the caller's own list stays as it was.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An expected raw entry of formStack, addressed by its position in the array and not by its depth
// from the top.
struct Slot {
  WORD index;
  FORMID id;
};

// The steps run in order on a freshly restarted machine, and the expectations are checked once
// after the last one. An empty slots list means that no slot's contents are checked.
struct StackCase {
  const char* what;
  std::vector<Step> steps;
  WORD count;               // formStackCount afterwards
  WORD index;               // formStackIndex afterwards
  std::vector<Slot> slots;  // ring slots that must hold these IDs afterwards
};

using History = VerbsTest;

TEST_F(History, PushPopAndInitFollowTheRing) {
  // The ring has 20 slots, and formStackIndex is where the next push goes. After pushes 1 to 25
  // the index is 25 - 20 = 5 and the count stays at 20, with 1 to 5 overwritten. Twenty pops then
  // give 25 down to 6 and bring the index round to 5 again, so an empty stack need not have index
  // 0.
  const StackCase cases[] = {
      {"pops before any push answer 0 and change nothing", {pop(0), pop(0), pop(0)}, 0, 0, {}},
      {"the last pushed comes back first, then 0",
       {push(0x11), push(0x12), push(0x13), pop(0x13), pop(0x12), pop(0x11), pop(0)},
       0,
       0,
       {}},
      {"beyond 20 entries the oldest are forgotten",
       run(Step::Push, 1, 25) + run(Step::Pop, 25, 6) + std::vector{pop(0), pop(0)},
       0,
       5,
       {}},
      {"a push on a full stack keeps it full", run(Step::Push, 1, 26), 20, 6, {{5, 26}}},
      {"a push on a full stack is the next pop",
       run(Step::Push, 1, 26) + std::vector{pop(26)},
       19,
       5,
       {}},
      {"exactly 20 pushes are all returned",
       run(Step::Push, 1, 20) + run(Step::Pop, 20, 1) + std::vector{pop(0)},
       0,
       0,
       {}},
      {"a popped slot is reused by the next push",
       {push(0x11), pop(0x11), push(0x12), pop(0x12), pop(0)},
       0,
       0,
       {{0, 0x12}}},
      {"popping keeps the slot's contents",
       {push(0x11), push(0x12), pop(0x12)},
       1,
       1,
       {{0, 0x11}, {1, 0x12}}},
      {"InitStack empties the stack but leaves the slots",
       {push(0x11), push(0x12), init(), pop(0), pop(0)},
       0,
       0,
       {{0, 0x11}, {1, 0x12}}},
      {"InitStack after the ring wrapped starts again at slot 0",
       run(Step::Push, 1, 23) + std::vector{init(), push(0x77), pop(0x77), pop(0)},
       0,
       0,
       {{0, 0x77}, {1, 22}, {2, 23}}},
      {"0 is an entry like any other", {push(0), push(0x12), pop(0x12)}, 1, 1, {{0, 0}}},
      {"a pushed 0 pops as 0 and uses up the entry",
       {push(0x11), push(0), pop(0), pop(0x11)},
       0,
       0,
       {}},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.what);
    restart();  // zeroed statics, an empty trace
    program([&] {
      // A marker value that no step may change: even a pop from an empty stack leaves apiError
      // alone.
      apiError = 0xBEEF;
      for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        switch (s.kind) {
          case Step::Push:
            PushForm(s.id);
            break;
          case Step::Pop:
            EXPECT_EQ(PopForm(), s.id) << "pop at step " << i;
            break;
          case Step::Init:
            InitStack();
            break;
        }
      }
      EXPECT_EQ(formStackCount, c.count);
      EXPECT_EQ(formStackIndex, c.index);
      // Read straight from the array, because popped entries and those left behind by InitStack
      // can no longer be reached through PopForm.
      for (const Slot& slot : c.slots) {
        EXPECT_EQ(formStack[slot.index], slot.id) << "slot " << slot.index;
      }
      EXPECT_EQ(apiError, 0xBEEF);
    });
    EXPECT_TRUE(calls().empty()) << "the stack itself calls no service";
  }
}

// The stack's forms: F1, F2, F3 and X, each loaded and shown (enabled) unless a case says not.
constexpr FORMID F1 = One_FRM;
constexpr FORMID F2 = Two_FRM;
constexpr FORMID F3 = Three_FRM;
constexpr FORMID X = Stop_FRM;
// Pushed in one case but never loaded, so it must be dropped from the stack without a close event.
constexpr FORMID kNoSuchForm = 0x7777;

// The last ID in stack is the top entry, so closed lists the forms in the reverse of their push
// order.
struct ClearCase {
  const char* what;
  std::vector<FORMID> stack;       // pushed in this order
  std::vector<FORMID> shown;       // loaded and drawn: enabled
  std::vector<FORMID> loadedOnly;  // loaded, never drawn: not enabled
  FORMID stop;
  std::vector<FORMID> closed;  // the frmCloseEvents posted, in order
  WORD countAfter;
  // Tells which entry is left on top, which the count alone would not show; 0 when the stack is
  // empty.
  FORMID nextPop;
};

TEST_F(History, ClearStackClosesEnabledFormsDownToTheStop) {
  const std::vector<FORMID> all{F1, F2, F3, X};
  // With F1, X, F2, F3 pushed and X as the stop, F3, F2 and X are taken off and closed, leaving F1
  // and a count of 1. The stop is compared by ID whether or not that form is enabled, so an
  // unloaded stop form still ends the clearing but gets no event.
  const ClearCase cases[] = {
      {"an empty stack posts nothing", {}, all, {}, F1, {}, 0, 0},
      {"stops after the stop form, closing it too",
       {F1, X, F2, F3},
       all,
       {},
       X,
       {F3, F2, X},
       1,
       F1},
      {"a stop form not in the stack empties it", {F1, F2, F3}, all, {}, X, {F3, F2, F1}, 0, 0},
      {"ClearStack(0) empties the stack", {F1, F2, F3}, all, {}, 0, {F3, F2, F1}, 0, 0},
      {"a pushed 0 stops ClearStack(0)", {F1, 0, F2}, all, {}, 0, {F2}, 1, F1},
      {"the most recent entry of the stop form ends it",
       {F1, X, F2, X, F3},
       all,
       {},
       X,
       {F3, X},
       3,
       F2},
      {"a stop form loaded but not enabled is not closed, yet stops",
       {F1, X, F2},
       {F1, F2},
       {X},
       X,
       {F2},
       1,
       F1},
      {"a stop form not loaded is not closed, yet stops",
       {F1, X, F2},
       {F1, F2},
       {},
       X,
       {F2},
       1,
       F1},
      {"only the enabled forms are closed",
       {F1, kNoSuchForm, F2, F3},
       {F1, F3},
       {F2},
       0,
       {F3, F1},
       0,
       0},
      {"the same form twice is closed twice", {F1, F2, F1}, all, {}, X, {F1, F2, F1}, 0, 0},
  };
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    for (const FORMID id : c.shown) {
      draw(id);
    }
    for (const FORMID id : c.loadedOnly) {
      load(id);
    }
    // The stack is filled in a run of its own, so that clearing the trace afterwards leaves only
    // the calls ClearStack makes. The apiError marker set here must last until the check after
    // ClearStack.
    program([&] {
      for (const FORMID id : c.stack) {
        PushForm(id);
      }
      apiError = 0xBEEF;
    });
    env->trace().clear();
    program([&] {
      ClearStack(c.stop);
      EXPECT_EQ(formStackCount, c.countAfter);
      EXPECT_EQ(apiError, 0xBEEF);
    });
    std::vector<EVENTTYPE> expected;
    for (const FORMID id : c.closed) {
      expected.push_back(event(frmCloseEvent, {id}));
    }
    // Compares the whole queue, so a missing, extra or misplaced close event fails the case.
    EXPECT_EQ(pending(), expected);
    if (c.stack.empty()) {
      EXPECT_TRUE(calls().empty());
    }
    // Comes last because this pop itself takes an entry off the stack, which would upset the count
    // check above.
    program([&] { EXPECT_EQ(PopForm(), c.nextPop); });
  }
}

}  // namespace

// The event loop and its chain: how events travel and where the error word stops them.
#include <cstdio>
#include <optional>

#include "app_fixture.h"
#include "device/device.h"

namespace app_test {
namespace {

// Runs main on scripted input and judges the loop by the order of service calls in the trace.
// SetUp places the resources and boots, so a test has to add its faults and then start the run. An
// event is fetched with EVTGETEVENT, goes through the program's handlers and ends in
// FRMHANDLEEVENT; what follows a given fetch is found with nthGet and namesAfter. An error on the
// way brings up a notice, whose answer decides between going on and shutting down. The close event
// is tested apart from the loop, by a direct call of its handler.
class Loop : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    placeResources("APPS/LOCK.EXE");
    boot();
  }
  // The trace entry of the nth EVTGETEVENT (from 1), by position.
  std::size_t nthGet(std::size_t n) const {
    std::size_t seen = 0;
    const auto& entries = env->trace().entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The order of the two conditions matters: seen goes up for fetches alone, while i counts
      // the entries of every service.
      if (entries[i].service == "EVTGETEVENT" && ++seen == n) {
        return i;
      }
    }
    // Records the failure without leaving the function, which has to return a value; FAIL would
    // not compile here.
    ADD_FAILURE() << "no EVTGETEVENT number " << n;
    return entries.size();
  }
  std::vector<std::string> namesAfter(std::size_t position, std::size_t count) const {
    // Starts behind the entry at position. With fewer than count names left the result is shorter,
    // so a comparison fails instead of reading past the end.
    const auto names = env->trace().names(position + 1);
    return std::vector<std::string>(
        names.begin(), names.begin() + static_cast<long>(std::min(count, names.size())));
  }
};

TEST_F(Loop, ExitQueuesTheStopEventAndTheLoopEndsOnlyAfterItPassedTheWholeChain) {
  // The second tap is bait: had the loop gone on taking input after Exit, the lock button would be
  // inverted.
  const machine::RunResult r = runMain(std::string(kTapExit) + kTapLock);
  EXPECT_EQ(r.status, 0);
  const auto& entries = env->trace().entries();
  // The size stands for "not found" and is ruled out by the assertion after the search.
  std::size_t stopGet = entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].service == "EVTGETEVENT" && entries[i].hasNote("appStopEvent")) {
      stopGet = i;
      break;
    }
  }
  ASSERT_LT(stopGet, entries.size());
  // The stop event came from the queue, posted by Stop, not from the end of input.
  EXPECT_FALSE(entries[stopGet].hasNote("no more input"));
  // Its type lies above 20, so no form lookup is needed to see that it is not the lock form's.
  EXPECT_EQ(namesAfter(stopGet, 4),
            (std::vector<std::string>{"FRMHANDLEEVENT", "RSCCLOSERESOURCEFILE", "PADTERMINATE",
                                      "KBDUIENABLE"}));
  EXPECT_TRUE(entries[stopGet + 1].hasNote("appStopEvent"));
  // The tap after the exit was never taken.
  EXPECT_EQ(env->trace().count("WININVERTRECTANGLE"), 0U);
  EXPECT_EQ(player->line(), 1);
}

TEST_F(Loop, TheStartEventGoesToTheFormBeforeTheLoopOpensIt) {
  runMain();
  const std::size_t first = nthGet(1);
  ASSERT_TRUE(env->trace().entries()[first].hasNote("appStartEvent"));
  // CurrentFormHandleEvent (no form: GetEventsObject gives data1 0), then GotoForm, then
  // the environment's default handling, with no notice on the way.
  const auto names = namesAfter(first, 5);
  EXPECT_EQ(names,
            (std::vector<std::string>{"WINGETACTIVEWINDOW", "FRMGETFORMID", "FRMGETWINDOWHANDLE",
                                      "EVTADDEVENTTOQUEUE", "EVTADDEVENTTOQUEUE"}));
  EXPECT_TRUE(notices().empty());
  // posted[0] is the start event itself, queued before the first fetch. The two that follow are
  // the form's init and open events, queued in that order.
  const auto posted = env->trace().of("EVTADDEVENTTOQUEUE");
  ASSERT_GE(posted.size(), 3U);
  EXPECT_TRUE(posted[1]->hasNote("frmInitEvent data1=0x8002 Latchet_FRM data2=0x0000"));
  EXPECT_TRUE(posted[2]->hasNote("frmOpenEvent data1=0x8002 Latchet_FRM data2=0x0000"));
}

TEST_F(Loop, AFailedEventFetchAnsweredWithExitEndsTheLoopBeforeAnyHandler) {
  // Error 1008 on the second fetch. The first one succeeds and delivers the start event.
  env->faults().add("EVTGETEVENT", {1008, 2});
  const machine::RunResult r = runMain("key Escape\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(notices(), (std::vector<std::string>{"Scribant! Error 1008"}));
  // FRMHANDLEEVENT is missing between the notice and the shutdown, so nothing was handled after
  // the failed fetch.
  EXPECT_EQ(namesAfter(nthGet(2), 4),
            (std::vector<std::string>{"WINDISPLAYNOTICE", "RSCCLOSERESOURCEFILE", "PADTERMINATE",
                                      "KBDUIENABLE"}));
}

TEST_F(Loop, AFailedEventFetchAnsweredWithContinueFetchesAgainWithoutHandlingTheRecord) {
  env->faults().add("EVTGETEVENT", {1008, 2});
  const machine::RunResult r = runMain("key Enter\n");
  EXPECT_EQ(r.status, 0);
  // The record still holds the start event; it is not handed down the chain a second time.
  EXPECT_EQ(namesAfter(nthGet(2), 2),
            (std::vector<std::string>{"WINDISPLAYNOTICE", "EVTGETEVENT"}));
  // Each fetch but the failed one ends in the default handling, hence one less.
  EXPECT_EQ(env->trace().count("FRMHANDLEEVENT"), env->trace().count("EVTGETEVENT") - 1);
}

// Input for a whole session (lock, unlock, exit) that answers every notice with "Continue",
// whenever one comes up.
class ContinuingDevice final : public device::Device {
 public:
  explicit ContinuingDevice(scribant::Environment& env) : env_(env) {}
  std::optional<device::Input> next() override {
    const auto& entries = env_.trace().entries();
    // While a notice waits for its answer, its call is the last entry of the trace. The Enter key
    // is supplied without moving at_, so the notice uses up none of the session's pen input.
    if (!entries.empty() && entries.back().service == "WINDISPLAYNOTICE") {
      return stamped(device::Input::press(device::Key::Enter));
    }
    if (at_ >= kSession.size()) {
      return std::nullopt;
    }
    return stamped(kSession[at_++]);
  }
  std::uint32_t now() const override { return clock_; }

 private:
  device::Input stamped(device::Input in) {
    // Stamps run 0, 1, 2 and so on across pen and key input alike, and now() gives the stamp the
    // next input will get.
    in.time = clock_++;
    return in;
  }
  static constexpr auto pen = device::Input::pen;
  // Three taps, each a pen down and a pen up at one spot: the lock button twice, then Exit, at the
  // positions of kTapLock and kTapExit.
  inline static const std::vector<device::Input> kSession = {
      pen(device::Input::Kind::PenDown, 320, 200), pen(device::Input::Kind::PenUp, 320, 200),
      pen(device::Input::Kind::PenDown, 320, 200), pen(device::Input::Kind::PenUp, 320, 200),
      pen(device::Input::Kind::PenDown, 320, 340), pen(device::Input::Kind::PenUp, 320, 340)};
  // Not owned. The environment must outlive the device, which looks at its trace on each request
  // for input.
  scribant::Environment& env_;
  std::size_t at_ = 0;
  std::uint32_t clock_ = 0;
};

TEST_F(Loop, WhicheverFetchFailsEveryEventIsHandledOnceWhenTheUserContinues) {
  struct Session {
    int status = -1;
    std::size_t fetches = 0, handled = 0, inverts = 0, stops = 0;
    std::vector<std::string> notices;
  };
  // A session on a fresh machine, with the nth fetch failing (0: none).
  const auto session = [&](std::uint32_t failing) {
    // Gives each session a new environment, without the faults and trace of the one before. The
    // resources stay in place, since the drive's directory is kept.
    boot();
    if (failing != 0) {
      env->faults().add("EVTGETEVENT", {1008, failing});
    }
    ContinuingDevice device(*env);
    env->attach(&device);
    Session s;
    s.status = m.runProgram(&latchet::main).status;
    const scribant::Trace& t = env->trace();
    s.fetches = t.count("EVTGETEVENT");
    s.handled = t.count("FRMHANDLEEVENT");
    s.inverts = t.count("WININVERTRECTANGLE");
    // Form events are posted through the same service, so the stop events have to be picked out by
    // their note.
    for (const scribant::TraceEntry* e : t.of("EVTADDEVENTTOQUEUE")) {
      s.stops += e->hasNote("appStopEvent") ? 1U : 0U;
    }
    s.notices = notices();
    // The environment lives on after this lambda and the device does not, so it must be detached
    // before it goes out of scope.
    env->attach(nullptr);
    return s;
  };
  // The session without a fault sets the measure: how many fetches there are to fail, and the
  // handled count that every faulty session must reach.
  const Session clean = session(0);
  ASSERT_EQ(clean.status, 0);
  ASSERT_EQ(clean.inverts, 2U);
  ASSERT_EQ(clean.stops, 1U);
  ASSERT_EQ(clean.handled, clean.fetches);
  // The first fetch (nothing fetched before it), those right after a selection of the lock
  // button and of Exit, and every other.
  for (std::uint32_t n = 1; n <= clean.fetches; ++n) {
    SCOPED_TRACE(testing::Message() << "fetch " << n << " fails");
    const Session s = session(n);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.notices, std::vector<std::string>{"Scribant! Error 1008"});
    // The failed fetch is made again, which adds one fetch but no handled event.
    EXPECT_EQ(s.fetches, clean.fetches + 1);
    EXPECT_EQ(s.handled, clean.handled);
    EXPECT_EQ(s.inverts, 2U) << "each selection of the lock button inverts it once";
    EXPECT_EQ(s.stops, 1U) << "the selection of Exit stops once";
  }
}

TEST_F(Loop, TheCloseEventClosesItsFormAndLeavesNoErrorWhateverApiErrorHolds) {
  struct Case {
    const char* what;
    WORD earlier;  // what apiError holds when the close event comes
  } cases[] = {{"no earlier error", 0}, {"an earlier load failed", 1006}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Boots again for each case, because the previous one has left the form closed.
    openLockForm();
    // Noted before the close event, to compare with the window that is erased.
    const WORD window = env->form(Latchet_FRM)->window;
    ASSERT_EQ(env->form(Latchet_FRM)->record->formVisible, 1);
    BOOLEAN handled = 0xFF;
    WORD error = 0xFFFF;
    program([&] {
      apiError = c.earlier;
      EVENTTYPE e{};
      e.eType = frmCloseEvent;
      e.data1 = Latchet_FRM;
      machine::Local<EVENTTYPE> event(e);
      machine::Local<WORD> errorWord(0xFFFF);
      // Calls the handler directly, so apiError reaches it exactly as set above, with no service
      // call of the loop in between.
      handled = latchet::CodeStartHandleEvent(event.far(), errorWord.far());
      error = errorWord;
    });
    EXPECT_EQ(handled, FALSE);
    EXPECT_EQ(error, 0);
    const auto erased = env->trace().of("FRMERASEFORM");
    ASSERT_EQ(erased.size(), 1U);
    char shown[8];
    // Written the way the trace prints a word, such as 0x001A; with the closing zero that takes 7
    // of the 8 characters.
    std::snprintf(shown, sizeof shown, "0x%04X", window);
    EXPECT_EQ(erased[0]->arg("window"), shown);
    EXPECT_EQ(env->form(Latchet_FRM)->record->formVisible, 0);
  }
}

TEST_F(Loop, AFailingLoadShowsTheNoticeBeforeTheDefaultHandling) {
  // Error 1006 on the first load; a second load would succeed.
  env->faults().add("FRMINITFORM", {1006, 1});
  const machine::RunResult r = runMain("key Escape\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(notices(), (std::vector<std::string>{"Scribant! Error 1006"}));
  const auto names = callsFrom("FRMINITFORM");
  // Had the init event gone on to its default handling, FRMHANDLEEVENT would stand between the
  // load and the notice, or between the notice and the shutdown.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
            (std::vector<std::string>{"FRMINITFORM", "WINDISPLAYNOTICE", "RSCCLOSERESOURCEFILE"}));
}

TEST_F(Loop, AfterContinuingAFailedLoadTheOpenEventLoadsTheFormAfterAll) {
  env->faults().add("FRMINITFORM", {1006, 1});
  const machine::RunResult r = runMain("key Enter\n");
  EXPECT_EQ(r.status, 0);
  const auto names = callsFrom("FRMINITFORM");
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
            (std::vector<std::string>{"FRMINITFORM", "WINDISPLAYNOTICE", "FRMHANDLEEVENT"}));
  // The first load fails on the init event. The open event was queued along with it and is still
  // to come, and since the form is not loaded by then, it loads it.
  EXPECT_EQ(env->trace().count("FRMINITFORM"), 2U);
  ASSERT_NE(env->form(0x8002), nullptr);
  EXPECT_EQ(env->form(0x8002)->record->formVisible, 1);
}

TEST_F(Loop, ANoticeThatCannotBeShownEndsTheLoopWithTheMessageOnStandardOutput) {
  env->faults().add("EVTGETEVENT", {1008, 2});
  // With the notice failing too, the user cannot be asked, and CheckError answers "stop" by
  // itself.
  env->faults().add("WINDISPLAYNOTICE", {1010, 0});
  const machine::RunResult r = runMain();
  EXPECT_EQ(r.status, 0);
  // The message shows up on the console because the program's exit flushes standard output;
  // nothing is added to it, not even a line end.
  EXPECT_EQ(m.console().captured(), "Scribant! Error 1008");
  EXPECT_EQ(env->trace().count("EVTGETEVENT"), 2U);
}

}  // namespace
}  // namespace app_test

// The event loop and its chain: how events travel and where the error word stops them.
#include "app_fixture.h"

namespace app_test {
namespace {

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
      if (entries[i].service == "EVTGETEVENT" && ++seen == n) {
        return i;
      }
    }
    ADD_FAILURE() << "no EVTGETEVENT number " << n;
    return entries.size();
  }
  std::vector<std::string> namesAfter(std::size_t position, std::size_t count) const {
    const auto names = env->trace().names(position + 1);
    return std::vector<std::string>(
        names.begin(), names.begin() + static_cast<long>(std::min(count, names.size())));
  }
};

TEST_F(Loop, ExitQueuesTheStopEventAndTheLoopEndsOnlyAfterItPassedTheWholeChain) {
  const machine::RunResult r = runMain(std::string(kTapExit) + kTapLock);
  EXPECT_EQ(r.status, 0);
  const auto& entries = env->trace().entries();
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
  const auto posted = env->trace().of("EVTADDEVENTTOQUEUE");
  ASSERT_GE(posted.size(), 3U);
  EXPECT_TRUE(posted[1]->hasNote("frmInitEvent data1=0x8002 data2=0x0000"));
  EXPECT_TRUE(posted[2]->hasNote("frmOpenEvent data1=0x8002 data2=0x0000"));
}

TEST_F(Loop, AFailedEventFetchAnsweredWithExitEndsTheLoopBeforeAnyHandler) {
  env->faults().add("EVTGETEVENT", {1008, 2});
  const machine::RunResult r = runMain("key Escape\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(notices(), (std::vector<std::string>{"Scribant! Error 1008"}));
  EXPECT_EQ(namesAfter(nthGet(2), 4),
            (std::vector<std::string>{"WINDISPLAYNOTICE", "RSCCLOSERESOURCEFILE", "PADTERMINATE",
                                      "KBDUIENABLE"}));
}

TEST_F(Loop, AFailedEventFetchAnsweredWithContinueStillDispatchesTheRecord) {
  env->faults().add("EVTGETEVENT", {1008, 2});
  const machine::RunResult r = runMain("key Enter\n");
  EXPECT_EQ(r.status, 0);
  // The record still holds the start event: it goes down the chain again.
  const auto after = namesAfter(nthGet(2), 4);
  EXPECT_EQ(after, (std::vector<std::string>{"WINDISPLAYNOTICE", "WINGETACTIVEWINDOW",
                                             "FRMGETFORMID", "FRMGETWINDOWHANDLE"}));
  EXPECT_EQ(env->trace().count("FRMHANDLEEVENT"), env->trace().count("EVTGETEVENT"));
}

TEST_F(Loop, AFailingLoadShowsTheNoticeBeforeTheDefaultHandling) {
  env->faults().add("FRMINITFORM", {1006, 1});
  const machine::RunResult r = runMain("key Escape\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(notices(), (std::vector<std::string>{"Scribant! Error 1006"}));
  const auto names = callsFrom("FRMINITFORM");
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
  EXPECT_EQ(env->trace().count("FRMINITFORM"), 2U);
  ASSERT_NE(env->form(0x8002), nullptr);
  EXPECT_EQ(env->form(0x8002)->record->formVisible, 1);
}

TEST_F(Loop, ANoticeThatCannotBeShownEndsTheLoopWithTheMessageOnStandardOutput) {
  env->faults().add("EVTGETEVENT", {1008, 2});
  env->faults().add("WINDISPLAYNOTICE", {1010, 0});
  const machine::RunResult r = runMain();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(m.console().captured(), "Scribant! Error 1008");
  EXPECT_EQ(env->trace().count("EVTGETEVENT"), 2U);
}

}  // namespace
}  // namespace app_test

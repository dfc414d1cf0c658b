// The loop's chain when a handler claims an event and leaves an error: the handlers behind it
// are skipped, and the check after every skipped step shows the same error again. No handler of
// the lock application claims events, so this test links its own form handler in place of the
// application's (each handler is a link unit of its own).
#include "app_fixture.h"
#include "machine/program.h"

namespace latchet {

// Claims the start event and reports error 38 for it; leaves every other event alone.
BOOLEAN CurrentFormHandleEvent(FarPtr<EVENTTYPE> event, ERRORPTR error) {
  error.set(0);
  if (event->eType == appStartEvent) {
    error.set(38);
    return TRUE;
  }
  return FALSE;
}

}  // namespace latchet

namespace app_test {
namespace {

class Chain : public AppTest {};

TEST_F(Chain, AClaimedEventWithAnErrorIsShownAfterEachSkippedStep) {
  placeResources("APPS/LOCK.EXE");
  boot();
  const machine::RunResult r = runMain("key Enter\nkey Enter\nkey Enter\nkey Enter\n");
  EXPECT_EQ(r.status, 0);
  // After the handler's step and after each of the three skipped steps.
  EXPECT_EQ(notices(), std::vector<std::string>(4, "Scribant! Error 38"));
  // Neither GotoForm nor the default handling saw the start event.
  EXPECT_EQ(env->trace().count("EVTADDEVENTTOQUEUE"), 1U);
  const auto handled = env->trace().of("FRMHANDLEEVENT");
  ASSERT_EQ(handled.size(), 1U);
  EXPECT_TRUE(handled[0]->hasNote("appStopEvent"));
}

TEST_F(Chain, ExitAtTheFirstNoticeStopsTheLoop) {
  placeResources("APPS/LOCK.EXE");
  boot();
  const machine::RunResult r = runMain("key Escape\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(notices().size(), 1U);
  EXPECT_EQ(env->trace().count("FRMHANDLEEVENT"), 0U);
}

}  // namespace
}  // namespace app_test

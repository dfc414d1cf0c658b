// Start-up, shutdown and entry.
#include "../gate/responder.h"
#include "app_fixture.h"

namespace app_test {
namespace {

using gate_test::Responder;

class Startup : public AppTest {};

TEST_F(Startup, OpensItsOwnFileAndShowsTheLockFormThenShutsDownInOrder) {
  placeResources("APPS/LOCK.EXE");
  boot();
  const machine::RunResult r = runMain();
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(m.console().captured(), "");
  const auto names = env->trace().names();
  const std::vector<std::string> start(names.begin(), names.begin() + 4);
  EXPECT_EQ(start, (std::vector<std::string>{"KBDUIDISABLE", "PADINITIALIZE", "RSCOPENRESOURCEFILE",
                                             "EVTADDEVENTTOQUEUE"}));
  EXPECT_EQ(env->trace().count("RSCOPENRESOURCEFILE"), 1U);
  const auto end = std::vector<std::string>(names.end() - 3, names.end());
  EXPECT_EQ(end, (std::vector<std::string>{"RSCCLOSERESOURCEFILE", "PADTERMINATE", "KBDUIENABLE"}));
  EXPECT_EQ(env->trace().of("RSCCLOSERESOURCEFILE").front()->arg("rscFileId"), "0x0001");
  // The start event brought up the lock form through the loop.
  const std::vector<std::string> show{"FRMERASEFORM", "FRMDRAWFORM", "FRMSETACTIVEFORM"};
  EXPECT_NE(std::search(names.begin(), names.end(), show.begin(), show.end()), names.end());
  EXPECT_EQ(env->trace().count("FRMINITFORM"), 1U);
  EXPECT_EQ(env->form(0x8002)->record->formVisible, 1);
  EXPECT_TRUE(notices().empty());
}

TEST_F(Startup, TheSecondNameReplacesTheLastThreeCharactersOfThePath) {
  struct Case {
    std::string path;        // argv[0]
    std::string place;       // where the resources are, on drive C:
    std::string secondOpen;  // the path of the second open, "" for none
  } cases[] = {
      {"C:\\APPS\\LOCK.EXE", "APPS/LOCK.Rsc", "C:\\APPS\\LOCK.Rsc"},
      {"C:\\APPS\\PROGRAM", "APPS/PROGRsc", "C:\\APPS\\PROGRsc"},
      {"C:\\APPS\\LOCK.EXE", "APPS/LOCK.EXE", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TearDown();
    SetUp();
    placeResources(c.place);
    boot({c.path});
    const machine::RunResult r = runMain();
    EXPECT_EQ(r.status, 0);
    const auto opens = env->trace().of("RSCOPENRESOURCEFILE");
    ASSERT_EQ(opens.size(), c.secondOpen.empty() ? 1U : 2U);
    EXPECT_TRUE(opens[0]->hasNote("path \"" + c.path + "\""));
    if (!c.secondOpen.empty()) {
      EXPECT_TRUE(opens[1]->hasNote("path \"" + c.secondOpen + "\""));
      EXPECT_EQ(opens[1]->error, 0);
      // The file that is closed at the end is the second attempt's.
      EXPECT_EQ(env->trace().of("RSCCLOSERESOURCEFILE")[0]->arg("rscFileId"), opens[1]->result);
    }
    EXPECT_TRUE(notices().empty());
  }
}

TEST_F(Startup, WhenBothOpensFailTheNoticeComesBeforeAnyEventAndExitEndsWithStatusZero) {
  boot();
  const machine::RunResult r = runMain("key Escape\n");  // "Exit"
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(env->trace().count("RSCOPENRESOURCEFILE"), 2U);
  EXPECT_EQ(notices(), (std::vector<std::string>{"Error 2: " + std::string(std::strerror(2))}));
  EXPECT_EQ(env->trace().count("EVTGETEVENT"), 0U);
  // The start event was queued all the same; shutdown closes what the failed open returned.
  EXPECT_EQ(env->trace().count("EVTADDEVENTTOQUEUE"), 1U);
  EXPECT_EQ(env->trace().of("RSCCLOSERESOURCEFILE")[0]->arg("rscFileId"), "0x0000");
}

TEST_F(Startup, WhenBothOpensFailTheSecondAttemptsCodeIsShownAndItsIdClosed) {
  // Each attempt answers an ID of its own and a code of its own; the notice cannot be shown,
  // so the message goes to standard output and the program shuts down.
  m.boot();
  Responder responder(m, 0x60, 0x2000);
  const auto& open = *gate::findService("RSCOPENRESOURCEFILE");
  const auto& close = *gate::findService("RSCCLOSERESOURCEFILE");
  const auto& notice = *gate::findService("WINDISPLAYNOTICE");
  responder.answer(open.number, std::vector<Responder::Answer>{{0x0011, 0, 2}, {0x0022, 0, 1012}});
  responder.answer(notice.number, Responder::Answer{0, 0, 1010});
  m.loadProgram({"C:\\APPS\\LOCK.EXE"});
  const machine::RunResult r = m.runProgram(&latchet::main);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(responder.callsOf(open.number), 2U);
  EXPECT_EQ(m.console().captured(), "Scribant! Error 1012");
  ASSERT_EQ(responder.callsOf(close.number), 1U);
  for (const Responder::Call& c : responder.calls()) {
    if (c.regs.ax == close.number) {
      const std::size_t at = close.argOffset(0) - 4U;  // the arguments start after the return
      EXPECT_EQ(c.args[at] | c.args[at + 1] << 8, 0x0022);
    }
  }
}

TEST_F(Startup, ContinuingAfterAFailedOpenRunsTheLoopWithTheStartEventQueued) {
  boot();
  const machine::RunResult r = runMain("key Enter\nkey Escape\n");
  EXPECT_EQ(r.status, 0);
  // The form cannot be loaded without a resource file: the second notice says so.
  EXPECT_EQ(notices(), (std::vector<std::string>{"Error 2: " + std::string(std::strerror(2)),
                                                 "Scribant! Error 1006"}));
  EXPECT_GE(env->trace().count("EVTGETEVENT"), 1U);
}

TEST_F(Startup, APathShorterThanThreeCharactersHasNoSecondName) {
  boot({"AB"});
  runMain("key Escape\n");
  EXPECT_EQ(env->trace().count("RSCOPENRESOURCEFILE"), 1U);
}

TEST_F(Startup, NoMemoryForThePathCopyMeansNoSecondAttempt) {
  boot();
  m.dos().setOutOfMemory(true);
  runMain("key Escape\n");
  EXPECT_EQ(env->trace().count("RSCOPENRESOURCEFILE"), 1U);
  EXPECT_EQ(notices().size(), 1U);
}

TEST_F(Startup, TheKeyboardInterfaceIsTurnedBackOnOnlyIfItWasOn) {
  placeResources("APPS/LOCK.EXE");
  scribant::Options off;
  off.keyboardUiEnabled = false;
  boot({"C:\\APPS\\LOCK.EXE"}, off);
  EXPECT_EQ(runMain().status, 0);
  EXPECT_EQ(env->trace().count("KBDUIENABLE"), 0U);
  EXPECT_FALSE(env->keyboardUiEnabled());
}

TEST_F(Startup, WithoutAnEnvironmentItSaysSoAndEndsWith255) {
  m.boot();
  m.loadProgram({"C:\\APPS\\LOCK.EXE"});
  const machine::RunResult r = m.runProgram(&latchet::main);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(m.console().captured(), "Scribant! initialization error: 9000\n");
}

TEST_F(Startup, AnInitialisationErrorEndsWithTheCodeLessNineThousandButNeverZero) {
  struct Case {
    WORD code;
    int status;
  } cases[] = {{9001, 1}, {8999, 255}, {9300, 44}, {9256, 255}, {1, 217}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    m.boot();
    Responder responder(m, 0x60, 0x2000);
    responder.answer(0, {c.code, 0});
    m.loadProgram({"C:\\APPS\\LOCK.EXE"});
    const machine::RunResult r = m.runProgram(&latchet::main);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(m.console().captured(),
              "Scribant! initialization error: " + std::to_string(c.code) + "\n");
    // Nothing is undone on this path: no termination, no keyboard interface turned back on.
    EXPECT_EQ(responder.calls().size(), 2U);  // KBDUIDISABLE, PADINITIALIZE
  }
}

TEST_F(Startup, WithNoArgumentsTheFirstServiceEndsTheProgramThroughTheGate) {
  placeResources("APPS/LOCK.EXE");
  boot({});
  const machine::RunResult r = runMain();
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(m.console().captured(), "Scribant API library not present or initialized\r\n");
  EXPECT_TRUE(env->trace().entries().empty());
}

}  // namespace
}  // namespace app_test

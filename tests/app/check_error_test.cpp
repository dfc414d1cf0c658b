// CheckError: the message, the notice's arguments, and the answer.
#include <cstring>

#include "app_fixture.h"
#include "gate/services.h"

namespace app_test {
namespace {

// Drives latchet::CheckError and reads back the notice it puts up. SetUp boots the machine and
// initialises the environment in a program run of its own, which has to come before the first
// check. Each call of check loads a script as the user's answer, runs CheckError as the program
// and hands back what it returned: TRUE for "Exit", FALSE for "Continue" or for no error. The
// tests then read the notice from the trace, or the message from the C library's output buffer
// when no notice could be shown.
class Check : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    boot();
    ASSERT_FALSE(m.runAsProgram([] { ASSERT_EQ(PADINITIALIZE(), 0); }).exited);
  }
  // CheckError(code) with the script answering the notice.
  BOOLEAN check(WORD code, const std::string& script) {
    play(script);
    // 0xFF is neither TRUE nor FALSE, so a run that ends before the assignment cannot pass for an
    // answer.
    BOOLEAN stop = 0xFF;
    EXPECT_FALSE(m.runAsProgram([&] { stop = latchet::CheckError(code); }).exited);
    return stop;
  }
};

TEST_F(Check, TheMessageAndTheAnswer) {
  const std::string two = std::string("Error 2: ") + std::strerror(2);
  const std::string thirtySeven = std::string("Error 37: ") + std::strerror(37);
  // Codes 37 and 38 stand on either side of a border: up to 37 the text is the C library's, as in
  // "Error 37: ...", and from 38 on it is "Scribant! Error 38" with the bare number.
  struct Case {
    WORD code;
    const char* answer;
    BOOLEAN stop;
    std::string message;  // "" for no notice
  } cases[] = {
      {0, "", FALSE, ""},
      {2, "key Escape\n", TRUE, two},
      {2, "key Enter\n", FALSE, two},
      {37, "key Enter\n", FALSE, thirtySeven},
      {38, "key Escape\n", TRUE, "Scribant! Error 38"},
      {9000, "key Enter\n", FALSE, "Scribant! Error 9000"},
      {1006, "key Escape\n", TRUE, "Scribant! Error 1006"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // notices() collects from the whole trace, so the notices of earlier cases have to go first.
    env->trace().clear();
    EXPECT_EQ(check(c.code, c.answer), c.stop);
    EXPECT_EQ(notices(),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(m.console().captured(), "");
  }
}

TEST_F(Check, TheNoticeIsCalledWithTheButtonsAndTheTitle) {
  check(38, "key Enter\n");
  const scribant::TraceEntry& e = *env->trace().of("WINDISPLAYNOTICE").at(0);
  EXPECT_EQ(e.arg("reservedPtr"), "null");
  EXPECT_EQ(e.arg("messageLen"), "0x0012");  // "Scribant! Error 38"
  // The lengths passed leave out the closing zero: 8 for "Continue", 4 for "Exit". The zero is
  // there all the same, which the reads of 9 and 5 characters below confirm.
  EXPECT_EQ(e.arg("button1Len"), "0x0008");
  EXPECT_EQ(e.arg("button2Len"), "0x0004");
  // The trace gives a far pointer as hexadecimal "segment:offset". The text is fetched through it
  // after CheckError has returned, so this works for strings that outlive the call.
  const auto text = [&](const std::string& name, std::size_t length) {
    unsigned seg = 0, off = 0;
    std::sscanf(e.arg(name).c_str(), "%X:%X", &seg, &off);
    return m.memory().readText(FarPtr<void>(static_cast<WORD>(seg), static_cast<WORD>(off)),
                               length);
  };
  EXPECT_EQ(text("button1", 9), std::string("Continue\0", 9));
  EXPECT_EQ(text("button2", 5), std::string("Exit\0", 5));
  EXPECT_EQ(text("title", 8), std::string("Warning\0", 8));
}

TEST_F(Check, ADescriptionLongerThanEightyCharactersIsCutToEighty) {
  const std::string longText(100, 'd');
  m.crt().errorTexts[5] = longText;
  check(5, "key Enter\n");
  // The limit applies to the description alone: 9 characters of "Error 5: " and 80 of the 100 make
  // a message of 89.
  EXPECT_EQ(notices(), (std::vector<std::string>{"Error 5: " + std::string(80, 'd')}));
}

TEST_F(Check, ANoticeThatCannotBeShownPutsTheMessageOnStandardOutputAndStops) {
  struct Case {
    const char* why;
    const char* fault;
  } cases[] = {{"the notice fails", "WINDISPLAYNOTICE=1009"}, {"no input to answer it", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The fault of the first case would otherwise still be set in the second, which is about a
    // working notice with an empty script.
    env->faults().clear();
    if (c.fault != nullptr) {
      env->faults().add(c.fault);
    }
    m.crt().stdoutBuffer.clear();
    m.console().clear();
    EXPECT_EQ(check(38, ""), TRUE);
    // Written to the C library's standard output, with no line end; exit flushes it.
    EXPECT_EQ(m.crt().stdoutBuffer, "Scribant! Error 38");
  }
}

}  // namespace
}  // namespace app_test

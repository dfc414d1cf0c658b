// --gremlins and --horde on the lock application, through the simulator's command line: the
// same seed gives the same run byte for byte; a horde finds a planted failure, writes the input
// that led there and a shrunk script, both of which replay to the same failure; the summary.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <tuple>

#include "app/latchet.h"
#include "gate/services.h"
#include "machine/program.h"
#include "simulator/horde.h"
#include "simulator/options.h"
#include "simulator/run.h"
#include "tests/support/temp_dir.h"
#include "verbs/verbs.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Runs the lock application with the options in dir as the current directory; the status, and
// what went to standard output.
struct Ran {
  int status = -1;
  std::string out;
};

class Gremlins : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = fs::current_path();
    fs::current_path(dir.path());
  }
  void TearDown() override { fs::current_path(before_); }

  Ran run(const std::vector<std::string>& args) {
    const simulator::ParsedOptions parsed = simulator::parseOptions(args);
    EXPECT_EQ(parsed.error, "");
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    Ran ran;
    ran.status = simulator::run(parsed.options, &latchet::main, LATCHET_RSC, "latchet");
    std::cout.rdbuf(old);
    ran.out = captured.str();
    return ran;
  }

  // The lines of a service in a trace file.
  static std::vector<std::string> linesOf(const std::string& trace, const std::string& service) {
    std::istringstream in(TempDir::read(trace));
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
      if (line.find(" " + service + "(") != std::string::npos) {
        found.push_back(line);
      }
    }
    return found;
  }

  TempDir dir;

 private:
  fs::path before_;
};

TEST_F(Gremlins, TheSameSeedGivesTheSameRunByteForByte) {
  for (const char* seed : {"5:400", "6:400"}) {
    const std::string name = std::string(seed).substr(0, 1);
    ASSERT_EQ(
        run({"--gremlins", seed, "--trace", name + "a.trace", "--snap", name + "a.png"}).status, 0);
    ASSERT_EQ(
        run({"--gremlins", seed, "--trace", name + "b.trace", "--snap", name + "b.png"}).status, 0);
    EXPECT_EQ(TempDir::read(name + "a.trace"), TempDir::read(name + "b.trace")) << seed;
    EXPECT_EQ(TempDir::read(name + "a.png"), TempDir::read(name + "b.png")) << seed;
    EXPECT_GE(linesOf(name + "a.trace", "EVTGETEVENT").size(), 5U);
  }
  EXPECT_NE(TempDir::read("5a.trace"), TempDir::read("6a.trace"));
}

TEST_F(Gremlins, ARecordOfAGremlinRunReplaysIt) {
  ASSERT_EQ(run({"--gremlins", "11:300", "--trace", "g.trace", "--record", "g.script"}).status, 0);
  ASSERT_EQ(run({"--script", "g.script", "--trace", "s.trace"}).status, 0);
  EXPECT_EQ(TempDir::read("g.trace"), TempDir::read("s.trace"));
}

TEST_F(Gremlins, AHordeFindsAPlantedFailureAndShrinksItsScript) {
  // The 20th default handling of an event fails: the error notice comes once the gremlins have
  // given some 16 inputs.
  const std::string fault = "FRMHANDLEEVENT=1100@20";
  const Ran ran = run({"--horde", "1..40:300", "--fail", fault});
  ASSERT_EQ(ran.status, simulator::kHordeFailed) << ran.out;
  const std::string notice = "an error notice: \"Scribant! Error 1100\"";
  EXPECT_NE(ran.out.find("failures: seed "), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find(notice), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("forms visited: 1: Latchet_FRM"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("WINDISPLAYNOTICE 1"), std::string::npos) << ran.out;

  std::vector<fs::path> full, shrunk;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    (name.ends_with(".min.script") ? shrunk : full).push_back(entry.path());
  }
  ASSERT_EQ(full.size(), 1U);
  ASSERT_EQ(shrunk.size(), 1U);
  EXPECT_EQ(full[0].filename().string().rfind("latchet-gremlins-", 0), 0U);
  const std::string shrunkText = TempDir::read(shrunk[0].string());
  EXPECT_NE(shrunkText.find("--fail " + fault), std::string::npos) << shrunkText;
  EXPECT_LT(shrunkText.size(), TempDir::read(full[0].string()).size());
  EXPECT_EQ(shrunkText.find("\nwait "), std::string::npos) << shrunkText;  // fails without

  // Both scripts replay to the same failure; the shrunk one has no input to spare.
  for (const fs::path& script : {full[0], shrunk[0]}) {
    run({"--script", script.string(), "--fail", fault, "--trace", "replay.trace"});
    const auto notices = linesOf("replay.trace", "WINDISPLAYNOTICE");
    ASSERT_EQ(notices.size(), 1U) << script;
    EXPECT_NE(notices[0].find("\"Scribant! Error 1100\""), std::string::npos) << notices[0];
  }
  const auto inputs = linesOf("replay.trace", "EVTGETEVENT").size();
  EXPECT_LE(inputs, 20U);  // no more than the events that make the 20 calls
}

TEST_F(Gremlins, AFailuresScriptThatCannotBeWrittenSaysWhy) {
  fs::create_directories(dir.path() / "latchet-gremlins-1.script");
  const Ran ran = run({"--horde", "1..3:50", "--fail", "FRMHANDLEEVENT=1100@5"});
  EXPECT_EQ(ran.status, simulator::kHordeFailed) << ran.out;
  EXPECT_NE(ran.out.find("its input: latchet-gremlins-1.script cannot be written: Is a directory"),
            std::string::npos)
      << ran.out;
}

TEST_F(Gremlins, AHordeWithoutAFailureSaysWhatItDid) {
  const Ran ran = run({"--horde", "1..6:200"});
  ASSERT_EQ(ran.status, 0) << ran.out;
  for (const char* line :
       {"latchet: the horde of seeds 1..6, 200 events a seed\n", "seeds: 6 run (1..6), 0 failed\n",
        "forms visited: 1: Latchet_FRM\n", "failures: none\n"}) {
    EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\n" << ran.out;
  }
  // Every seed started the application once, and the events given are counted.
  EXPECT_NE(ran.out.find("PADINITIALIZE 6"), std::string::npos) << ran.out;
  const std::size_t at = ran.out.find("events: ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_GT(std::stoul(ran.out.substr(at + 8)), 6U);
  EXPECT_TRUE(fs::is_empty(dir.path()));  // no script written
}

TEST_F(Gremlins, AFailureInStartUpIsFoundWithNoInput) {
  const Ran ran = run({"--horde", "1..3", "--fail", "RSCOPENRESOURCEFILE=1101"});
  ASSERT_EQ(ran.status, simulator::kHordeFailed) << ran.out;
  EXPECT_NE(ran.out.find("seeds: 1 run, 1 failed"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("after 0 events"), std::string::npos) << ran.out;
}

// A program with a bug: at the third pen down it writes a word into the interrupt vector table.
std::int16_t writesAtTheThirdDown(std::int16_t, FarPtr<FarPtr<char>>) {
  if (PADINITIALIZE() != 0) {
    return 10;
  }
  machine::Local<EVENTTYPE> event;
  machine::Local<WORD> error(0);
  int downs = 0;
  for (;;) {
    EVTGETEVENT(event.far(), error.far());
    const EVENTTYPE e = event.get();
    if (e.eType == appStopEvent) {
      break;
    }
    if (e.eType == penDownEvent && ++downs == 3) {
      FarPtr<WORD>(0, 0x0200).set(0x1234);
    }
  }
  PADTERMINATE();
  return 0;
}

TEST_F(Gremlins, UnderStrictAMisuseIsAFailureShrunkToTheInputsItNeeds) {
  const auto horde = [](const std::vector<std::string>& args) {
    const simulator::ParsedOptions parsed = simulator::parseOptions(args);
    std::ostringstream out, err;
    std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
    const int status = simulator::run(parsed.options, &writesAtTheThirdDown, "BUGGY.EXE", "buggy");
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    return std::tuple{status, out.str(), err.str()};
  };
  // Without --strict the misuse is a line on standard error and no seed fails.
  const auto [lax, laxOut, laxErr] = horde({"--horde", "1..2:60"});
  EXPECT_EQ(lax, 0) << laxOut;
  EXPECT_NE(laxErr.find("misuse"), std::string::npos) << laxErr;

  const auto [status, out, err] = horde({"--horde", "1..2:60", "--strict"});
  ASSERT_EQ(status, simulator::kHordeFailed) << out << err;
  EXPECT_NE(out.find("failures: seed 1, after "), std::string::npos) << out;
  EXPECT_NE(out.find("the machine stopped: "), std::string::npos) << out;
  const std::string shrunk = TempDir::read(dir / "buggy-gremlins-1.min.script");
  EXPECT_NE(shrunk.find("--strict"), std::string::npos) << shrunk;
  // Three pen downs and nothing else: each other input can go, none of these three.
  std::istringstream lines(shrunk);
  std::size_t downs = 0, others = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("down ", 0) == 0) {
      ++downs;
    } else if (line.rfind("key ", 0) == 0 || line.rfind("tap ", 0) == 0) {
      ++others;
    }
  }
  EXPECT_EQ(downs, 3U) << shrunk;
  EXPECT_EQ(others, 0U) << shrunk;
}

const machine::ProgramString kMark("C:\\MARK.TXT");
const machine::ProgramString kKept("C:\\KEPT.TXT");
const machine::ProgramString kChanged("changed by a run");

// A program that leaves a file behind and changes another, and fails (status 3) when it finds
// the one it leaves at its start.
std::int16_t leavesAFile(std::int16_t, FarPtr<FarPtr<char>>) {
  if (PADINITIALIZE() != 0) {
    return 10;
  }
  if (!ReadFile(kMark.far()).isNull()) {
    return 3;
  }
  WriteFile(kMark.far(), kChanged.far());
  WriteFile(kKept.far(), kChanged.far());
  PADTERMINATE();
  return 0;
}

TEST_F(Gremlins, EverySeedFindsTheFilesAsTheyWere) {
  dir.write("c/KEPT.TXT", "kept");
  dir.write("c/OTHER.TXT", "other");
  const simulator::ParsedOptions parsed =
      simulator::parseOptions({"--horde", "1..3:5", "--drive", "C=c"});
  ASSERT_EQ(parsed.error, "");
  std::ostringstream out;
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  const int status = simulator::run(parsed.options, &leavesAFile, "MARK.EXE", "mark");
  std::cout.rdbuf(old);
  EXPECT_EQ(status, 0) << out.str();  // no seed found the file of the one before
  EXPECT_NE(out.str().find("files written: 2, put back as they were before every seed"),
            std::string::npos)
      << out.str();
  // And after the last one.
  EXPECT_FALSE(fs::exists(dir / "c/MARK.TXT"));
  EXPECT_EQ(TempDir::read(dir / "c/KEPT.TXT"), "kept");
  EXPECT_EQ(TempDir::read(dir / "c/OTHER.TXT"), "other");
}

const machine::ProgramString kSaved("Saved");
const machine::ProgramString kOk("OK");
const machine::ProgramString kWarningTitle("Warning");
const machine::ProgramString kNoAnswer("Scribant! Error 1010");

// A program that asks for an answer again and again, and reports a notice that failed in the
// error notice, as an application does: the input always ends while a notice waits.
std::int16_t asksAgainAndAgain(std::int16_t, FarPtr<FarPtr<char>>) {
  if (PADINITIALIZE() != 0) {
    return 10;
  }
  machine::Local<WORD> error(0);
  while (error.get() == 0) {
    WINDISPLAYNOTICE(nullptr, kSaved.far(), 5, kOk.far(), 2, nullptr, 0, kSaved.far(), error.far());
  }
  WINDISPLAYNOTICE(nullptr, kNoAnswer.far(), 20, kOk.far(), 2, nullptr, 0, kWarningTitle.far(),
                   error.far());
  PADTERMINATE();
  return 0;
}

TEST_F(Gremlins, InputThatEndsWhileANoticeWaitsIsNoFailure) {
  const simulator::ParsedOptions parsed = simulator::parseOptions({"--horde", "1..4:30"});
  ASSERT_EQ(parsed.error, "");
  std::ostringstream out;
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  const int status = simulator::run(parsed.options, &asksAgainAndAgain, "ASK.EXE", "ask");
  std::cout.rdbuf(old);
  EXPECT_EQ(status, 0) << out.str();
  EXPECT_NE(out.str().find("failures: none"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("WINDISPLAYNOTICE"), std::string::npos) << out.str();
  EXPECT_TRUE(fs::is_empty(dir.path()));  // no script written
}

#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED 1
#endif
#endif

#ifdef SANITIZED
// A program whose host code reads past the end of a block at its third pen down: what a
// sanitizer reports, ending the process.
std::int16_t readsPastABlock(std::int16_t, FarPtr<FarPtr<char>>) {
  if (PADINITIALIZE() != 0) {
    return 10;
  }
  machine::Local<EVENTTYPE> event;
  machine::Local<WORD> error(0);
  int downs = 0;
  for (;;) {
    EVTGETEVENT(event.far(), error.far());
    const EVENTTYPE e = event.get();
    if (e.eType == appStopEvent) {
      break;
    }
    if (e.eType == penDownEvent && ++downs == 3) {
      const auto block = std::make_unique<volatile int[]>(2);
      downs += block[static_cast<std::size_t>(downs - 1)];  // block[2]
    }
  }
  PADTERMINATE();
  return 0;
}

TEST_F(Gremlins, ASanitizersReportIsThatSeedsFailureAndTheHordeGoesOn) {
  const simulator::ParsedOptions parsed = simulator::parseOptions({"--horde", "1..5:60"});
  std::ostringstream out;
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  const int status = simulator::run(parsed.options, &readsPastABlock, "BAD.EXE", "bad");
  std::cout.rdbuf(old);
  ASSERT_EQ(status, simulator::kHordeFailed) << out.str();
  EXPECT_NE(out.str().find("failures: seed 1, after "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("the seed's process "), std::string::npos) << out.str();
  // The input up to the report, and the same shrunk: each replay dies as the seed did.
  for (const char* name : {"bad-gremlins-1.script", "bad-gremlins-1.min.script"}) {
    const std::string script = TempDir::read(dir / name);
    std::istringstream lines(script);
    std::size_t downs = 0;
    for (std::string line; std::getline(lines, line);) {
      downs += line.rfind("down ", 0) == 0 ? 1U : 0U;
    }
    EXPECT_EQ(downs, 3U) << name << ":\n" << script;
  }
}
#endif

TEST(GremlinOptions, ThatCannotGoTogetherAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string phrase;
  } cases[] = {
      {{"--gremlins", "x"}, "--gremlins x: the seed must be"},
      {{"--horde", "3..1"}, "--horde 3..1: the last seed comes before the first"},
      {{"--gremlins", "1", "--script", "a.script"}, "give no --script"},
      {{"--gremlins", "1", "--device", "window"}, "give no --device"},
      {{"--horde", "1..2", "--gremlins", "1"}, "--gremlins is for one run"},
      {{"--horde", "1..2", "--trace", "t"}, "--trace is for one run"},
      {{"--horde", "1..2", "--snap", "a.png"}, "--snap is for one run"},
      {{"--horde", "1..2", "--record", "r"}, "--record is for one run"},
      {{"--gremlins", "1", "--gremlins", "2"}, "given twice"},
      {{"--no-scribant", "--gremlins", "1"}, "--gremlins would do nothing"},
      {{"--record", "r", "--no-scribant"}, "--record would do nothing"},
  };
  for (const Case& c : cases) {
    const simulator::ParsedOptions parsed = simulator::parseOptions(c.args);
    EXPECT_NE(parsed.error.find(c.phrase), std::string::npos) << c.args[0] << ": " << parsed.error;
  }
}

}  // namespace

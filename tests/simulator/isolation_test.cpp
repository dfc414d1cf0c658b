// Every seed of a horde in a process of its own, and the watchdog: a program that loops for ever
// (calling services or not), that crashes, or that is interrupted with the horde is that seed's
// failure or the horde's clean end, never a hang or the horde's death.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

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

// Two ways of looping, because the watchdog's report names the last service called and says when
// the program makes no call.
enum class Fault { LoopsCalling, LoopsSilently, Crashes, WritesThenLoops };
// Set before runApart forks: the child inherits the value, and faultyProgram's signature has no
// room for it.
Fault fault = Fault::LoopsCalling;

const machine::ProgramString kNote("C:\\NOTE.TXT");
const machine::ProgramString kWritten("written\0");

// Waits for input; at the first pen down it does what fault says.
std::int16_t faultyProgram(std::int16_t, FarPtr<FarPtr<char>>) {
  if (PADINITIALIZE() != 0) {
    return 10;
  }
  machine::Local<EVENTTYPE> event;
  machine::Local<WORD> error(0);
  for (;;) {
    EVTGETEVENT(event.far(), error.far());
    const EVENTTYPE e = event.get();
    if (e.eType == appStopEvent) {
      break;
    }
    // Other events are passed over, so the fault strikes while a penDownEvent is being handled, as
    // the expected messages say.
    if (e.eType != penDownEvent) {
      continue;
    }
    // Volatile makes every access an effect the compiler must keep, so it can't drop the endless
    // loop below.
    volatile unsigned spins = 0;
    switch (fault) {
      case Fault::LoopsCalling:
        for (;;) {
          WINGETACTIVEWINDOW();
        }
      case Fault::WritesThenLoops:
        // The write comes before the loop, so the changed file tells a waiting test that the
        // program has reached its fault.
        WriteFile(kNote.far(), kWritten.far().as<const char>());
        [[fallthrough]];
      case Fault::LoopsSilently:
        for (;;) {
          spins = spins + 1;
        }
      case Fault::Crashes:
        std::raise(SIGSEGV);
        break;
    }
  }
  PADTERMINATE();
  return 0;
}

struct Ran {
  // An exit status as it is, or the number of the signal that ended the child, negated.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the faulty program with the arguments in a process of its own (the watchdog may end a
// process), in dir; its status and what it wrote. kill, if set, is sent once trigger() holds.
Ran runApart(const std::vector<std::string>& args, const fs::path& dir, int kill = 0,
             const std::function<bool()>& trigger = nullptr) {
  int out[2];
  int err[2];
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  // Text still buffered at the fork would be copied into the child and written a second time, into
  // the captured output.
  std::cout.flush();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    // Only the child changes directory, so relative names fall in dir while the test's own process
    // stays where it was.
    fs::current_path(dir);
    const simulator::ParsedOptions parsed = simulator::parseOptions(args);
    const int status = parsed.error.empty()
                           ? simulator::run(parsed.options, &faultyProgram, "FAULTY.EXE", "faulty")
                           : 99;
    // _exit flushes no C++ streams, so the buffered output is pushed out first.
    std::cout.flush();
    ::_exit(status);
  }
  ::close(out[1]);
  ::close(err[1]);
  // A nonzero kill needs a trigger, since calling an empty std::function throws. After 20 seconds
  // the signal goes out even if the trigger never held.
  if (kill != 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!trigger() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, kill);
  }
  // Reads until end of file, which comes only once every write end is closed; that is why the
  // parent has closed its own.
  const auto drain = [](int fd) {
    std::string text;
    char bytes[4096];
    for (ssize_t n; (n = ::read(fd, bytes, sizeof bytes)) > 0;) {
      text.append(bytes, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
  };
  Ran ran;
  // Drained before waitpid: a child blocked on a full pipe would never exit if it were waited for
  // first.
  ran.out = drain(out[0]);
  ran.err = drain(err[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // An exit with 125 gives 125; an end by SIGKILL, signal 9, gives -9.
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return ran;
}

std::size_t linesStarting(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  std::size_t n = 0;
  for (std::string line; std::getline(lines, line);) {
    // rfind from position 0 can match only at the line's start.
    n += line.rfind(prefix, 0) == 0 ? 1U : 0U;
  }
  return n;
}

TEST(Watchdog, EndsASingleRunThatLoopsWithOneLine) {
  const struct {
    Fault fault;
    std::string how;
  } cases[] = {
      {Fault::LoopsCalling, "for 0.2 s (last service WINGETACTIVEWINDOW, handling penDownEvent"},
      {Fault::LoopsSilently,
       "for 0.2 s and makes no call (last service EVTGETEVENT, handling penDownEvent"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fault = c.fault;
    const Ran ran = runApart({"--gremlins", "1:200", "--watchdog", "0.2"}, dir.path());
    EXPECT_EQ(ran.status, 125) << ran.err;
    EXPECT_EQ(ran.err.rfind(
                  "faulty: the machine stopped: the program has not asked for input " + c.how, 0),
              0U)
        << ran.err;
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
  }
}

TEST(IsolatedSeeds, AHangOrACrashIsThatSeedsFailureWithItsScripts) {
  const struct {
    Fault fault;
    std::string failure;
  } cases[] = {
      {Fault::LoopsCalling,
       "the machine stopped: the program has not asked for input for 0.2 s (last service "
       "WINGETACTIVEWINDOW"},
      {Fault::LoopsSilently,
       "the machine stopped: the program has not asked for input for 0.2 s and makes no call"},
      {Fault::Crashes, "the seed's process "},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fault = c.fault;
    // Nine seeds are offered but one run is expected: the horde stops at seed 1, its first
    // failure.
    const Ran ran = runApart({"--horde", "1..9:200", "--watchdog", "0.2"}, dir.path());
    SCOPED_TRACE(c.failure);
    ASSERT_EQ(ran.status, simulator::kHordeFailed) << ran.out << ran.err;
    EXPECT_NE(ran.out.find("seeds: 1 run, 1 failed"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("failures: seed 1, after "), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find(c.failure), std::string::npos) << ran.out;
    // Both scripts end with the pen down the program never came back from.
    for (const char* name : {"faulty-gremlins-1.script", "faulty-gremlins-1.min.script"}) {
      const std::string script = TempDir::read(dir / name);
      EXPECT_GE(linesStarting(script, "down "), 1U) << name << ":\n" << script;
    }
    // The first pen down already sets off the fault, so the minimal script needs exactly one.
    EXPECT_EQ(linesStarting(TempDir::read(dir / "faulty-gremlins-1.min.script"), "down "), 1U);
  }
}

TEST(IsolatedSeeds, AnInterruptedHordePutsTheFilesBackAndSaysWhatItDid) {
  for (const int signal : {SIGINT, SIGTERM}) {
    TempDir dir;
    const std::string note = dir.write("NOTE.TXT", "as it was");
    fault = Fault::WritesThenLoops;
    // A watchdog of 0 is none, so only the signal can end the loop, and it is sent once the note
    // has changed.
    const Ran ran = runApart({"--horde", "1..9:200", "--watchdog", "0"}, dir.path(), signal,
                             [&note] { return TempDir::read(note) != "as it was"; });
    // SIGINT is 2, so 130 is expected: an orderly exit, where a death by the signal would show as
    // -2.
    EXPECT_EQ(ran.status, 128 + signal) << ran.out << ran.err;
    // The interrupted seed is not counted as run.
    EXPECT_NE(ran.out.find("seeds: 0 run"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find(signal == SIGINT ? "interrupted by SIGINT during seed 1"
                                            : "interrupted by SIGTERM during seed 1"),
              std::string::npos)
        << ran.out;
    EXPECT_EQ(TempDir::read(note), "as it was");
  }
}

}  // namespace

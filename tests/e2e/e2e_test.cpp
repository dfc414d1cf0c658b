// The built latchet executable, run as a user runs it: its output, its exit status and the
// pictures of its display, compared with golden images pixel for pixel. On a difference the
// test writes a difference image beside the actual one and names both.
//
// LATCHET_UPDATE_GOLDEN=1 in the environment writes the actual images as the new golden ones
// where their pixels changed, and names each one written (look at them before committing).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "device/png.h"

// POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A status of -1 means that the program did not start or did not exit by itself. It lies outside
// the 0 to 255 of a real exit status, so it cannot match an expected one.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Reads in binary so that pictures can be compared byte for byte. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The environment of the tests' runs: without a display, so that no run opens a window on the
// desktop of whoever runs the tests.
std::vector<std::string> environmentWithoutDisplay() {
  // Filters by the name before the first '=', compared whole, so a variable whose name merely
  // begins with DISPLAY is kept.
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER") {
      out.push_back(entry);
    }
  }
  return out;
}

// Runs program with args in directory cwd, strict (the project's own program makes no misuse),
// its standard input empty and its output in files
// (so the default device is none: there is neither display nor terminal).
Outcome run(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd) {
  const fs::path out = cwd / "stdout.txt";
  const fs::path err = cwd / "stderr.txt";
  // The child carries these actions out in the order they were added: its three standard streams
  // are opened first, then the directory changes.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // O_TRUNC lets a test call run several times in one directory: each run starts with empty output
  // files, and the Outcome holds the text of that run alone.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // The strings own the text that argv points into. The vector must be complete before the
  // pointers are taken, since growing it could move the strings, and it must live until the spawn.
  std::vector<std::string> all{program.string(), "--strict"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) {
    argv.push_back(a.data());
  }
  // The argument list and the environment both end with a null pointer, as exec requires; there is
  // no separate count.
  argv.push_back(nullptr);
  std::vector<std::string> environment = environmentWithoutDisplay();
  std::vector<char*> envp;
  for (std::string& e : environment) {
    envp.push_back(e.data());
  }
  envp.push_back(nullptr);
  pid_t pid = 0;
  Outcome o;
  // posix_spawn returns an error number rather than setting errno, with 0 for success. On failure
  // the wait is skipped and status stays -1.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int wstatus = 0;
    // Waiting for the end comes before the files are read, so the output is complete by then.
    waitpid(pid, &wstatus, 0);
    // A program ended by a signal has no exit status and is reported as -1, which fails a check
    // for 0 as well as one for 124 or 2.
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  o.out = slurp(out);
  o.err = slurp(err);
  return o;
}

// Gives every test its own new directory. It serves as the working directory of the runs, so
// relative names in scripts and options land there, next to stdout.txt and stderr.txt.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the six X's, so it needs a writable string, and dir
    // can be set only after the call.
    std::string pattern = (fs::temp_directory_path() / "latchet-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // If SetUp could not make the directory, that counts as a failure too, so nothing is removed
    // while dir is still empty.
    if (!HasFailure()) {
      // With an error code, a removal that fails is ignored instead of throwing out of TearDown.
      std::error_code ec;
      fs::remove_all(dir, ec);
    } else {
      std::cerr << "files of the failed run kept in " << dir << "\n";
    }
  }

  static fs::path script(const std::string& name) { return fs::path(E2E_DIR) / "scripts" / name; }

  // Compares a picture the run wrote with its golden image.
  void expectPicture(const std::string& name) {
    // The name is the same in the run's directory and in golden. A failed ASSERT here leaves this
    // helper alone; the calling test goes on to its next picture.
    const fs::path actual = dir / name;
    const fs::path golden = fs::path(E2E_DIR) / "golden" / name;
    ASSERT_TRUE(fs::exists(actual)) << actual;
    // Any value that begins with '1' turns on updating. The picture is then not compared at all,
    // so a difference cannot fail the test in this mode.
    if (const char* update = std::getenv("LATCHET_UPDATE_GOLDEN"); update && *update == '1') {
      const device::GoldenUpdate u =
          device::updateGolden(golden.string(), device::readPng(actual.string()));
      if (u.written) {
        std::cerr << "wrote the golden picture " << golden.string() << " (" << u.why << ")\n";
      }
      return;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing (LATCHET_UPDATE_GOLDEN=1 makes it)";
    const device::DisplayImage a = device::readPng(actual.string());
    const device::DisplayImage g = device::readPng(golden.string());
    const device::ImageDiff diff = device::compare(a, g);
    // The difference image goes into the run's directory, which TearDown keeps because ADD_FAILURE
    // marks the test as failed.
    if (diff.differing != 0) {
      const fs::path diffPath = dir / ("diff-" + name);
      device::writeDiffPng(diffPath.string(), a, g);
      ADD_FAILURE() << name << ": " << diff.differing << " pixels differ from " << golden
                    << "; actual " << actual << ", difference " << diffPath;
    }
  }

  fs::path dir;
};

TEST_F(EndToEnd, LockTwiceAndExitWithTheResourcesInTheProgramFile) {
  const Outcome o = run(LATCHET, {"--script", script("lock_twice_exit.script").string()}, dir);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  expectPicture("start.png");
  expectPicture("locked.png");
  expectPicture("unlocked.png");
  // Locking twice gives the first look back.
  EXPECT_EQ(slurp(dir / "start.png"), slurp(dir / "unlocked.png"));
}

TEST_F(EndToEnd, TheButtonsNamedByTheirSymbolsAreTapped) {
  // This script must lead to the same three golden pictures as the test before, which shows that
  // it reaches the same states.
  const Outcome o = run(LATCHET, {"--script", script("lock_by_symbol.script").string()}, dir);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  expectPicture("start.png");
  expectPicture("locked.png");
  expectPicture("unlocked.png");
}

TEST_F(EndToEnd, ASymbolThatNamesNoObjectOfTheActiveFormEndsTheRunAt124) {
  fs::copy_file(LATCHET_BARE, dir / "LOCK.EXE");  // no resources: the notice, and no symbols
  struct Case {
    fs::path program;
    std::string script;
    std::string message;
  } cases[] = {
      {LATCHET, "tap Latchet_BTN\n\ntap latchet_btn\nsnap never.png\n",
       "s.script:3: tap latchet_btn: no open resource file defines latchet_btn (the nearest: "
       "Latchet_BTN)\n"},
      {LATCHET, "drag Exit_BTN Latchet_FRM\nsnap never.png\n",
       "s.script:1: drag Latchet_FRM: Latchet_FRM is a form (ID 0x8002), not an object "
       "of a form\n"},
      {dir / "LOCK.EXE", "tap Latchet_BTN\nsnap never.png\n",
       "s.script:1: tap Latchet_BTN: no resource file is open, so no symbol is known\n"},
  };
  for (const Case& c : cases) {
    // The unnamed stream is closed at the end of this statement, so the script is fully on disk
    // before the run reads it. Each case overwrites the one before.
    std::ofstream(dir / "s.script") << c.script;
    const Outcome o = run(c.program, {"--script", "s.script"}, dir);
    EXPECT_EQ(o.status, 124) << c.script;
    // After the application's name.
    EXPECT_EQ(o.err.substr(o.err.find(": ") + 2), c.message) << c.script;
    // The snap follows the failing line, so a missing picture shows that the run stopped there.
    EXPECT_FALSE(fs::exists(dir / "never.png")) << c.script;
  }
}

TEST_F(EndToEnd, TheRscFileBesideTheProgramIsTheFallback) {
  fs::copy_file(LATCHET_BARE, dir / "LOCK.EXE");
  // The resource file has the stem of the copied program, LOCK. The picture expected is the
  // start.png of the run with the resources inside the program.
  fs::copy_file(LATCHET_RSC, dir / "LOCK.Rsc");
  const Outcome o = run(dir / "LOCK.EXE", {"--script", script("open_only.script").string()}, dir);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "");
  expectPicture("start.png");
}

TEST_F(EndToEnd, WithNoResourceFileTheWarningIsShownAndExitEndsWithZero) {
  fs::copy_file(LATCHET_BARE, dir / "LOCK.EXE");
  const Outcome o = run(dir / "LOCK.EXE", {"--script", script("notice_exit.script").string()}, dir);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "");
  expectPicture("notice.png");
}

TEST_F(EndToEnd, WithNoEnvironmentResidentTheProgramSaysSoAndEndsWith255) {
  // The message is expected on standard output with standard error empty, unlike the simulator's
  // own complaints, which the other tests read from standard error.
  const Outcome o = run(LATCHET, {"--no-scribant"}, dir);
  EXPECT_EQ(o.status, 255);
  EXPECT_EQ(o.out, "Scribant! initialization error: 9000\n");
  EXPECT_EQ(o.err, "");
}

TEST_F(EndToEnd, TheFinalSnapshotAndTheTrace) {
  const Outcome o = run(
      LATCHET,
      {"--script", script("lock_twice_exit.script").string(), "--snap", "end.png", "--trace", "-"},
      dir);
  EXPECT_EQ(o.status, 0);
  // rfind with position 0 can match only at the start, so this asks whether the trace begins with
  // that call. With "-" the trace comes out on standard error.
  EXPECT_EQ(o.err.rfind("#1 KBDUIDISABLE()", 0), 0U) << o.err.substr(0, 200);
  EXPECT_NE(o.err.find("ctlSelectEvent data1=0x8004"), std::string::npos);
  // The final snapshot must equal, byte for byte, the picture taken in the unlocked state.
  EXPECT_EQ(slurp(dir / "end.png"), slurp(dir / "unlocked.png"));
}

TEST_F(EndToEnd, BadCommandLinesAreRefusedBeforeAnythingRuns) {
  // The first line is valid and the second is not. The expected "bad.script:2:1" with status 2
  // means the whole script is checked before its first tap is made.
  std::ofstream(dir / "bad.script") << "tap 10 10\nwobble 3\n";
  // A directory to be given where a file is expected: as the script, and as the picture, where the
  // missing .png ending is what gets reported.
  fs::create_directory(dir / "scripts");
  // A run of this script would leave start.png behind.
  const std::string good = script("lock_twice_exit.script").string();
  // The phrase may stand anywhere in standard error. Where a command line has two faults, the
  // phrase fixes which is reported: with bad.script and an unknown service, it is the script's.
  struct Case {
    std::vector<std::string> args;
    std::string phrase;
  } cases[] = {
      {{"--script", "scripts"}, "latchet: scripts: cannot read the script: Is a directory\n"},
      {{"--script", good, "--snap", "end.txt"},
       "end.txt: the picture's file name must end in .png"},
      {{"--script", good, "--snap", "no/such/dir/end.png"},
       "latchet: --snap no/such/dir/end.png: cannot create the file: No such file or directory\n"},
      {{"--script", good, "--snap", "scripts"}, "must end in .png"},
      {{"--script", good, "--trace", "no/such/dir/trace.txt"},
       "latchet: cannot write the trace to no/such/dir/trace.txt: No such file or directory\n"},
      {{"--script", good, "--script", good}, "--script is given twice"},
      {{"--script=" + good, "--snap", "a.png", "--snap=b.png"}, "--snap is given twice"},
      {{"--no-scribant", "--no-scribant"}, "--no-scribant is given twice"},
      {{"--script", good, "--fail", "FRMINITFRM=1006"},
       "there is no service \"FRMINITFRM\" (nearest: FRMINITFORM)"},
      {{"--bogus"}, "unknown option --bogus"},
      {{}, "no input"},
      {{"--script"}, "--script needs a value"},
      {{"--script", "missing.script"}, "missing.script"},
      {{"--script", "bad.script"}, "bad.script:2:1: unknown command 'wobble'"},
      {{"--script", "bad.script", "--fail", "NOSUCH=1"}, "bad.script:2:1"},
      {{"--no-scribant", "--fail", "FRMINITFORM"}, "--fail FRMINITFORM"},
      {{"--no-scribant", "extra"}, "unexpected argument extra"},
      {{"--no-scribant", "--trace", "no/such/dir/trace.txt"}, "cannot write the trace"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) {
      shown += a + " ";
    }
    SCOPED_TRACE(shown);
    const Outcome o = run(LATCHET, c.args, dir);
    // Status 2 is for what is refused at the start; a run that fails after it has begun ends with
    // 125 in the tests below.
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(c.phrase), std::string::npos) << o.err;
  }
  EXPECT_FALSE(fs::exists(dir / "start.png"));
  // Directory entries come in no fixed order, hence the sort. The two .txt files are made by run
  // itself, the other two by this test.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"bad.script", "scripts", "stderr.txt", "stdout.txt"}))
      << "nothing made, no temporary file left";
}

TEST_F(EndToEnd, AFailedRunLeavesTheFinalPictureThatWasThere) {
  // Plain text rather than a real picture, so that any rewriting of the file shows in the
  // comparison below.
  std::ofstream(dir / "end.png") << "the picture of an earlier run";
  // The tap comes first, and the snap then fails because its directory does not exist, so the run
  // breaks off before a final picture is due.
  std::ofstream(dir / "nowhere.script") << "tap 320 200\nsnap no/such/dir/x.png\n";
  const Outcome o = run(LATCHET, {"--script", "nowhere.script", "--snap", "end.png"}, dir);
  EXPECT_EQ(o.status, 125) << o.err;
  EXPECT_EQ(slurp(dir / "end.png"), "the picture of an earlier run");
  // The search text begins with a dot, so end.png itself does not match, while a name such as
  // x.end.png would.
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".end.png"), std::string::npos)
        << "a temporary file is left: " << entry.path();
  }
}

TEST_F(EndToEnd, ATraceThatCannotBeWrittenEndsTheRunWithTheReason) {
  // On Linux /dev/full can be opened but refuses every write for lack of space. The trace thus
  // gets past the check at the start, which gives 2 for a missing directory, and fails later with
  // 125.
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full to fill";
  }
  const Outcome o =
      run(LATCHET, {"--script", script("lock_twice_exit.script").string(), "--trace", "/dev/full"},
          dir);
  EXPECT_EQ(o.status, 125);
  EXPECT_EQ(o.err, "latchet: cannot write the trace to /dev/full: No space left on device\n");
}

TEST_F(EndToEnd, VersionNamesTheSimulator) {
  const Outcome o = run(LATCHET, {"--version"}, dir);
  EXPECT_EQ(o.status, 0);
  // Only the start and the final newline are checked, so the test does not have to change with the
  // version.
  EXPECT_EQ(o.out.rfind("latchet ", 0), 0U) << o.out;
  EXPECT_EQ(o.out.back(), '\n');
  EXPECT_EQ(o.err, "");
}

TEST_F(EndToEnd, HelpDescribesTheOptions) {
  const Outcome o = run(LATCHET, {"--help"}, dir);
  EXPECT_EQ(o.status, 0);
  for (const char* option :
       {"--script", "--snap", "--trace", "--fail", "--no-scribant", "--version"}) {
    EXPECT_NE(o.out.find(option), std::string::npos) << option;
  }
}

TEST_F(EndToEnd, ASnapshotThatCannotBeWrittenStopsTheRunWithItsReason) {
  std::ofstream(dir / "nowhere.script") << "snap no/such/dir/x.png\n";
  const Outcome o = run(LATCHET, {"--script", "nowhere.script"}, dir);
  // A bad path in a script's snap command is found when the command runs, so the status is 125;
  // the same directory given to --snap is refused with 2.
  EXPECT_EQ(o.status, 125);
  EXPECT_NE(o.err.find("no/such/dir/x.png"), std::string::npos) << o.err;
}

}  // namespace

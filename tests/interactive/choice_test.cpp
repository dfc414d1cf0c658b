// Choosing the device from the command line: what each choice that cannot be had says, the
// combinations refused, and that nothing runs then.
#include <gtest/gtest.h>

#include "harness.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace interactive;

// Starts latchet with choices of device and options that must be refused, and checks its exit
// status, its messages and the files it leaves. The child has no controlling terminal and its
// standard input is /dev/null, so the terminal device cannot be had, and its environment names
// either no display or one without a server. The first test goes through the messages case by
// case. The second puts a record file in place beforehand and expects it to survive each refused
// run.
TEST(DeviceChoice, ChoicesThatCannotBeHadSayWhyAndNothingRuns) {
  const test_support::TempDir dir;
  const std::string demo = std::string(DEMO_DIR) + "/lock.script";
  // A display named in the environment with no server behind it.
  const std::vector<std::string> noServer = environment({"DISPLAY=:4242"});
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    // Each entry is matched as a piece of text, so one ending in a colon and a space leaves the
    // rest of the message open.
    std::vector<std::string> said;  // lines of standard error, in order
  } cases[] = {
      {{},
       environment(),
       {"latchet: no window: no display: DISPLAY and WAYLAND_DISPLAY are not set",
        "latchet: no terminal: standard input is not a terminal", "latchet: no input: "}},
      {{},
       noServer,
       {"latchet: no window: SDL cannot start: ",
        "latchet: no terminal: standard input is not a terminal", "latchet: no input: "}},
      {{"--device", "window"},
       environment(),
       {"latchet: no window: no display: DISPLAY and WAYLAND_DISPLAY are not set"}},
      {{"--device", "window", "--record", "r.script"},
       noServer,
       {"latchet: no window: SDL cannot start: "}},
      {{"--device", "terminal"},
       noServer,
       {"latchet: no terminal: standard input is not a terminal"}},
      {{"--device", "headless"},
       environment(),
       {"latchet: --device headless plays a script: give it with --script FILE"}},
      {{"--device", "window", "--script", demo},
       environment(),
       {"latchet: --script plays on the headless device, not with --device window"}},
      {{"--device", "phone"},
       environment(),
       {"latchet: --device phone: not one of window, terminal, headless"}},
      {{"--look", "pink"}, environment(), {"latchet: --look pink: not one of panel, classic"}},
      {{"--scale", "0"}, environment(), {"latchet: --scale 0: a whole number from 1 to 16"}},
      {{"--scale", "17"}, environment(), {"latchet: --scale 17: a whole number from 1 to 16"}},
      {{"--scale", "2x"}, environment(), {"latchet: --scale 2x: a whole number from 1 to 16"}},
      {{"--script", demo, "--record", "no/such/dir/r.script"},
       environment(),
       {"latchet: --record: cannot write no/such/dir/r.script: No such file or directory"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) {
      shown += a + " ";
    }
    SCOPED_TRACE(shown);
    Child::Spec spec;
    spec.argv = {LATCHET};
    spec.argv.insert(spec.argv.end(), c.args.begin(), c.args.end());
    spec.env = c.env;
    // Relative names such as r.script land in the temporary directory, where the checks below look
    // for them.
    spec.cwd = dir.path();
    spec.out = dir / "out.txt";
    spec.err = dir / "err.txt";
    Child latchet(spec);
    // A child that outlasts the patience gives nullopt and one killed by a signal gives 128 or
    // more, so both fail here too.
    EXPECT_EQ(latchet.wait(), 2);
    EXPECT_EQ(latchet.out(), "");
    const std::string err = latchet.err();
    std::size_t at = 0;
    for (const std::string& line : c.said) {
      const std::size_t found = err.find(line, at);
      EXPECT_NE(found, std::string::npos) << "'" << line << "' not in order in:\n" << err;
      // The search goes on after the match, which enforces the order: a 19-character entry found
      // at 100 moves it to 119. After a miss it stays put, so the later entries are still looked
      // for.
      at = found == std::string::npos ? at : found + line.size();
    }
    // The directory is shared by all the cases, so a file left by one would also fail those after
    // it.
    EXPECT_FALSE(fs::exists(dir.path() / "r.script")) << "a record of nothing was left";
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "demo"));
  }
}

// A record that was there is the person's: a run that records nothing leaves it as it was.
TEST(DeviceChoice, ARunRefusedLeavesTheRecordThatWasThereAsItWas) {
  const test_support::TempDir dir;
  const std::vector<std::string> cases[] = {
      {"--device", "window", "--record", "r.script"},    // no display
      {"--device", "terminal", "--record", "r.script"},  // no terminal
      {"--record", "r.script"},                          // neither
      {"--record", "r.script", "--fail", "NOSUCHSERVICE=1"},
  };
  const std::string before = "# a session worth keeping\ntap 320 200\n";
  for (const std::vector<std::string>& args : cases) {
    // The record is written afresh for each case, in a block of its own so that the stream is
    // closed and the text is in the file before the child starts.
    SCOPED_TRACE(args.front() + " " + args.back());
    { std::ofstream(dir.path() / "r.script") << before; }
    Child::Spec spec;
    spec.argv = {LATCHET};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    // The environment stays at Child's default, which names no display.
    spec.cwd = dir.path();
    spec.err = dir / "err.txt";
    Child latchet(spec);
    EXPECT_EQ(latchet.wait(), 2) << latchet.err();
    // The whole content is compared, so truncating the file or adding to it fails as well as
    // removing it.
    EXPECT_EQ(slurp(dir.path() / "r.script"), before);
  }
}

}  // namespace

// A session recorded through the window on a real X server, with the mouse and the keys, then
// replayed by the headless device: the replay ends on the same picture, pixel for pixel.
#include <gtest/gtest.h>

#include "device/png.h"
#include "harness.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace interactive;

TEST(Recording, ASessionInTheWindowReplaysHeadlessToTheSamePicture) {
  const test_support::TempDir dir;
  const XServer x(dir.path());
  Child::Spec spec = x.program({LATCHET, "--device", "window", "--scale", "2", "--record",
                                "session.script", "--snap", "window.png"},
                               dir.path());
  spec.out = dir / "stdout.txt";
  Child latchet(spec);
  const std::string window = x.waitForWindow("latchet");
  ASSERT_FALSE(window.empty()) << "no window; latchet said: " << latchet.err() << "the X server on "
                               << x.display() << " said: " << x.log();
  const auto xdo = [&](std::vector<std::string> args) {
    ASSERT_EQ(x.xdotool(std::move(args)).status, 0);
  };

  // Down on the lock button, off it and up there: nothing is selected.
  xdo({"mousemove", "--window", window, "640", "400", "mousedown", "1"});
  xdo({"mousemove", "--window", window, "640", "600", "mouseup", "1"});
  // Down on the paper and out of the window below: the pen stays on the picture's edge.
  xdo({"mousemove", "--window", window, "200", "200", "mousedown", "1"});
  xdo({"mousemove", "--window", window, "200", "1000", "mouseup", "1"});
  // A tap locks; keys the form does not take are recorded all the same.
  xdo({"mousemove", "--window", window, "640", "400", "click", "1"});
  xdo({"type", "Hi #1"});
  xdo({"key", "Tab", "Return"});
  // The keyboard pen taps where the mouse is: unlock, lock again.
  xdo({"key", "ctrl+space", "ctrl+space"});
  // The record is written as the session goes: wait for the last tap before closing.
  const fs::path record = dir.path() / "session.script";
  ASSERT_TRUE(waitFor([&] {
    const std::string text = slurp(record);
    std::size_t taps = 0;
    for (std::size_t at = 0; (at = text.find("\nup 320 200\n", at)) != std::string::npos; ++at) {
      ++taps;
    }
    return taps == 3;
  })) << slurp(record);
  ASSERT_EQ(runCommand({X_CLOSE, window}, x.env(), dir.path()).status, 0);
  ASSERT_EQ(latchet.wait(), 0) << latchet.err();

  const std::string text = slurp(record);
  for (const char* line : {"\ndown 320 200\n", "\nmove 320 300\n", "\nup 320 300\n",
                           "\ndown 100 100\n", "\nmove 100 479\n", "\nup 100 479\n", "\nkey H\n",
                           "\nkey i\n", "\nkey Space\n", "\nkey \"#\"\n", "\nkey 1\n",
                           "\nkey Tab\n", "\nkey Enter\n", "\nwait ", "\n# the end of input\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " is not in:\n" << text;
  }

  Child::Spec replay;
  replay.argv = {LATCHET, "--script", "session.script", "--snap", "replay.png"};
  replay.cwd = dir.path();
  replay.err = dir / "replay-stderr.txt";
  Child headless(replay);
  ASSERT_EQ(headless.wait(), 0) << headless.err();
  const device::DisplayImage inWindow = device::readPng((dir.path() / "window.png").string());
  const device::DisplayImage replayed = device::readPng((dir.path() / "replay.png").string());
  EXPECT_EQ(device::compare(inWindow, replayed).differing, 0U);
  // The session ended locked.
  const device::DisplayImage locked =
      device::readPng((fs::path(E2E_DIR) / "golden" / "locked.png").string());
  EXPECT_EQ(device::compare(replayed, locked).differing, 0U);
}

}  // namespace

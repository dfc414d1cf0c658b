// --watch in the desktop window on a real X server: a tap locks; the source broken, the title
// names the error and the session goes on; mended with the lock button moved, the session is
// given again against the moved button and the window shows it.
#include <gtest/gtest.h>

#include <chrono>

#include "device/png.h"
#include "harness.h"
#include "pictures.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace interactive;

const std::string kButton = "rect 220 160 200 80";

// Writes the source anew, with a later time of its last change than any it had.
void rewrite(const fs::path& source, const std::string& text, int generation) {
  const auto before = fs::last_write_time(source);
  std::ofstream(source, std::ios::binary | std::ios::trunc) << text;
  fs::last_write_time(source, before + std::chrono::seconds(generation));
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// The window's picture against a display picture at scale 1 in the panel's colours: the pixels
// that differ.
int pixelsUnlike(const XServer& x, const std::string& window, const fs::path& dir,
                 const device::DisplayImage& expected) {
  const std::string file = (dir / "window.png").string();
  if (runCommand({X_SHOT, window, file}, x.env(), dir).status != 0) {
    return -1;
  }
  const Screenshot shot = readScreenshot(file);
  if (shot.width != expected.width || shot.height != expected.height) {
    return -1;
  }
  int wrong = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x0 = 0; x0 < shot.width; ++x0) {
      wrong += shot.at(x0, y) == (expected.ink(x0, y) ? 0x101410U : 0xC5CDB6U) ? 0 : 1;
    }
  }
  return wrong;
}

TEST(Watch, TheWindowNamesTheSourcesErrorThenShowsTheSessionGivenAgainOnTheMovedButton) {
  const test_support::TempDir dir;
  const fs::path source = dir.path() / "src" / "latchet.rsrc";
  fs::create_directories(source.parent_path());
  fs::copy_file(fs::path(LATCHET_SOURCE_DIR) / "resources" / "latchet.rsrc", source);
  fs::copy(fs::path(LATCHET_SOURCE_DIR) / "resources" / "images", source.parent_path() / "images",
           fs::copy_options::recursive);
  const std::string original = slurp(source);

  const XServer x(dir.path());
  Child latchet(
      x.program({WATCHED_LATCHET, source.string(), "--watch", "--scale", "1"}, dir.path()));
  const std::string window = x.waitForWindow("latchet");
  ASSERT_FALSE(window.empty()) << "no window; latchet said: " << latchet.err();
  const device::DisplayImage locked =
      device::readPng((fs::path(E2E_DIR) / "golden" / "locked.png").string());
  x.xdotool({"mousemove", "--window", window, "320", "200", "click", "1"});
  EXPECT_TRUE(waitFor([&] { return pixelsUnlike(x, window, dir.path(), locked) == 0; }));

  // Broken: the title says where, and a tap still unlocks on the resources the session has.
  rewrite(source, replaced(original, kButton, "rect 220 160 200 eighty"), 2);
  std::string named;
  waitFor([&] {
    const std::string found =
        trimmed(x.xdotool({"search", "--name", "^latchet - .*: error: "}).out);
    named = found.empty() ? "" : trimmed(x.xdotool({"getwindowname", found}).out);
    return !named.empty();
  });
  EXPECT_EQ(named.rfind("latchet - " + source.string() + ":16:", 0), 0U) << named;
  const device::DisplayImage unlocked =
      device::readPng((fs::path(E2E_DIR) / "golden" / "unlocked.png").string());
  x.xdotool({"mousemove", "--window", window, "320", "200", "click", "1"});
  EXPECT_TRUE(waitFor([&] { return pixelsUnlike(x, window, dir.path(), unlocked) == 0; }));

  // Mended, the button moved: the two taps given again miss it, and the window shows the form
  // as a run of those taps on the moved button ends, its title the application's name again.
  rewrite(source, replaced(original, kButton, "rect 20 160 200 80"), 4);
  EXPECT_FALSE(x.waitForWindow("latchet").empty());
  const fs::path script = dir.path() / "taps.script";
  std::ofstream(script) << "tap 320 200\ntap 320 200\n";
  // (This program carries no resources of its own: with --watch it starts with the source's.)
  const Ran fresh = runCommand({WATCHED_LATCHET, source.string(), "--watch", "--script",
                                script.string(), "--snap", (dir.path() / "fresh.png").string()},
                               environment(), dir.path());
  ASSERT_EQ(fresh.status, 0);
  const device::DisplayImage moved = device::readPng((dir.path() / "fresh.png").string());
  EXPECT_GT(device::compare(moved, unlocked).differing, 0U);
  EXPECT_TRUE(waitFor([&] { return pixelsUnlike(x, window, dir.path(), moved) == 0; }));

  ASSERT_EQ(runCommand({X_CLOSE, window}, x.env(), dir.path()).status, 0);
  EXPECT_EQ(latchet.wait(), 0) << latchet.err();
  const std::string said = latchet.err();
  EXPECT_EQ(said.find(": error: "), said.rfind(": error: ")) << said;  // said once
  EXPECT_NE(said.find("latchet: " + source.string() + ":16:"), std::string::npos) << said;
}

}  // namespace

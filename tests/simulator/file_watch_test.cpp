// The files --watch looks at: a save caught half done (the file emptied before it is written, or
// removed before it is written again) is not taken as the file; the save's end is, once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "simulator/watch.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A settle much longer than a save's two halves are apart here, so that the test does not hang
// on the machine's timing.
constexpr std::chrono::milliseconds kSettle{500};
constexpr std::chrono::milliseconds kSecondHalf{30};

TEST(FileWatch, ASaveCaughtHalfDoneIsTakenOnceItIsDone) {
  const struct {
    const char* save;
    std::function<void(const std::string&)> firstHalf;
  } saves[] = {
      {"written in place", [](const std::string& path) { write(path, ""); }},
      {"removed, then written", [](const std::string& path) { fs::remove(path); }},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.save);
    const TempDir dir;
    const std::string path = dir.file("app.rsrc");
    write(path, "form 1000\n");
    simulator::FileWatch watch(kSettle);
    watch.watch({path});
    EXPECT_FALSE(watch.changed());

    save.firstHalf(path);
    std::thread secondHalf([&path] {
      std::this_thread::sleep_for(kSecondHalf);
      write(path, "form 1000\n  title \"Saved\"\n");
    });
    const bool seen = watch.changed();
    secondHalf.join();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(watch.changed()) << "the half-done save was taken, then the rest of it";
  }
}

TEST(FileWatch, AFileLeftAsItWasOrTouchedIsSeenAsItIs) {
  const TempDir dir;
  const std::string path = dir.file("app.rsrc");
  write(path, "form 1000\n");
  simulator::FileWatch watch(std::chrono::milliseconds(1));
  watch.watch({path, dir.file("absent.png")});
  EXPECT_FALSE(watch.changed());
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(3));
  EXPECT_TRUE(watch.changed());
  EXPECT_FALSE(watch.changed());
  write(dir.file("absent.png"), "");  // a file named that appears
  EXPECT_TRUE(watch.changed());
}

}  // namespace

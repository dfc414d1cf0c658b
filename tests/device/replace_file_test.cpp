// Files put in place at once: what was at the path survives every failure, and no temporary
// file is left behind, whether the file is written or not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "device/replace_file.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using device::FileError;
using device::ReplacingFile;
using device_test::TempDir;

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

// The names in the directory, the temporary files included.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives its entries in no set order, so they are sorted to compare with
  // lists written in name order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplaceFile, ReplacesTheFileOrRefusesAndLeavesEverythingAsItWas) {
  // The directory holds old.png ("old") and sub/ before each case.
  struct Case {
    const char* what;
    std::string path;                // given, relative to the directory
    std::string reason;              // empty: written
    std::string oldPng;              // what old.png holds afterwards
    std::vector<std::string> names;  // what the directory holds afterwards
  } cases[] = {
      {"a new file", "new.png", "", "old", {"new.png", "old.png", "sub"}},
      {"an old file replaced", "old.png", "", "new", {"old.png", "sub"}},
      {"a link to the old file", "link.png", "", "new", {"link.png", "old.png", "sub"}},
      {"no such directory",
       "missing/x.png",
       "cannot create the file: No such file or directory",
       "old",
       {"old.png", "sub"}},
      {"a directory", "sub", "cannot create the file: Is a directory", "old", {"old.png", "sub"}},
  };
  // Each case gets a directory of its own, so a file written by one case cannot show up in the
  // listing of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    dir.write("old.png", "old");
    fs::create_directory(dir.path() / "sub");
    // The link is made for its own case alone; in the other cases link.png would be an unexpected
    // name in the listing.
    if (c.path == "link.png") {
      fs::create_symlink(dir.file("old.png"), dir.file("link.png"));
    }
    const std::string given = dir.file(c.path);
    try {
      device::replaceFile(given, bytesOf("new"));
      EXPECT_TRUE(c.reason.empty()) << "written, though it should not be";
      EXPECT_EQ(TempDir::read(given), "new");
    } catch (const FileError& e) {
      // A refusal that was not expected fails here too: with an empty reason the right side ends
      // after the colon and the space, and a real message does not.
      EXPECT_EQ(e.what(), given + ": " + c.reason);
    }
    // Checked after a write and after a refusal alike. For the link it shows where the bytes went:
    // old.png holds "new", so the write followed the link to its target.
    EXPECT_EQ(TempDir::read(dir.file("old.png")), c.oldPng);
    EXPECT_EQ(namesIn(dir.path()), c.names) << "no temporary file left";
    if (c.path == "link.png") {
      EXPECT_TRUE(fs::is_symlink(given)) << "the link stays a link";
    }
  }
}

TEST(ReplaceFile, ADeviceIsNotReplaced) {
  // EXPECT_THROW looks at the type of the exception alone, so the inner catch compares the message
  // and then throws the same exception on for it.
  EXPECT_THROW(
      {
        try {
          device::replaceFile("/dev/null", bytesOf("x"));
        } catch (const FileError& e) {
          EXPECT_STREQ(e.what(),
                       "/dev/null: cannot create the file: it exists and is not a "
                       "regular file");
          throw;
        }
      },
      FileError);
  // Had a new file been renamed over the path, a regular file would be found here.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(ReplaceFile, AFailedWriteKeepsTheOldFile) {
  const TempDir dir;
  const std::string path = dir.write("shot.png", "the old picture");
  // Made before the limit is set, so the limit meets the write in commit() and not the making of
  // the temporary file.
  ReplacingFile file(path);
  // Files may grow to 4 bytes only: the write fails part way, as on a full disk.
  struct sigaction ignore {};
  struct sigaction saved {};
  // Going over the file size limit raises SIGXFSZ, which by default ends the process. With the
  // signal ignored, the write fails with EFBIG instead, the "File too large" expected below.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &saved), 0);
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  // The soft limit alone is lowered. The hard limit stays as it was, since a process without
  // privileges could not raise it again afterwards.
  const rlimit small{4, limit.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The reason is kept and compared once the limit and the signal are restored, so that the checks
  // and their output do not run under the 4 byte limit. It stays empty if commit() does not throw,
  // and the comparison then fails.
  std::string reason;
  try {
    file.commit(bytesOf("a new picture, longer than four bytes"));
  } catch (const FileError& e) {
    reason = e.reason();
  }
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::sigaction(SIGXFSZ, &saved, nullptr);
  EXPECT_EQ(reason, "cannot write the file: File too large");
  EXPECT_EQ(TempDir::read(path), "the old picture");
  // The ReplacingFile is still in scope here, so the failed commit() itself has removed the
  // temporary file, not the destructor.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"shot.png"});
}

TEST(ReplaceFile, AFileMadeButNeverWrittenLeavesNothing) {
  const TempDir dir;
  const std::string path = dir.write("shot.png", "the old picture");
  {
    // The inner block ends the object's life without a commit(); the listing after it shows what
    // the destructor leaves.
    ReplacingFile file(path);
    EXPECT_EQ(namesIn(dir.path()).size(), 2U) << "the temporary file is made at once";
  }
  EXPECT_EQ(TempDir::read(path), "the old picture");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"shot.png"});
}

TEST(ReplaceFile, ANewFileGetsTheUsualPermissions) {
  const TempDir dir;
  // umask belongs to the whole process and returns the mask it replaces, which is put back right
  // after the write for the tests that follow.
  const mode_t saved = ::umask(027);
  device::replaceFile(dir.file("a.png"), bytesOf("x"));
  ::umask(saved);
  struct stat info {};
  ASSERT_EQ(::stat(dir.file("a.png").c_str(), &info), 0);
  // A new file usually asks for 0666, and the mask 027 takes away write for the group and
  // everything for others: 0640. The 0777 drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0640U);
}

}  // namespace

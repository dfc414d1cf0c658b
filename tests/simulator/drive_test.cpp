// --drive LETTER=DIR: the DOS drives the program's files go through, C: the current directory
// unless the command line maps it; a bad mapping is refused before anything runs. The program's
// own path is a DOS path on a drive of its directory, and a horde puts back what the program
// wrote in its drives, and only there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>

#include "gate/services.h"
#include "machine/program.h"
#include "simulator/file_keeper.h"
#include "simulator/options.h"
#include "simulator/run.h"
#include "tests/support/linked_drive.h"
#include "tests/support/temp_dir.h"
#include "verbs/verbs.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

const machine::ProgramString kIn("D:\\IN.TXT");
const machine::ProgramString kOut("C:\\OUT.TXT");

// A program that copies D:\IN.TXT (which ends with a NUL) to C:\OUT.TXT: status 0 when it did.
std::int16_t copyProgram(std::int16_t, FarPtr<FarPtr<char>>) {
  if (PADINITIALIZE() != 0) {
    return 10;
  }
  FarPtr<void> block = ReadFile(kIn.far());
  if (block.isNull()) {
    return static_cast<std::int16_t>(20 + apiError);
  }
  WriteFile(kOut.far(), block.as<const char>());
  const WORD error = apiError;
  PADTERMINATE();
  return static_cast<std::int16_t>(error == 0 ? 0 : 60 + error);
}

class Drives : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "c");
    fs::create_directories(dir.path() / "cwd");
    dir.write("d/IN.TXT", std::string("copied\0", 7));
    script = dir.write("input.script", "# no input\n");
  }

  // Runs the copying program with these options after the script.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--script", script});
    const simulator::ParsedOptions parsed = simulator::parseOptions(args);
    EXPECT_EQ(parsed.error, "");
    return simulator::run(parsed.options, &copyProgram, "COPY.EXE", "copy");
  }

  TempDir dir;
  std::string script;
};

TEST_F(Drives, TheDrivesGivenAreTheProgramsDrives) {
  EXPECT_EQ(run({"--drive", "C=" + dir.file("c"), "--drive=d=" + dir.file("d")}), 0);
  EXPECT_EQ(TempDir::read(dir.file("c/OUT.TXT")), "copied");
}

TEST_F(Drives, WithoutOneForCTheCurrentDirectoryIsDriveC) {
  const fs::path before = fs::current_path();
  fs::current_path(dir.path() / "cwd");
  const int status = run({"--drive", "D=" + dir.file("d")});
  fs::current_path(before);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TempDir::read(dir.file("cwd/OUT.TXT")), "copied");
}

TEST_F(Drives, ABadMappingIsRefusedBeforeAnythingRuns) {
  struct Case {
    std::vector<std::string> args;
    std::string phrase;
  } cases[] = {
      {{"--drive"}, "--drive needs a value"},
      {{"--drive", "C"}, "give a drive letter and a directory"},
      {{"--drive", "C="}, "give a drive letter and a directory"},
      {{"--drive", "1=dir"}, "give a drive letter and a directory"},
      {{"--drive", "CD=dir"}, "give a drive letter and a directory"},
      {{"--drive", "C=a", "--drive", "c=b"}, "drive C: is mapped twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    const simulator::ParsedOptions parsed = simulator::parseOptions(c.args);
    EXPECT_NE(parsed.error.find(c.phrase), std::string::npos) << parsed.error;
  }
  for (const std::string& directory : {dir.file("none"), dir.file("d/IN.TXT")}) {
    SCOPED_TRACE(directory);
    testing::internal::CaptureStderr();
    const int status = run({"--drive", "C=" + directory, "--drive", "D=" + dir.file("d")});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, simulator::kUsageError);
    EXPECT_NE(err.find("--drive C=" + directory), std::string::npos) << err;
  }
  EXPECT_FALSE(fs::exists(dir.file("c/OUT.TXT")));
}

TEST(DriveHelp, SaysWhatDriveCIsByDefault) {
  EXPECT_NE(simulator::usage("copy", "the copying program").find("--drive LETTER=DIR"),
            std::string::npos);
  EXPECT_NE(simulator::usage("copy", "the copying program").find("is the current directory"),
            std::string::npos);
}

TEST(ProgramDrive, TheProgramsPathIsOnADriveOfItsOwnDirectory) {
  TempDir dir;
  fs::create_directories(dir.path() / "c");
  fs::create_directories(dir.path() / "bin");
  const std::string c = dir.file("c");
  const std::string bin = dir.file("bin");
  fs::create_directory_symlink("c", dir.path() / "alias");
  using DriveList = std::vector<std::pair<char, std::string>>;
  struct Case {
    const char* what;
    DriveList drives;
    std::string program;
    std::string path;      // as DOS gives it
    DriveList afterwards;  // the drives then
  } cases[] = {
      {"a drive of its own", {{'C', c}}, bin + "/LOCK.EXE", "Z:\\LOCK.EXE", {{'C', c}, {'Z', bin}}},
      {"below the last letter given",
       {{'C', c}, {'Z', c}, {'Y', c}},
       bin + "/lock",
       "X:\\lock",
       {{'C', c}, {'Z', c}, {'Y', c}, {'X', bin}}},
      {"the drive that maps its directory",
       {{'C', c}, {'D', bin}},
       bin + "/LOCK.EXE",
       "D:\\LOCK.EXE",
       {{'C', c}, {'D', bin}}},
      {"the same directory by another name",
       {{'C', c}},
       dir.file("alias") + "/LOCK.EXE",
       "C:\\LOCK.EXE",
       {{'C', c}}},
  };
  for (Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(simulator::placeProgram(k.program, k.drives), k.path);
    EXPECT_EQ(k.drives, k.afterwards);
  }
  DriveList all;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    all.emplace_back(letter, c);
  }
  try {
    simulator::placeProgram(bin + "/LOCK.EXE", all);
    ADD_FAILURE() << "every letter is taken";
  } catch (const device::Failure& e) {
    EXPECT_EQ(e.status(), simulator::kUsageError);
    EXPECT_NE(std::string(e.what()).find("leave one for the program's own directory, " + bin),
              std::string::npos)
        << e.what();
  }
}

const machine::ProgramString kArgv("C:\\ARGV.TXT");

// A program that writes its own path to C:\ARGV.TXT, and its own file's first bytes after it:
// status 0 when it could read both.
std::int16_t writesItsPath(std::int16_t, FarPtr<FarPtr<char>> argv) {
  if (PADINITIALIZE() != 0) {
    return 10;
  }
  const FarPtr<char> self = argv.get();
  const FarPtr<void> bytes = ReadFile(self);
  if (bytes.isNull()) {
    return 20;
  }
  WriteFile(kArgv.far(), self);
  PADTERMINATE();
  return apiError == 0 ? 0 : 30;
}

TEST_F(Drives, TheProgramFindsItsOwnFileByItsDosPath) {
  dir.write("bin/SELF.EXE", "the program");
  const simulator::ParsedOptions parsed =
      simulator::parseOptions({"--script", script, "--drive", "C=" + dir.file("c")});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(simulator::run(parsed.options, &writesItsPath, dir.file("bin/SELF.EXE"), "self"), 0);
  EXPECT_EQ(TempDir::read(dir.file("c/ARGV.TXT")), "Z:\\SELF.EXE");
}

const machine::ProgramString kNote("C:\\NOTE.TXT");
const machine::ProgramString kKept("C:\\REAL.TXT");
const machine::ProgramString kMade("C:\\INDANGLE");
const machine::ProgramString kLocked("C:\\LOCKED.TXT");
const machine::ProgramString kChanged("changed by a seed");

// A program that writes a note that links out of its drive, a file of the drive, a file that a
// dangling link inside the drive names, and a read-only file: status 3 when a seed finds what
// the seed before it made, 4 when the note or the read-only file could be written.
std::int16_t writesItsNotes(std::int16_t, FarPtr<FarPtr<char>>) {
  if (PADINITIALIZE() != 0) {
    return 10;
  }
  if (!ReadFile(kMade.far()).isNull()) {
    return 3;
  }
  WriteFile(kNote.far(), kChanged.far());
  if (apiError == 0) {
    return 4;
  }
  WriteFile(kLocked.far(), kChanged.far());
  if (apiError == 0) {
    return 4;
  }
  WriteFile(kKept.far(), kChanged.far());
  WriteFile(kMade.far(), kChanged.far());
  const WORD error = apiError;
  PADTERMINATE();
  return error == 0 ? 0 : 5;
}

TEST(HordeFiles, OnlyFilesInsideTheDrivesArePutBackAndNothingOutsideChanges) {
  test_support::LinkedDrive linked;
  fs::create_symlink("../outside/SECRET.TXT", linked.drive() + "/NOTE.TXT");
  linked.dir().write("c/LOCKED.TXT", "locked");
  fs::permissions(linked.drive() + "/LOCKED.TXT", fs::perms::owner_read);
  const auto outside = linked.outside();
  const auto inside = linked.inside();
  const simulator::ParsedOptions parsed =
      simulator::parseOptions({"--horde", "1..3:5", "--drive", "C=" + linked.drive()});
  ASSERT_EQ(parsed.error, "");
  std::ostringstream out;
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  const int status = simulator::run(parsed.options, &writesItsNotes, "NOTES.EXE", "notes");
  std::cout.rdbuf(old);
  EXPECT_EQ(status, 0) << out.str();
  EXPECT_NE(out.str().find("seeds: 3 run (1..3), 0 failed"), std::string::npos) << out.str();
  // C:\REAL.TXT, and C:\MADE.TXT which the link C:\INDANGLE names.
  EXPECT_NE(out.str().find("files written: 2, put back"), std::string::npos) << out.str();
  EXPECT_EQ(linked.outside(), outside);
  EXPECT_EQ(linked.inside(), inside);
}

// The keeper on its own, told of files as DOS reaches them: what it kept is put back with its
// permissions, what was not there is removed, and what it cannot keep it names.
TEST(FileKeeper, PutsBackWhatItKeptThroughTheDrive) {
  TempDir dir;
  dir.write("c/KEPT.TXT", "kept");
  const fs::perms kept = fs::perms::owner_read | fs::perms::group_read;
  fs::permissions(dir.path() / "c/KEPT.TXT", kept);
  ASSERT_EQ(::mkfifo(dir.file("c/PIPE").c_str(), 0600), 0);
  machine::DriveMap drives;
  drives.map('C', dir.file("c"));
  simulator::FileKeeper keeper;
  for (const char* path : {"C:\\KEPT.TXT", "C:\\NEW.TXT", "C:\\PIPE", "C:\\KEPT.TXT"}) {
    const machine::DriveMap::Reached reached = drives.reach(path);
    ASSERT_TRUE(reached.entry) << path;
    keeper.beforeWrite(*reached.entry);
  }
  EXPECT_EQ(keeper.written(), 3U);
  EXPECT_EQ(keeper.unkept(), std::set<std::string>{"C:\\PIPE (" + dir.file("c/PIPE") + ")"});
  // The file is written over with other permissions, and a new one made.
  fs::permissions(dir.path() / "c/KEPT.TXT", fs::perms::owner_read | fs::perms::owner_write);
  dir.write("c/KEPT.TXT", "written over");
  fs::permissions(dir.path() / "c/KEPT.TXT", fs::perms::owner_read);
  dir.write("c/NEW.TXT", "new");
  for (int time = 0; time < 2; ++time) {
    keeper.restore();
    EXPECT_EQ(TempDir::read(dir.file("c/KEPT.TXT")), "kept");
    EXPECT_EQ(fs::status(dir.path() / "c/KEPT.TXT").permissions(), kept);
    EXPECT_FALSE(fs::exists(dir.path() / "c/NEW.TXT"));
    EXPECT_TRUE(fs::is_fifo(dir.path() / "c/PIPE"));
  }
  // A kept name that has become a link meanwhile is not followed when it is put back.
  dir.write("outside.txt", "outside");
  fs::remove(dir.path() / "c/KEPT.TXT");
  fs::create_symlink("../outside.txt", dir.path() / "c/KEPT.TXT");
  EXPECT_THROW(keeper.restore(), fs::filesystem_error);
  EXPECT_EQ(TempDir::read(dir.file("outside.txt")), "outside");
}

}  // namespace

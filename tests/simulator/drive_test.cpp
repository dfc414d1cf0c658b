// --drive LETTER=DIR: the DOS drives the program's files go through, C: the current directory
// unless the command line maps it; a bad mapping is refused before anything runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "gate/services.h"
#include "machine/program.h"
#include "simulator/options.h"
#include "simulator/run.h"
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
  EXPECT_NE(simulator::usage("copy", "the copying program").find("--drive LETTER=DIR"), std::string::npos);
  EXPECT_NE(simulator::usage("copy", "the copying program").find("is the current directory"), std::string::npos);
}

}  // namespace

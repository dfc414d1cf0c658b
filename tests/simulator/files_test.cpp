// The files a run reads and writes: one that names another is refused before anything runs,
// and leaves both as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "gate/services.h"
#include "machine/program.h"
#include "simulator/options.h"
#include "simulator/run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

std::int16_t quietProgram(std::int16_t, FarPtr<FarPtr<char>>) {
  if (PADINITIALIZE() != 0) {
    return 10;
  }
  PADTERMINATE();
  return 0;
}

TEST(RunFiles, AFileThatNamesAnotherIsRefusedAndLeftAsItWas) {
  const std::string script = "# no input\n";
  struct Case {
    std::vector<std::string> args;  // after --script in.script, run in the test's directory
    std::string phrase;             // of the refusal, or "" when the run goes ahead
  } cases[] = {
      {{"--record", "in.script"}, "--record in.script: the same file as --script in.script"},
      {{"--record", "./sub/../in.script"}, "the same file as --script in.script"},
      {{"--trace", "in.script"}, "--trace in.script: the same file as --script"},
      {{"--record", "out.script", "--trace", "out.script"},
       "--trace out.script: the same file as --record out.script"},
      {{"--record", "out.script", "--trace", "-"}, ""},
      {{"--record", "out.script", "--trace", "out.trace"}, ""},
      {{"--profile", "in.script"}, "--profile in.script: the same file as --script"},
      {{"--profile", "out.trace", "--trace", "out.trace"},
       "--profile out.trace: the same file as --trace out.trace"},
      {{"--profile", "none/p.json"}, "--profile none/p.json: cannot create the file"},
      {{"--profile", "p.json", "--trace", "out.trace"}, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directories(dir.path() / "sub");
    dir.write("in.script", script);
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    std::vector<std::string> args = {"--script", "in.script"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const simulator::ParsedOptions parsed = simulator::parseOptions(args);
    EXPECT_EQ(parsed.error, "");
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    const int status = simulator::run(parsed.options, &quietProgram, "QUIET.EXE", "quiet");
    std::cerr.rdbuf(old);
    fs::current_path(before);
    std::string what;
    for (const std::string& a : c.args) {
      what += a + " ";
    }
    if (c.phrase.empty()) {
      EXPECT_EQ(status, 0) << what << ": " << err.str();
    } else {
      EXPECT_EQ(status, simulator::kUsageError) << what;
      EXPECT_NE(err.str().find(c.phrase), std::string::npos) << what << ": " << err.str();
      EXPECT_FALSE(fs::exists(dir.path() / "out.trace"));
    }
    EXPECT_EQ(TempDir::read(dir.file("in.script")), script) << what;
  }
}

}  // namespace

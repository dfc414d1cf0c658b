// The files a run reads and writes: one that names another is refused before anything runs,
// and leaves both as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "gate/services.h"
#include "machine/program.h"
#include "simulator/options.h"
#include "simulator/run.h"
#include "simulator/trace_file.h"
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

// A watched session's trace begins again at a reload: a file holds the line it begins with and
// what follows, never what came before; a pipe, which cannot be emptied, has the line after what
// it had.
TEST(TraceFile, BeginsAgainEmptiedWhereItCanBe) {
  const TempDir dir;
  const std::string name = dir.file("trace.txt");
  {
    simulator::TraceFile trace(name);
    trace.write("#1 BEFORE() and a long line that the restart must not leave a tail of");
    trace.restart("reloaded: replaying 2 inputs");
    trace.write("#1 AFTER()");
    trace.close();
  }
  EXPECT_EQ(TempDir::read(name), "reloaded: replaying 2 inputs\n#1 AFTER()\n");

  int ends[2] = {-1, -1};
  ASSERT_EQ(::pipe(ends), 0);
  {
    simulator::TraceFile trace("/proc/self/fd/" + std::to_string(ends[1]));
    trace.write("#1 BEFORE()");
    trace.restart("reloaded: replaying 1 input");
    trace.close();
  }
  ::close(ends[1]);
  std::string got;
  char buffer[256];
  for (ssize_t n = 0; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
    got.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  EXPECT_EQ(got, "#1 BEFORE()\nreloaded: replaying 1 input\n");
}

}  // namespace

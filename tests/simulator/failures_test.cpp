// The one error channel: whatever stops a run (a failure of the simulator's own kinds, a machine
// fault, an exception of a type no code names) reaches the user as one line and its status,
// never as the process's abnormal end.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>

#include "gate/services.h"
#include "machine/fault.h"
#include "machine/program.h"
#include "simulator/options.h"
#include "simulator/run.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::TempDir;

// Thrown by the programs below at their first input, as a library the simulator uses might.
struct NobodysError {};
// Being a std::logic_error, it carries a text in what(), and the expected line ends with that
// text. NobodysError has no base class, so only a catch of everything can take it, and its line
// can say no more than "no known type".
class UnheardOfError : public std::logic_error {
 public:
  UnheardOfError() : std::logic_error("an error of a kind no one named") {}
};

enum class Throw { Nothing, Unnamed, Unknown, Failure, MachineFault };
// A global because run takes the program as a plain function with a fixed signature, which leaves
// no parameter for the choice. Both tests set it before they run the program and put it back to
// Nothing afterwards.
Throw thrown = Throw::Nothing;

std::int16_t throwingProgram(std::int16_t, FarPtr<FarPtr<char>>) {
  if (PADINITIALIZE() != 0) {
    return 10;
  }
  // The throw comes after PADINITIALIZE has succeeded and before the program asks for an event, so
  // PADTERMINATE is skipped and the horde test below reads "after 0 events".
  switch (thrown) {
    case Throw::Unnamed:
      throw NobodysError{};
    case Throw::Unknown:
      throw UnheardOfError();
    case Throw::Failure:
      throw device::Failure("a check of its own went wrong", device::kCheckFailed);
    case Throw::MachineFault:
      throw machine::MachineFault("general protection fault");
    case Throw::Nothing:
      break;
  }
  PADTERMINATE();
  return 0;
}

TEST(ErrorChannel, EveryFailureEndsAsOneLineAndItsStatus) {
  // The lines are compared whole, newline included, and begin with the name given to run. Failure
  // ends with the status it was built with, 124, the other two kinds with 125. Nothing comes last,
  // so a normal run after four failed ones must still give 0 and print nothing.
  const struct {
    Throw what;
    int status;
    std::string line;
  } cases[] = {
      {Throw::Unnamed, 125, "thrower: the simulator failed: an exception of no known type\n"},
      {Throw::Unknown, 125, "thrower: the simulator failed: an error of a kind no one named\n"},
      {Throw::Failure, 124, "thrower: a check of its own went wrong\n"},
      {Throw::MachineFault, 125, "thrower: the machine stopped: general protection fault\n"},
      {Throw::Nothing, 0, ""},
  };
  TempDir dir;
  const std::string script = dir.write("none.script", "# no input\n");
  for (const auto& c : cases) {
    thrown = c.what;
    const simulator::ParsedOptions parsed = simulator::parseOptions({"--script", script});
    ASSERT_EQ(parsed.error, "");
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    const int status = simulator::run(parsed.options, &throwingProgram, "THROW.EXE", "thrower");
    // Put back before the expectations and before err, local to this round, is destroyed;
    // std::cerr would otherwise write to a buffer that is gone.
    std::cerr.rdbuf(old);
    EXPECT_EQ(status, c.status) << c.line;
    EXPECT_EQ(err.str(), c.line);
  }
  thrown = Throw::Nothing;
}

TEST(ErrorChannel, AFailureInAHordeSeedIsThatSeedsFailure) {
  thrown = Throw::Unknown;
  TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  // A horde writes the script of a failed seed into the current directory, so the run is moved
  // into the temporary one, and back before that is removed.
  std::filesystem::current_path(dir.path());
  const simulator::ParsedOptions parsed = simulator::parseOptions({"--horde", "1..3:5"});
  std::ostringstream out;
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  const int status = simulator::run(parsed.options, &throwingProgram, "THROW.EXE", "thrower");
  std::cout.rdbuf(old);
  std::filesystem::current_path(before);
  thrown = Throw::Nothing;
  EXPECT_EQ(status, 1) << out.str();
  EXPECT_NE(out.str().find("failures: seed 1, after 0 events: the run stopped: the simulator "
                           "failed: an error of a kind no one named"),
            std::string::npos)
      << out.str();
}

}  // namespace

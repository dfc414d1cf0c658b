// Running a program as a child process and measuring it: wall time, the page faults it took
// and the most memory it held.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  int status = -1;       // the exit status, or -1 when it did not exit normally
  double ns = 0;         // from spawning it until it was reaped
  long minorFaults = 0;  // page faults served without reading a file
  long maxResidentKiB = 0;
};

// Runs path with args (argv[0] is path), standard input, output and error on /dev/null.
// Throws std::runtime_error when it cannot be started.
ChildRun runChild(const std::string& path, const std::vector<std::string>& args);

}  // namespace bench

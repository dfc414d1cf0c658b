// Running a program as a child process and measuring it: wall time, the page faults it took
// and the most memory it held.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  int status = -1;          // the exit status, or -1 when it did not exit normally
  double ns = 0;            // from spawning it until it was reaped
  double cpuNs = 0;         // the time it ran, in the program and in the system for it
  long minorFaults = 0;     // page faults served without reading a file
  long maxResidentKiB = 0;  // charged this program's memory too: see peakMemoryKiB
};

// Runs path with args (argv[0] is path), standard input, output and error on /dev/null.
// Throws std::runtime_error when it cannot be started.
ChildRun runChild(const std::string& path, const std::vector<std::string>& args);

// The most memory the program held running with args, in KiB, measured by a small program that
// starts it (so that it is not charged this one's memory). Throws std::runtime_error when it
// cannot be measured or does not end with status 0.
long peakMemoryKiB(const std::string& path, const std::vector<std::string>& args);

}  // namespace bench

/*
 * Spawns programs and reads what they cost from the rusage that wait4 fills in. One function runs
 * the child directly; the other runs it under a helper, itself started through the first, and
 * takes the helper's figure back from a temporary file.
 */
#include "spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace bench {

ChildRun runChild(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string> all{path};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of all, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& a : all) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so the message is made from failed and not from
  // errno.
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    throw std::runtime_error("cannot start " + path + ": " + std::strerror(failed));
  }
  int status = 0;
  rusage usage{};
  // A signal may interrupt the wait; trying again still reaps the child and gets its usage.
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error("cannot wait for " + path + ": " + std::strerror(errno));
    }
  }
  const auto end = std::chrono::steady_clock::now();
  ChildRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.ns = std::chrono::duration<double, std::nano>(end - start).count();
  const auto ns = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_usec) * 1e3;
  };
  run.cpuNs = ns(usage.ru_utime) + ns(usage.ru_stime);
  run.minorFaults = usage.ru_minflt;
  run.maxResidentKiB = usage.ru_maxrss;
  return run;
}

long peakMemoryKiB(const std::string& path, const std::vector<std::string>& args) {
  char pattern[] = "/tmp/latchet-peak-XXXXXX";
  const int fd = ::mkstemp(pattern);
  if (fd < 0) {
    throw std::runtime_error(std::string("cannot make a file for the figure: ") +
                             std::strerror(errno));
  }
  ::close(fd);
  // The helper takes the output file first, then the program and its arguments.
  std::vector<std::string> all{pattern, path};
  all.insert(all.end(), args.begin(), args.end());
  const ChildRun run = runChild(PEAK_MEMORY_EXE, all);
  std::ifstream in(pattern);
  // An empty file leaves this at -1, which is refused below.
  long kib = -1;
  in >> kib;
  ::unlink(pattern);
  // The helper passes on the program's status, so a nonzero one covers failures of either.
  if (run.status != 0 || kib < 0) {
    throw std::runtime_error(path + " did not run to its end with status 0");
  }
  return kib;
}

}  // namespace bench

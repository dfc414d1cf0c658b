/*
 * Installs one handler for both signals and hands what it catches to ordinary code through
 * file-level globals and a non-blocking pipe. The constructor makes the pipe and resets the state
 * before the handler goes in; the destructor puts the earlier handlers back before it closes the
 * pipe. Paths to delete are copied into fixed buffers beforehand, so the handler allocates
 * nothing.
 */
#include "simulator/interrupts.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "device/failure.h"

namespace simulator {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// What the handler reaches: the one Interrupts of the process.
int gPipe[2] = {-1, -1};
volatile std::sig_atomic_t gFirst = 0;
volatile std::sig_atomic_t gSecondEnds = 0;
struct sigaction gPrevious[std::size(kSignals)];

// What a second signal removes: up to kMost paths, the directory last.
constexpr std::size_t kMost = 4;
constexpr std::size_t kLongest = 4096;
char gRemoved[kMost][kLongest];
volatile std::sig_atomic_t gFiles = 0;        // gRemoved[0..gFiles) are files
volatile std::sig_atomic_t gDirectory = -1;  // and gRemoved[gDirectory] the directory, if >= 0

// The signal may land between a failed call and the reading of its errno, so both ways out put the
// old value back.
extern "C" void onInterrupt(int number) {
  const int saved = errno;
  if (gFirst != 0 && gSecondEnds != 0) {
    for (std::sig_atomic_t i = 0; i < gFiles; ++i) {
      ::unlink(gRemoved[i]);
    }
    if (gDirectory >= 0) {
      ::rmdir(gRemoved[gDirectory]);
    }
    // With the default action back in place the process dies of the signal itself, which its
    // parent can see in the wait status.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(number, &plain, nullptr);
    ::raise(number);  // delivered as the handler returns, and not caught
    errno = saved;
    return;
  }
  if (gFirst == 0) {
    gFirst = number;
  }
  const auto byte = static_cast<unsigned char>(number);
  // A full pipe drops the byte instead of blocking the handler; gFirst has the first number all
  // the same.
  [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
  errno = saved;
}

bool keep(const std::string& path, std::size_t at) {
  if (path.empty() || path.size() >= kLongest || at >= kMost) {
    return false;
  }
  std::memcpy(gRemoved[at], path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

Interrupts::Interrupts(Second second) {
  // A descriptor of 0 or more in gPipe[0] doubles as the mark that an Interrupts lives.
  if (gPipe[0] >= 0) {
    throw device::Failure("SIGINT and SIGTERM are caught already in this process");
  }
  if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    gPipe[0] = gPipe[1] = -1;
    throw device::Failure(std::string("cannot make a pipe for signals: ") + std::strerror(errno));
  }
  gFirst = 0;
  gSecondEnds = second == Second::Ends ? 1 : 0;
  gFiles = 0;
  gDirectory = -1;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(kSignals[i], &action, &gPrevious[i]);
  }
}

Interrupts::~Interrupts() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], &gPrevious[i], nullptr);
  }
  ::close(gPipe[0]);
  ::close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
  gFiles = 0;
  gDirectory = -1;
}

int Interrupts::signal() const {
  return gFirst;
}

int Interrupts::fd() const {
  return gPipe[0];
}

void Interrupts::removeAtOnce(const std::vector<std::string>& files,
                              const std::string& directory) {
  std::size_t kept = 0;
  for (const std::string& file : files) {
    if (keep(file, kept)) {
      ++kept;
    }
  }
  gFiles = static_cast<std::sig_atomic_t>(kept);
  // The directory takes the slot after the files: with two files kept it is slot 2. With four
  // there is no slot left, and gDirectory stays as it was.
  if (keep(directory, kept)) {
    gDirectory = static_cast<std::sig_atomic_t>(kept);
  }
}

// An ignored signal stays ignored across exec, which a handler does not.
void Interrupts::ignore() {
  for (const int sig : kSignals) {
    std::signal(sig, SIG_IGN);
  }
}

std::string signalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace simulator

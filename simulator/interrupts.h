// SIGINT and SIGTERM caught while an Interrupts lives, so that the simulator ends what it does
// in order instead of where it stands: a horde puts the program's files back and says what it
// did, a watched session removes its directory. A signal handler reaches the simulator only
// through globals, so one Interrupts lives at a time in a process: its handler keeps the number
// of the first signal and writes each into a pipe, which a loop that polls descriptors waits on.
//
// A process that looks only now and then (a watched session, at the device's next input) may
// not get round to it: the program may be busy in a loop. With Second::Ends, a second signal
// ends the process at once, as the signal does when it is not caught; before that the handler
// removes the files and the directory handed to removeAtOnce(), with unlink and rmdir alone,
// which a signal handler may call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simulator {

class Interrupts {
 public:
  enum class Second : std::uint8_t {
    Caught,  // every signal is caught alike
    Ends,    // a second one ends the process
  };
  // Throws device::Failure when the pipe cannot be made, or when another Interrupts lives.
  explicit Interrupts(Second second = Second::Caught);
  // The signals are handled again as they were before.
  ~Interrupts();
  Interrupts(const Interrupts&) = delete;
  Interrupts& operator=(const Interrupts&) = delete;

  // The signal caught first, or 0.
  int signal() const;
  // The read end of the pipe the signals are written into: readable once one was caught.
  int fd() const;
  // What a second signal removes before it ends the process (Second::Ends): the files, then
  // the directory. Called once, before they matter; paths too long for the handler's own
  // buffers are left out.
  void removeAtOnce(const std::vector<std::string>& files, const std::string& directory);

  // In a child process that the one that catches them must outlive: both signals ignored.
  static void ignore();
};

// "SIGINT", "SIGTERM", or "signal N".
std::string signalName(int signal);

}  // namespace simulator

// The seeds of a horde, and the replays of its shrinking, run in child processes forked from the
// horde's own, in which the machine is booted, the environment resident and the program loaded
// but never run. A child takes a batch of seeds, one after another (the first from that state,
// each other from a machine booted afresh), so that starting a process costs little a seed;
// whatever happens in one (a crash, a sanitizer's report, a hang, a leak) is the failure of the
// seed under way, never the horde's. A child hands its inputs to the horde as it gives them, so
// the input of a child that dies is known up to its death; it asks the horde to keep a file
// before the program writes it, and waits between seeds while the horde puts the files back.
//
// SIGINT and SIGTERM while the children run are caught: the child under way is ended and the
// horde is told, so that it puts the files back and says what it did before it ends.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "device/input.h"
#include "machine/drive_map.h"
#include "simulator/file_keeper.h"
#include "simulator/horde.h"
#include "simulator/interrupts.h"
#include "simulator/run.h"

namespace simulator {

// What one seed's run came to, as the horde saw it.
struct SeedRun {
  RunOutcome outcome;
  std::uint64_t residentBytes = 0;  // the memory its process held at its end
};

class SeedProcesses {
 public:
  // Runs one item (a seed, a replay) in a child and gives what it came to. fresh: the child's
  // first item, on the machine as the horde left it; otherwise the body boots it afresh first.
  using Body = std::function<RunOutcome(std::uint64_t item, bool fresh, SeedProcesses& channel)>;
  // Told each item's run, once the files are put back; whether to go on with the next.
  using Done = std::function<bool(std::uint64_t item, SeedRun run)>;

  // files keeps what the children's programs write, reached again on the horde's own drives (a
  // child names a file by its DOS path); a child that gives no sign of life for the watchdog's
  // time and more (if there is a watchdog) is ended as hung.
  SeedProcesses(FileKeeper& files, const machine::DriveMap& drives,
                std::chrono::milliseconds watchdog);
  ~SeedProcesses();
  SeedProcesses(const SeedProcesses&) = delete;
  SeedProcesses& operator=(const SeedProcesses&) = delete;

  // Sets the setup's hooks that reach the horde from a child (the files written, the program's
  // misuse lines, the watchdog's last words). Before the Run is made with it.
  void hook(RunSetup& setup);
  // Runs body for the items first to last, in order, a batch to a child process, until done
  // says to stop or the horde is interrupted. The files are put back before each item.
  void runEach(std::uint64_t first, std::uint64_t last, const Body& body, const Done& done);
  // The signal that interrupted the horde, or 0.
  int interrupted() const;
  // Why the files could not be put back, or empty.
  const std::string& restoreProblem() const { return restoreProblem_; }

  // In a child: an input given, and the end of a whole gesture (the inputs given so far).
  void input(const device::Input& input);
  void gestureEnd(std::size_t inputs);

 private:
  struct Collected;
  class SharedLog;
  bool restore();
  // Forks a child for the items from first on; the item the horde is to go on from, after
  // the child ended (last + 1 when all are done or when done said to stop).
  std::uint64_t runBatch(std::uint64_t first, std::uint64_t last, const Body& body,
                         const Done& done, bool& stop);
  [[noreturn]] void childMain(std::uint64_t first, std::uint64_t last, const Body& body);
  void send(char kind, const std::string& payload);
  char receive();
  void beforeWrite(const machine::DriveEntry& file);
  void handle(char kind, const std::string& payload, Collected& c, const Done& done);

  FileKeeper& files_;
  const machine::DriveMap& drives_;
  std::chrono::milliseconds watchdog_;
  std::string restoreProblem_;
  int up_ = -1;         // a child's messages: to the horde (the write end in the child)
  int down_ = -1;       // the horde's answers: to the child (the read end in the child)
  std::mutex sending_;  // a child's main thread and its watchdog both send
  std::unique_ptr<SharedLog> log_;
  Interrupts interrupts_;
  struct sigaction previousPipe_ {};
};

}  // namespace simulator

// The watchdog of a run: it ends a program that has not asked for input for a given time (an
// endless loop, a wait that never ends), so that a script, a gremlin run or a horde never hangs.
//
// Its clock runs while the program runs and stops while the program waits for input (a person at
// the window may take as long as they like). When the time is up it asks the machine to stop:
// at the program's next call (a service, DOS) the machine faults, with one line that says how
// long the program went without asking for input, the last service it called and the event it
// was handling; the run ends as every machine fault does. A program that makes no call at all
// cannot be reached that way: after a further grace period the watchdog says the same line
// itself, through lastWords, and ends the process with status 125.
//
// The program's side costs two relaxed stores an input: the watchdog's own thread looks eight
// times a period, so it fires between the time given and an eighth more.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "device/device.h"
#include "machine/machine.h"

namespace simulator {

class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;

  // situation says where the program is (the last service, the event handled); it is asked
  // on the watchdog's own thread. lastWords is given the line when the process must end. The
  // watchdog starts idle.
  Watchdog(machine::Machine& m, std::chrono::milliseconds limit,
           std::function<std::string()> situation,
           std::function<void(const std::string&)> lastWords);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // The program runs: the clock runs from the whole limit. idle(): the program waits for
  // input, or does not run at all; the clock stops.
  void running() {
    progress_.fetch_add(1, std::memory_order_relaxed);
    idle_.store(false, std::memory_order_relaxed);
  }
  void idle() { idle_.store(true, std::memory_order_relaxed); }

  // The device of the run as the watchdog sees it: input asked for, input given.
  class Guard final : public device::Device {
   public:
    Guard(Watchdog& dog, device::Device& inner) : dog_(dog), inner_(inner) {}
    void displayChanged(device::DisplayChanges& changes) override { inner_.displayChanged(changes); }
    std::optional<device::Input> next() override;
    std::uint32_t now() const override { return inner_.now(); }
    bool ended() const override { return inner_.ended(); }
    void finish() override { inner_.finish(); }

   private:
    Watchdog& dog_;
    device::Device& inner_;
  };

  // "10 s", "0.5 s": a limit as the watchdog's lines give it.
  static std::string seconds(std::chrono::milliseconds limit);

 private:
  void watch();
  std::string line(const char* how) const;

  machine::Machine& machine_;
  std::chrono::milliseconds limit_;
  std::function<std::string()> situation_;
  std::function<void(const std::string&)> lastWords_;
  std::atomic<std::uint64_t> progress_{0};  // inputs given so far
  std::atomic<bool> idle_{true};
  std::mutex mutex_;
  std::condition_variable wake_;  // only to end the watchdog's thread
  bool done_ = false;
  std::string reason_;  // what the machine's stop says, once the time was up
  std::thread thread_;
};

}  // namespace simulator

#include "simulator/watchdog.h"

#include <algorithm>
#include <cstdlib>

#include "device/failure.h"

namespace simulator {

namespace {

// How long a program that makes no call is given, once the time is up, to reach one: a second,
// or the watchdog's own time where that is shorter.
constexpr std::chrono::milliseconds kGrace{1000};

}  // namespace

Watchdog::Watchdog(machine::Machine& m, std::chrono::milliseconds limit,
                   std::function<std::string()> situation,
                   std::function<void(const std::string&)> lastWords)
    : machine_(m),
      limit_(limit),
      situation_(std::move(situation)),
      lastWords_(std::move(lastWords)) {
  machine_.setStopReason([this] {
    const std::lock_guard lock(mutex_);
    return reason_;
  });
  thread_ = std::thread([this] { watch(); });
}

Watchdog::~Watchdog() {
  {
    const std::lock_guard lock(mutex_);
    done_ = true;
  }
  wake_.notify_one();
  thread_.join();
  machine_.setStopReason(nullptr);
}

std::string Watchdog::seconds(std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') {
      fraction.pop_back();
    }
    text += "." + fraction;
  }
  return text + " s";
}

std::string Watchdog::line(const char* how) const {
  return "the program has not asked for input for " + seconds(limit_) + how + " (" +
         (situation_ ? situation_() : std::string("no service called yet")) + ")";
}

void Watchdog::watch() {
  const auto look = std::max(limit_ / 8, std::chrono::milliseconds{1});
  std::unique_lock lock(mutex_);
  std::uint64_t seen = progress_.load(std::memory_order_relaxed);
  Clock::time_point since = Clock::now();
  bool stopAsked = false;
  while (!done_) {
    wake_.wait_for(lock, look);
    const std::uint64_t now = progress_.load(std::memory_order_relaxed);
    if (done_ || idle_.load(std::memory_order_relaxed) || now != seen) {
      seen = now;
      since = Clock::now();
      stopAsked = false;
      continue;
    }
    const auto stuckFor = Clock::now() - since;
    if (!stopAsked && stuckFor >= limit_) {
      // The time is up: the program is stopped at its next call.
      reason_ = line("");
      machine_.requestStop();
      stopAsked = true;
    } else if (stopAsked && stuckFor >= limit_ + std::min(kGrace, limit_)) {
      // It makes no call: a loop in its own code. Nothing can unwind it; the process ends.
      const std::string words = line(" and makes no call");
      lock.unlock();
      if (lastWords_) {
        lastWords_(words);
      }
      std::_Exit(device::kSimulatorFailure);
    }
  }
}

std::optional<device::Input> Watchdog::Guard::next() {
  dog_.idle();
  std::optional<device::Input> input = inner_.next();
  dog_.running();
  return input;
}

}  // namespace simulator

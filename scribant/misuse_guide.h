// What the environment tells the machine's misuse checks (machine/misuse.h): which memory holds
// its records (its resident block), what lives at an address there (a form's record and its
// field, an object's entry, a window's record), which fields the Verbs library may write in
// place (a field record's kind, a form record's insertPt.enabled, a graphic entry's pattern),
// the last service called and the event being handled. Findings also go into the trace.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "gate/records.h"
#include "machine/misuse.h"

namespace scribant {

class Environment;

class MisuseGuide final : public machine::MisuseObserver {
 public:
  explicit MisuseGuide(Environment& env) : env_(env) {}

  // The last service called, by its index in the service table; the event handed out last.
  // Kept so that another thread (a watchdog) may read them while the program runs.
  void calling(std::size_t serviceIndex) {
    lastService_.store(serviceIndex, std::memory_order_relaxed);
  }
  void handedOut(const EVENTTYPE& event) {
    lastEventType_.store(event.eType, std::memory_order_relaxed);
    lastEventData1_.store(event.data1, std::memory_order_relaxed);
    haveEvent_.store(true, std::memory_order_relaxed);
  }

  bool writable(machine::Linear at) const override;
  std::string describe(machine::Linear at) const override;
  std::string callNow(const std::string& trap) const override;
  std::string situation() const override;
  void reported(const std::string& line) override;

 private:
  Environment& env_;
  std::atomic<std::size_t> lastService_{static_cast<std::size_t>(-1)};
  std::atomic<SWORD> lastEventType_{0};
  std::atomic<WORD> lastEventData1_{0};
  std::atomic<bool> haveEvent_{false};
};

}  // namespace scribant

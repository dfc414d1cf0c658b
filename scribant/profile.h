// A profile of a run, as the environment sees it: for each service the program called, its
// calls, the errors it returned and the host time it took; for each event type, how many events
// the program took and the time of its whole handler chain (from the event being handed out to
// the program asking for the next one); and the program's handlers, with the time the program
// spent in them.
//
// The program's handlers are its own code, called directly (never registered with the
// environment), so the environment knows of them only what the calling protocol shows: an event
// handed out by EVTGETEVENT, then the program's services, then FRMHANDLEEVENT for the event (the
// default handling) or the next EVTGETEVENT. The time from the event to the first of those is
// the program's handlers' time; it is told by the handler the event reaches under the system's
// naming rule, by the symbols of the resource file: the form it concerns followed by HandleEvent
// ("Latchet_FRMHandleEvent"), and for an event that names an object of the form (codes 8 to 15,
// and 4, the current field), the form's and the object's symbols followed by Handler
// ("Latchet_FRMLatchet_BTNHandler"); IDs stand where no symbol is given, and an event that
// concerns no form reaches the application's handler.
//
// Times are wall time on the host (steady_clock); the counts depend on the input alone, so two
// runs of one script give the same counts. The time spent waiting for the device's input (in
// EVTGETEVENT, in a notice that waits for its answer) is neither the environment's nor the
// program's: it is kept apart, out of every other time.
//
// The environment holds a profile only when one is asked for: without one, a service call does
// nothing for it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gate/protocol.h"
#include "gate/records.h"

namespace scribant {

class Environment;
class ServiceCall;

class Profile {
 public:
  using Clock = std::chrono::steady_clock;

  struct ServiceRow {
    std::string name;
    std::uint64_t calls = 0;
    std::uint64_t errors = 0;
    bool hasErrorWord = false;
    Clock::duration time{};
  };
  struct EventRow {
    std::string name;
    SWORD type = 0;
    std::uint64_t count = 0;
    Clock::duration time{};
  };
  struct HandlerRow {
    std::string name;
    std::uint64_t events = 0;
    Clock::duration time{};
  };

  // --- for the environment's dispatch ---
  // A call of the service of this index begins; the time it began.
  Clock::time_point begin(std::size_t service);
  // ... has ended. It returned an error when it wrote a code other than 0 into its error word,
  // or when it was refused (a call at the wrong calling level).
  void end(const Environment& env, const ServiceCall& call, Clock::time_point begun,
           bool refused);
  // A call of a number that is no service.
  void unknown(WORD number);
  // The time a call spent waiting for the device's input (EVTGETEVENT's, a notice's), taken out
  // of the call's, and of the chain's and the handlers' that it is a part of.
  void waited(Clock::duration time) {
    waited_ += time;
    chainWaited_ += time;
    handlerWaited_ += time;
    waitTime_ += time;
    ++waits_;
  }
  // The run has ended: an event still being handled ends its chain now.
  void finish();
  // Forgets all that was counted: the profile begins again, as a new one (a watched session
  // booted again, which is to be counted from its boot).
  void reset() { *this = Profile(); }

  // The rows, the services by their time (most first), the events and handlers by theirs.
  std::vector<ServiceRow> services() const;
  std::vector<EventRow> events() const;
  std::vector<HandlerRow> handlers() const;
  std::uint64_t waits() const { return waits_; }
  Clock::duration waitTime() const { return waitTime_; }

  // The profile as an aligned table, and as one JSON object.
  std::string table() const;
  std::string json() const;

 private:
  struct Tally {
    std::uint64_t calls = 0;
    std::uint64_t errors = 0;
    Clock::duration time{};
  };
  // What the program's handlers reach for an event: the form and the object it concerns.
  using HandlerKey = std::pair<FORMID, OBJECTID>;

  // EVTGETEVENT handed the event out: its handler chain begins.
  void handedOut(const Environment& env, const EVENTTYPE& event);
  void endChain(Clock::time_point now);
  void endHandlers(Clock::time_point now);

  std::array<Tally, gate::kServiceCount> services_{};
  std::map<WORD, std::uint64_t> unknown_;
  std::map<SWORD, EventRow> events_;
  std::map<HandlerKey, HandlerRow> handlers_;
  Clock::duration waited_{};  // by the call under way
  Clock::duration chainWaited_{};    // ... by the event's chain
  Clock::duration handlerWaited_{};  // ... by the program's handlers of the event
  Clock::duration waitTime_{};
  std::uint64_t waits_ = 0;
  // The event being handled: its type, its handlers' key, and when its chain began.
  std::optional<SWORD> chainType_;
  std::optional<HandlerKey> handler_;  // while its handlers run
  Clock::time_point chainBegun_{};
};

}  // namespace scribant

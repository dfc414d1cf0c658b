// The trace of service calls: one entry a call, with the service, its decoded arguments, its
// result and the error word it wrote. Tests read the entries; a person switches the trace on and
// reads the lines as they are written. An entry is made only while someone reads the trace (the
// entries are kept, or a sink takes the lines): otherwise a call costs nothing for the trace.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scribant {

struct TraceEntry {
  std::uint64_t sequence = 0;
  std::string service;  // the name, or "service N" for a number that is not a service
  std::uint16_t number = 0;
  std::vector<std::pair<std::string, std::string>> args;  // name, value as shown
  std::string result;                                     // empty when the service has none
  std::optional<std::uint16_t> error;                     // what it wrote into its error word
  std::vector<std::string> notes;                         // what it did, in words
  // The symbols the resource files give the forms and objects whose IDs are arguments (by the
  // argument's name) or the result (an empty name); line() shows each after its ID.
  std::vector<std::pair<std::string, std::string>> symbols;

  std::string line() const;
  // The symbol shown beside an argument ("" for the result), or empty when there is none.
  std::string symbol(const std::string& name) const;
  // The value shown for an argument, or empty when there is no such argument.
  std::string arg(const std::string& name) const;
  bool hasNote(const std::string& phrase) const;
};

class Trace {
 public:
  // Whether calls are recorded now: entries are kept, or a sink takes the lines.
  bool recording() const { return recording_; }
  // Whether a call must be watched beyond its service: it is recorded, or a profile counts it
  // (one flag, so that a call nobody watches tests one thing for both).
  bool watched() const { return watched_; }
  void setProfiled(bool on) {
    profiled_ = on;
    watched_ = recording_ || profiled_;
  }

  // The entry of a new call, numbered in call order.
  TraceEntry& begin(TraceEntry entry);
  TraceEntry& current() { return entries_.back(); }
  void end();
  // A call that is not recorded still takes its number, so that the numbers count every call.
  void skip() { ++next_; }
  // A finding of the machine's misuse checks, as an entry of its own ("misuse") whose note is
  // the finding's line.
  void misuse(const std::string& line);

  const std::vector<TraceEntry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }
  // The entries of one service, in call order.
  std::vector<const TraceEntry*> of(const std::string& service) const;
  std::size_t count(const std::string& service) const { return of(service).size(); }
  // The service names in call order, optionally only from the entry at `from` on.
  std::vector<std::string> names(std::size_t from = 0) const;

  // Every finished entry also goes to this sink, as a line (the person's trace).
  void setSink(std::function<void(const std::string&)> sink) {
    sink_ = std::move(sink);
    recording_ = keep_ || sink_ != nullptr;
    watched_ = recording_ || profiled_;
  }
  // Whether finished entries are kept for entries() (on by default; a long run that only
  // writes its trace to a sink turns it off).
  void setKeep(bool keep) {
    keep_ = keep;
    recording_ = keep_ || sink_ != nullptr;
    watched_ = recording_ || profiled_;
  }

 private:
  std::uint64_t next_ = 1;
  std::vector<TraceEntry> entries_;
  std::function<void(const std::string&)> sink_;
  bool keep_ = true;
  bool recording_ = true;
  bool profiled_ = false;
  bool watched_ = true;
};

}  // namespace scribant

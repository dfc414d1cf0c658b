// The environment's event queue: a bounded first-in first-out queue that keeps copies of the
// records given to it.
#pragma once

#include <cstddef>
#include <deque>

#include "gate/records.h"

namespace scribant {

class EventQueue {
 public:
  static constexpr std::size_t kDefaultCapacity = 64;

  explicit EventQueue(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  // False, and nothing changes, when the queue is full.
  bool add(const EVENTTYPE& event);
  bool empty() const { return events_.empty(); }
  std::size_t size() const { return events_.size(); }
  std::size_t capacity() const { return capacity_; }
  EVENTTYPE take();
  const std::deque<EVENTTYPE>& pending() const { return events_; }
  void clear() { events_.clear(); }

 private:
  std::size_t capacity_;
  std::deque<EVENTTYPE> events_;
};

}  // namespace scribant

// The environment's event queue: a bounded first-in first-out queue that keeps copies of the
// records given to it. Its records live in a ring of its capacity, made once, so adding and
// taking never allocate.
#pragma once

#include <cstddef>
#include <vector>

#include "gate/records.h"

namespace scribant {

class EventQueue {
 public:
  static constexpr std::size_t kDefaultCapacity = 64;

  explicit EventQueue(std::size_t capacity = kDefaultCapacity) : ring_(capacity) {}

  // False, and nothing changes, when the queue is full.
  bool add(const EVENTTYPE& event);
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return ring_.size(); }
  // The oldest record, which leaves the queue. The queue must not be empty.
  EVENTTYPE take();
  // The records waiting, oldest first.
  std::vector<EVENTTYPE> pending() const;
  void clear() { head_ = size_ = 0; }

 private:
  std::vector<EVENTTYPE> ring_;
  std::size_t head_ = 0;  // where the oldest record is
  std::size_t size_ = 0;
};

}  // namespace scribant

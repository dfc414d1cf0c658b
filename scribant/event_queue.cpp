/*
 * Ring arithmetic of the queue: head_ and size_ alone say which slots are live, so taking a record
 * leaves its old slot unerased.
 */
#include "scribant/event_queue.h"

namespace scribant {

bool EventQueue::add(const EVENTTYPE& event) {
  if (size_ >= ring_.size()) {
    return false;
  }
  std::size_t at = head_ + size_;
  // One subtraction is enough, as head_ and size_ are both below the capacity here: 60 + 10 in a
  // ring of 64 gives slot 6.
  if (at >= ring_.size()) {
    at -= ring_.size();
  }
  ring_[at] = event;
  ++size_;
  return true;
}

EVENTTYPE EventQueue::take() {
  const EVENTTYPE event = ring_[head_];
  if (++head_ == ring_.size()) {
    head_ = 0;
  }
  --size_;
  return event;
}

std::vector<EVENTTYPE> EventQueue::pending() const {
  std::vector<EVENTTYPE> events;
  events.reserve(size_);
  for (std::size_t i = 0, at = head_; i < size_; ++i) {
    events.push_back(ring_[at]);
    if (++at == ring_.size()) {
      at = 0;
    }
  }
  return events;
}

}  // namespace scribant

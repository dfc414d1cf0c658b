#include "scribant/event_queue.h"

namespace scribant {

bool EventQueue::add(const EVENTTYPE& event) {
  if (events_.size() >= capacity_) {
    return false;
  }
  events_.push_back(event);
  return true;
}

EVENTTYPE EventQueue::take() {
  const EVENTTYPE event = events_.front();
  events_.pop_front();
  return event;
}

}  // namespace scribant

/*
 * Turns a seed and a count into a stream of pen and key inputs. next() hands out one input a call
 * from pending_; when that queue is empty it takes a fresh view, and plan() fills the queue with
 * one whole gesture, mostly aimed at the view's targets. All choices draw from the one random_, so
 * the number and order of the draws are part of what a seed means: adding, dropping or reordering
 * a draw shifts those that follow. The entry at the end makes the device from the text of
 * --gremlins.
 */
#include "device/gremlins.h"

#include <algorithm>
#include <limits>

#include "device/catalog.h"

namespace device {

namespace {

// Pauses stop before the clock comes near its end, so that a run of any length keeps its
// clock (each input still moves it on by 1 ms).
constexpr std::uint32_t kPausesEnd = 0xF0000000U;

// randomKey() picks from this table by index, so adding or reordering keys changes what a given
// seed plays.
constexpr Key kKeys[] = {Key::Enter, Key::Escape, Key::Tab,  Key::Backspace, Key::Left,  Key::Right,
                         Key::Up,    Key::Down,   Key::Home, Key::End,       Key::Delete};

}  // namespace

// The largest 64-bit number has 20 digits; leading zeros count towards that limit too. A refusal
// for length or characters leaves value untouched, one for overflow leaves the digits read so far
// in it.
bool parseDecimal(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.size() > 20 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  value = 0;
  for (const char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, because unsigned arithmetic would wrap unnoticed. With
    // 1844674407370955161 read, a last digit of 5 gives the largest value and passes; for 6 the
    // bound drops to 1844674407370955160 and the number is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      return false;
    }
    value = value * 10 + digit;
  }
  return true;
}

std::optional<GremlinPlan> parseGremlinPlan(const std::string& text, std::string* problem) {
  GremlinPlan plan;
  plan.events = GremlinPlan::kDefaultEvents;
  const std::size_t colon = text.find(':');
  const std::string seed = text.substr(0, colon);
  if (!parseDecimal(seed, plan.seed)) {
    *problem = "the seed must be a whole number from 0 to 18446744073709551615";
    return std::nullopt;
  }
  if (colon != std::string::npos) {
    // Only the first colon splits the text, so "7:" is refused for its empty count and "7:50:2"
    // for the colon left in "50:2".
    const std::string events = text.substr(colon + 1);
    if (!parseDecimal(events, plan.events) || plan.events < 1 ||
        plan.events > GremlinPlan::kMaxEvents) {
      *problem = "the number of events must be a whole number from 1 to " +
                 std::to_string(GremlinPlan::kMaxEvents);
      return std::nullopt;
    }
  }
  return plan;
}

GremlinDevice::GremlinDevice(GremlinPlan plan, GremlinViewSource view)
    : plan_(plan), viewSource_(std::move(view)), random_(plan.seed) {}

std::optional<Input> GremlinDevice::next() {
  if (given_ >= plan_.events) {
    return std::nullopt;
  }
  // The view is taken once for a whole gesture, so a drag keeps to the boxes it was planned on
  // even if the panel changes before its last input.
  if (pending_.empty()) {
    view_ = viewSource_ ? viewSource_() : GremlinView{};
    plan();
  }
  auto [pause, input] = pending_.front();
  pending_.pop_front();
  if (clock_ < kPausesEnd) {
    clock_ += pause;
  }
  input.time = clock_;
  // The clock stays at its largest value instead of wrapping to 0, so the times never go
  // backwards.
  if (clock_ < std::numeric_limits<std::uint32_t>::max()) {
    ++clock_;
  }
  if (++given_ >= plan_.events) {
    pending_.clear();  // the run ends here, in the middle of a gesture or not
  }
  return input;
}

// Braces evaluate left to right, so x is drawn before y with every compiler; the order of
// arguments in a plain call is not fixed and could change what a seed gives. A picture without
// width or height gives 0 for that coordinate.
std::pair<int, int> GremlinDevice::anywhere() {
  return {random_.between(0, std::max(0, view_.width - 1)),
          random_.between(0, std::max(0, view_.height - 1))};
}

std::pair<int, int> GremlinDevice::pointIn(const GremlinTarget& t) {
  if (t.width <= 0 || t.height <= 0) {
    return anywhere();
  }
  // One point in eight on the box's edge rows and columns, where off-by-one faults live.
  if (random_.chance(12)) {
    // This point lies on the left or right column. Half the time it is dropped for one on the top
    // or bottom row, but its draws are spent either way.
    const int x = random_.chance(50) ? t.x : t.x + t.width - 1;
    const int y = random_.between(t.y, t.y + t.height - 1);
    return random_.chance(50) ? std::pair{x, y}
                              : std::pair{random_.between(t.x, t.x + t.width - 1),
                                          random_.chance(50) ? t.y : t.y + t.height - 1};
  }
  // A quarter of the box is left free on each side: x 10 and width 40 cover 10 to 49, and the
  // point falls in 20 to 39. Below 4 pixels the margin is 0, so the range is never empty.
  const int mx = t.width / 4;
  const int my = t.height / 4;
  return {random_.between(t.x + mx, t.x + t.width - 1 - mx),
          random_.between(t.y + my, t.y + t.height - 1 - my)};
}

void GremlinDevice::tap(int x, int y) {
  pending_.emplace_back(0, Input::pen(Input::Kind::PenDown, x, y));
  pending_.emplace_back(0, Input::pen(Input::Kind::PenUp, x, y));
}

void GremlinDevice::drag(int x1, int y1, int x2, int y2) {
  pending_.emplace_back(0, Input::pen(Input::Kind::PenDown, x1, y1));
  const int steps = random_.between(1, 8);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing spreads the rounding: from 10 to 50 in 4 steps the pen visits
    // 20, 30, 40 and 50. The last step lands exactly on the end point, where the pen then goes up.
    const int x = x1 + (x2 - x1) * i / steps;
    const int y = y1 + (y2 - y1) * i / steps;
    pending_.emplace_back(static_cast<std::uint32_t>(random_.between(0, 20)),
                          Input::pen(Input::Kind::PenMove, x, y));
  }
  pending_.emplace_back(0, Input::pen(Input::Kind::PenUp, x2, y2));
}

void GremlinDevice::press(int x, int y) {
  pending_.emplace_back(0, Input::pen(Input::Kind::PenDown, x, y));
  for (int i = random_.between(0, 2); i > 0; --i) {
    pending_.emplace_back(static_cast<std::uint32_t>(random_.between(50, 300)),
                          Input::pen(Input::Kind::PenMove, x, y));
  }
  // With the pauses of up to two moves on the spot before it, the pen is held for 300 to 1500 ms.
  pending_.emplace_back(static_cast<std::uint32_t>(random_.between(300, 900)),
                        Input::pen(Input::Kind::PenUp, x, y));
}

void GremlinDevice::key(Key k, std::uint8_t character) {
  pending_.emplace_back(0, Input::press(k, character));
}

void GremlinDevice::type() {
  for (int n = random_.between(1, 8); n > 0; --n) {
    const std::uint8_t c = random_.chance(5)
                               ? static_cast<std::uint8_t>(random_.between(0xA0, 0xFF))
                               : static_cast<std::uint8_t>(random_.between(0x20, 0x7E));
    key(Key::Character, c);
  }
}

void GremlinDevice::randomKey() {
  if (random_.chance(20)) {
    key(Key::Character, static_cast<std::uint8_t>(random_.between(0x20, 0x7E)));
    return;
  }
  key(kKeys[random_.below(std::size(kKeys))]);
}

void GremlinDevice::plan() {
  // Now and then the person stops for a moment.
  const std::uint32_t pause =
      random_.chance(10) ? static_cast<std::uint32_t>(random_.between(2, 400)) : 0;
  const auto& targets = view_.targets;
  const auto target = [&]() -> const GremlinTarget& {
    return targets[random_.below(static_cast<std::uint32_t>(targets.size()))];
  };
  // One roll shares out the gestures. With a notice: 55% tap a target, 15% Enter, 10% Escape, 10%
  // tap anywhere, 10% a random key. Otherwise: 38% tap, 9% drag and 5% press on a target, 12% tap
  // and 6% drag anywhere, 12% typing, 18% a random key. Without targets their share falls to the
  // next branch, so Enter gets 70% on a notice and a tap anywhere 64% on a form.
  const std::uint32_t roll = random_.below(100);
  if (view_.notice) {
    if (!targets.empty() && roll < 55) {
      const auto [x, y] = pointIn(target());
      tap(x, y);
    } else if (roll < 70) {
      key(Key::Enter);
    } else if (roll < 80) {
      key(Key::Escape);
    } else if (roll < 90) {
      const auto [x, y] = anywhere();
      tap(x, y);
    } else {
      randomKey();
    }
  } else if (!targets.empty() && roll < 52) {
    // Held by reference because each call of target() draws another one; a drag along the object
    // needs both its ends in the same box.
    const GremlinTarget& t = target();
    const auto [x, y] = pointIn(t);
    if (roll < 38) {
      tap(x, y);
    } else if (roll < 47) {
      // Along the object (a list's items, a field's text) or off it, as a hand slips.
      const auto [x2, y2] = random_.chance(50) ? pointIn(t) : anywhere();
      drag(x, y, x2, y2);
    } else {
      press(x, y);
    }
  } else if (roll < 64) {
    const auto [x, y] = anywhere();
    tap(x, y);
  } else if (roll < 70) {
    const auto [x1, y1] = anywhere();
    const auto [x2, y2] = anywhere();
    drag(x1, y1, x2, y2);
  } else if (roll < 82) {
    type();
  } else {
    randomKey();
  }
  // Each branch above queues at least one input and next() calls this only with an empty queue, so
  // front() exists and is the gesture's first input. The pause thus comes before the gesture and
  // leaves its inner timing alone.
  pending_.front().first += pause;
}

namespace {

std::unique_ptr<Device> makeGremlins(DeviceContext& context, std::unique_ptr<Device>) {
  std::string problem;
  const std::optional<GremlinPlan> plan =
      parseGremlinPlan(context.options.get("--gremlins"), &problem);
  if (!plan) {
    throw Failure("--gremlins: " + problem, kUsageError);  // checked with the command line
  }
  return std::make_unique<GremlinDevice>(*plan, context.gremlinView);
}

}  // namespace

// A const at namespace scope is private to its file by default; extern lets other files link to
// this entry.
extern const DeviceEntry kGremlinDevice{
    .name = "gremlins",
    .summary = "seeded random pen and key input, given by --gremlins",
    .chosenBy = "--gremlins",
    .make = &makeGremlins,
};

}  // namespace device

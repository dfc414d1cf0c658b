// Gremlins: a device whose pen and keys are driven by a seeded random generator, to shake out
// what no one thought to script. Each input is chosen from what the panel shows at that moment
// (the GremlinView the device was made with): most land on the active form's controls, fields
// and lists and on the buttons of a notice; the rest go anywhere on the picture, or are keys and
// typed text. The same seed with the same view gives the same inputs, on any host: the
// generator and every choice are the device's own, never the standard library's distributions.
//
// Timing is the script player's: the clock starts at 0, each input is stamped with it and the
// clock moves on by 1 ms, and now and then a pause moves it on further, so that a Recorder of a
// gremlin run writes a script that replays it input for input (docs/gremlins.md).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/device.h"

namespace device {

// A small, fast generator with a 64-bit state (SplitMix64): the same sequence everywhere.
class GremlinRandom {
 public:
  explicit GremlinRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
  }
  // A whole number from 0 to bound - 1 (bound > 0).
  std::uint32_t below(std::uint32_t bound) {
    return static_cast<std::uint32_t>((next() >> 32U) * bound >> 32U);
  }
  // A whole number from low to high, both included.
  int between(int low, int high) {
    return low + static_cast<int>(below(static_cast<std::uint32_t>(high - low + 1)));
  }
  // True with the chance percent out of 100.
  bool chance(std::uint32_t percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

// Something on the panel worth the pen's attention, as a box of the picture the device shows.
struct GremlinTarget {
  enum class Kind : std::uint8_t { Control, Field, List, NoticeButton } kind = Kind::Control;
  int x = 0, y = 0, width = 0, height = 0;
};

// What the panel shows when an input is chosen.
struct GremlinView {
  int width = kDisplayWidth;  // the picture's size, in the display's orientation
  int height = kDisplayHeight;
  std::vector<GremlinTarget> targets;  // the active form's objects, or a notice's buttons
  bool notice = false;                 // a notice waits for an answer
};

using GremlinViewSource = std::function<GremlinView()>;

// The seed and the number of inputs of a gremlin run.
struct GremlinPlan {
  std::uint64_t seed = 0;
  std::uint64_t events = 0;
  static constexpr std::uint64_t kDefaultEvents = 1000;
  static constexpr std::uint64_t kMaxEvents = 1'000'000'000;
};

// A decimal number of at most 20 digits that fits 64 bits, nothing else around it.
bool parseDecimal(const std::string& text, std::uint64_t& value);

// "SEED" or "SEED:EVENTS" (decimal); the plan, or the reason it is refused in *problem.
std::optional<GremlinPlan> parseGremlinPlan(const std::string& text, std::string* problem);

class GremlinDevice final : public Device {
 public:
  GremlinDevice(GremlinPlan plan, GremlinViewSource view);

  std::optional<Input> next() override;
  std::uint32_t now() const override { return clock_; }
  bool ended() const override { return given_ >= plan_.events; }

  // The inputs handed out so far.
  std::uint64_t given() const { return given_; }
  // Whether the input handed out last ended a gesture (a tap, a drag, a press, a key): the
  // inputs given so far then form whole gestures.
  bool betweenGestures() const { return pending_.empty(); }

 private:
  void plan();  // the next gesture into pending_
  void tap(int x, int y);
  void drag(int x1, int y1, int x2, int y2);
  void press(int x, int y);
  void key(Key key, std::uint8_t character = 0);
  void type();
  void randomKey();
  // A point inside the target, mostly away from its edges; anywhere on the picture for none.
  std::pair<int, int> pointIn(const GremlinTarget& t);
  std::pair<int, int> anywhere();

  GremlinPlan plan_;
  GremlinViewSource viewSource_;
  GremlinView view_;
  GremlinRandom random_;
  // The inputs of the gesture under way, each with the pause before it in milliseconds.
  std::deque<std::pair<std::uint32_t, Input>> pending_;
  std::uint64_t given_ = 0;
  std::uint32_t clock_ = 0;
};

}  // namespace device

// What a device is told when the display may have changed: which rows of the picture differ
// from the picture it was told of last time, so that it redraws those and nothing else.
//
// The display memory is memory like any other: the environment draws into it, and so may the
// program through a far pointer to A000:0000, a service that writes a record where the program
// pointed, or a processor that runs real code in the machine's memory. None of these but the
// first is seen as it happens, so the rows are found by comparing the display memory with a
// copy of what the device was last told (ChangeFinder), once, for whichever device is attached.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/display.h"

namespace device {

// The rows of the picture that changed: none; a band of rows [first, end) of a picture that
// kept its size; or all of them, when the picture may have another size (the display turned)
// or what the device showed before is not known (it has just been attached).
struct DisplayChange {
  enum class Kind : std::uint8_t { None, Rows, All };
  Kind kind = Kind::All;
  int first = 0;  // for Rows: 0 <= first < end <= the picture's height
  int end = 0;

  static DisplayChange none() { return {Kind::None, 0, 0}; }
  static DisplayChange all() { return {Kind::All, 0, 0}; }
  // The rows [first, end); none when there are none.
  static DisplayChange rows(int first, int end) {
    return first < end ? DisplayChange{Kind::Rows, first, end} : none();
  }

  friend bool operator==(const DisplayChange&, const DisplayChange&) = default;
};

// "no rows", "rows 10 to 19", "all rows": for messages.
std::string describe(const DisplayChange& change);

// What the environment hands the device each time the display may have changed. The rows are
// found when the device first asks for them, and only then: a device that shows no picture
// (the script player, the gremlins) never asks, and costs nothing. Every question asked of one
// DisplayChanges gets the same answer, so that a device that passes it on to two others gives
// both the same rows.
class DisplayChanges {
 public:
  using Finder = std::function<DisplayChange()>;
  explicit DisplayChanges(Finder find) : find_(std::move(find)) {}
  // A change already known (for a device that stands between the environment and another).
  explicit DisplayChanges(const DisplayChange& known) : found_(known) {}

  const DisplayChange& rows() {
    if (!found_) {
      found_ = find_();
    }
    return *found_;
  }

 private:
  Finder find_;
  std::optional<DisplayChange> found_;
};

// A copy of the picture as a device was last told of it, and the rows in which a picture
// differs from it. Each finding brings the copy up to date, so that the next one answers for
// what changed since.
class ChangeFinder {
 public:
  // The rows of the picture (1 bpp, width x height, rows of stride bytes: bits holds at least
  // stride x height bytes) that differ from the copy: All the first time, after forget(), and
  // when the picture's size differs from the copy's.
  DisplayChange find(std::span<const std::uint8_t> bits, int width, int height, int stride);
  DisplayChange find(const DisplayImage& picture) {
    return find(picture.bits, picture.width, picture.height, picture.stride);
  }
  // What the device shows is not known: the next finding is All.
  void forget() { known_ = false; }

 private:
  bool known_ = false;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::vector<std::uint8_t> copy_;
};

}  // namespace device

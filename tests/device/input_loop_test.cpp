// The input side that the window and the terminal view share: the queue handed out before the
// device waits again, the end of input, and the pen's down, moves and up as a person's mouse and
// keyboard give them.
#include <gtest/gtest.h>

#include <vector>

#include "device/input_loop.h"

namespace {

using device::DisplayImage;
using device::Input;
using device::InputLoop;
using device::Point;
using Kind = Input::Kind;
using Inputs = std::vector<Input>;

// What the loop hands out until it would wait.
std::vector<Input> queued(InputLoop& loop) {
  std::vector<Input> out;
  bool waited = false;
  while (!waited) {
    const std::optional<Input> in = loop.next([&] {
      waited = true;
      loop.end();
    });
    if (in) {
      out.push_back(*in);
    }
  }
  return out;
}

Input pen(Kind kind, int x, int y) {
  return Input::pen(kind, x, y);
}

// Inputs without their times, which the real clock gives.
std::vector<Input> untimed(std::vector<Input> inputs) {
  for (Input& in : inputs) {
    in.time = 0;
  }
  return inputs;
}

TEST(InputLoop, HandsOutWhatIsQueuedBeforeItWaitsAndEndsWhenItIsEmpty) {
  InputLoop loop;
  int waits = 0;
  const auto wait = [&] {
    if (++waits == 1) {
      loop.push(Input::press(device::Key::Enter));
      loop.push(Input::press(device::Key::Tab));
      loop.end();  // the window closed, with two keys still queued
    }
  };
  EXPECT_FALSE(loop.ended());
  const std::optional<Input> first = loop.next(wait);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->key, device::Key::Enter);
  EXPECT_TRUE(loop.ending());
  EXPECT_FALSE(loop.ended()) << "a key is still queued";
  const std::optional<Input> second = loop.next(wait);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->key, device::Key::Tab);
  EXPECT_LE(first->time, second->time);
  EXPECT_TRUE(loop.ended());
  EXPECT_FALSE(loop.next(wait).has_value());
  EXPECT_FALSE(loop.next(wait).has_value());
  EXPECT_EQ(waits, 1) << "nothing is waited for once the input ended";
}

TEST(InputLoop, ThePenGoesDownMovesAndComesUpOnceWhateverTheMouseRepeats) {
  const DisplayImage picture = DisplayImage::blank(640, 480);
  InputLoop loop;
  loop.penMove({5, 5}, picture);  // no pen down: the mouse only moves
  EXPECT_TRUE(loop.penDown({10, 20}, picture));
  EXPECT_FALSE(loop.penDown({11, 20}, picture)) << "down already";
  EXPECT_TRUE(loop.penIsDown());
  loop.penMove({10, 20}, picture);  // where it is already
  loop.penMove({12, 25}, picture);
  loop.penUp({13, 26}, picture);
  loop.penUp({14, 26}, picture);  // up already
  loop.lift();
  EXPECT_FALSE(loop.penIsDown());
  EXPECT_EQ(untimed(queued(loop)), (Inputs{pen(Kind::PenDown, 10, 20), pen(Kind::PenMove, 12, 25),
                                           pen(Kind::PenUp, 13, 26)}));
}

TEST(InputLoop, APenLiftedWhereItLastWasWhenTheDeviceLosesTheMouse) {
  const DisplayImage picture = DisplayImage::blank(640, 480);
  InputLoop loop;
  loop.penDown({100, 100}, picture);
  loop.penMove({120, 90}, picture);
  loop.lift();
  loop.penUp({300, 300}, picture);  // the button comes up later, elsewhere
  EXPECT_EQ(untimed(queued(loop)),
            (Inputs{pen(Kind::PenDown, 100, 100), pen(Kind::PenMove, 120, 90),
                    pen(Kind::PenUp, 120, 90)}));
  EXPECT_EQ(loop.lastPen(), (Point{120, 90}));
}

TEST(InputLoop, TheKeyboardPenFollowsTheMouseAndTapsOnlyWhileThePenIsUp) {
  const DisplayImage picture = DisplayImage::blank(640, 480);
  InputLoop loop;
  EXPECT_EQ(loop.pointer(picture), (Point{320, 240})) << "the middle to begin with";
  loop.penMove({40, 50}, picture);
  EXPECT_EQ(loop.pointer(picture), (Point{40, 50}));
  loop.movePointer(device::KeyboardPen::Direction::Right, false, picture);
  EXPECT_TRUE(loop.tap(picture));
  loop.penDown({7, 8}, picture);
  EXPECT_FALSE(loop.tap(picture)) << "the mouse holds the pen down";
  loop.penUp({7, 8}, picture);
  EXPECT_EQ(untimed(queued(loop)), (Inputs{pen(Kind::PenDown, 56, 50), pen(Kind::PenUp, 56, 50),
                                           pen(Kind::PenDown, 7, 8), pen(Kind::PenUp, 7, 8)}));
  EXPECT_EQ(loop.pointer(picture), (Point{7, 8}));
  // A picture that turned keeps the pointer on it.
  EXPECT_EQ(loop.pointer(DisplayImage::blank(4, 4)), (Point{3, 3}));
}

// The idle check (the simulator's watch of the resources) comes before every wait, its note is
// told to the device once for each change, and what it throws ends the wait, the inputs queued
// kept for the next call.
TEST(InputLoop, TheIdleCheckComesBeforeEveryWaitAndMayEndIt) {
  struct Stop {};
  InputLoop loop;
  EXPECT_FALSE(loop.hasIdle());
  int checks = 0;
  loop.setIdle([&]() -> std::string {
    ++checks;
    if (checks == 4) {
      throw Stop{};
    }
    return checks == 1 ? "" : "notes.rsrc:3:7: error: no such font";
  });
  ASSERT_TRUE(loop.hasIdle());
  std::vector<std::string> notes;
  int waits = 0;
  const auto wait = [&] {
    ++waits;
    if (loop.takeNoteChange()) {
      notes.push_back(loop.note());
    }
    if (waits == 3) {
      loop.push(Input::press(device::Key::Enter));
    }
  };
  const std::optional<Input> first = loop.next(wait);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->key, device::Key::Enter);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(notes, (std::vector<std::string>{"notes.rsrc:3:7: error: no such font"}));
  loop.push(Input::press(device::Key::Tab));  // queued: handed out without a check
  EXPECT_EQ(loop.next(wait)->key, device::Key::Tab);
  EXPECT_THROW(loop.next(wait), Stop);
  EXPECT_EQ(waits, 3);
}

}  // namespace

// The pen worked from the keyboard: where it starts, how it moves, and that it stays on the
// picture (also one that turned).
#include <gtest/gtest.h>

#include "device/keyboard_pen.h"

namespace {

using device::Input;
using device::KeyboardPen;
using Direction = KeyboardPen::Direction;

TEST(KeyboardPen, StartsInTheMiddleMovesInStepsAndStaysOnThePicture) {
  KeyboardPen pen;
  EXPECT_EQ(pen.x(640, 480), 320);
  EXPECT_EQ(pen.y(640, 480), 240);
  struct Step {
    Direction direction;
    bool fine;
    int x, y;
  } steps[] = {
      {Direction::Up, false, 320, 224},
      {Direction::Right, true, 321, 224},
      {Direction::Left, false, 305, 224},
      {Direction::Down, true, 305, 225},
  };
  for (const Step& s : steps) {
    pen.move(s.direction, s.fine, 640, 480);
    EXPECT_EQ(pen.x(640, 480), s.x);
    EXPECT_EQ(pen.y(640, 480), s.y);
  }
  for (int i = 0; i < 100; ++i) {
    pen.move(Direction::Left, false, 640, 480);
    pen.move(Direction::Down, false, 640, 480);
  }
  EXPECT_EQ(pen.x(640, 480), 0);
  EXPECT_EQ(pen.y(640, 480), 479);
}

TEST(KeyboardPen, TapsWhereTheMouseLeftItAndKeepsToATurnedPicture) {
  KeyboardPen pen;
  pen.place(600, 470, 640, 480);
  EXPECT_EQ(pen.down(640, 480), Input::pen(Input::Kind::PenDown, 600, 470));
  EXPECT_EQ(pen.up(640, 480), Input::pen(Input::Kind::PenUp, 600, 470));
  // The display turned to portrait: the pointer is kept on the narrower picture.
  EXPECT_EQ(pen.down(480, 640), Input::pen(Input::Kind::PenDown, 479, 470));
}

}  // namespace

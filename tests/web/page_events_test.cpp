// The words in which the page hands its events to the web device: each kind with its fields,
// and the words that are no event (an unknown kind, key or direction) refused.
#include <gtest/gtest.h>

#include "device/web/web_events.h"

namespace {

using device::Key;
using device::web::decodePageEvent;
using device::web::PageEvent;
using Kind = PageEvent::Kind;

// As page.js packs them: the kind, a in bits 4-15, b in bits 16-27.
std::int32_t pack(int kind, int a, int b) {
  return static_cast<std::int32_t>(static_cast<unsigned>(kind) | (static_cast<unsigned>(a) << 4U) |
                                   (static_cast<unsigned>(b) << 16U));
}

TEST(PageEvents, EachKindComesWithItsFields) {
  const struct {
    std::int32_t word;
    Kind kind;
    int a, b;
  } cases[] = {
      {pack(1, 320, 200), Kind::PenDown, 320, 200},
      {pack(2, 639, 479), Kind::PenMove, 639, 479},
      {pack(3, 0, 0), Kind::PenUp, 0, 0},
      {pack(4, static_cast<int>(Key::Character), 0xE9), Kind::Key, 0, 0xE9},
      {pack(4, static_cast<int>(Key::Delete), 0), Kind::Key, static_cast<int>(Key::Delete), 0},
      {pack(5, 0, 0), Kind::End, 0, 0},
      {pack(6, 0, 0), Kind::Lift, 0, 0},
      {pack(7, 3, 1), Kind::MovePointer, 3, 1},
      {pack(8, 0, 0), Kind::Tap, 0, 0},
      {pack(9, 0, 0), Kind::Bounds, 0, 0},
  };
  for (const auto& c : cases) {
    const auto e = decodePageEvent(c.word);
    ASSERT_TRUE(e) << c.word;
    EXPECT_EQ(e->kind, c.kind) << c.word;
    EXPECT_EQ(e->a, c.a) << c.word;
    EXPECT_EQ(e->b, c.b) << c.word;
  }
}

TEST(PageEvents, WordsThatAreNoEventAreRefused) {
  for (const std::int32_t word : {pack(0, 1, 1), pack(10, 0, 0), pack(15, 0, 0),
                                  pack(4, static_cast<int>(Key::Delete) + 1, 0),
                                  pack(7, 4, 0)}) {
    EXPECT_FALSE(decodePageEvent(word)) << word;
  }
}

}  // namespace

// Far pointers and the memory they reach.
#include <gtest/gtest.h>

#include <algorithm>

#include "machine/machine.h"

namespace {

using machine::FarPtr;
using machine::Linear;
using machine::MachineFault;
using machine::Memory;

#pragma pack(push, 1)
struct Record {
  std::uint8_t tag;
  std::uint16_t word;
  FarPtr<char> text;
};
#pragma pack(pop)

TEST(FarPtr, ArithmeticMovesTheOffsetOnlyAndWrapsInsideTheSegment) {
  struct Case {
    FarPtr<std::uint16_t> start;
    std::int32_t n;
    std::uint16_t segment, offset;
  } cases[] = {
      {{0x1234, 0x0010}, 1, 0x1234, 0x0012},
      {{0x1234, 0xFFFE}, 1, 0x1234, 0x0000},  // wraps; the segment stays
      {{0x1234, 0x0000}, -1, 0x1234, 0xFFFE},
      {{0x1234, 0x8000}, 0x4000, 0x1234, 0x0000},
  };
  for (const Case& c : cases) {
    const auto p = c.start + c.n;
    EXPECT_EQ(p.segment(), c.segment);
    EXPECT_EQ(p.offset(), c.offset);
  }
  EXPECT_EQ((FarPtr<void>(0x2000, 0xFFFF) + 1).offset(), 0x0000);
  EXPECT_EQ((FarPtr<Record>(0x2000, 0) + 2).offset(), 2 * sizeof(Record));
}

TEST(FarPtr, NullIsFourZeroBytesAndLinearIsSegmentTimesSixteenPlusOffset) {
  EXPECT_TRUE(FarPtr<char>().isNull());
  EXPECT_TRUE(FarPtr<char>(nullptr).isNull());
  EXPECT_FALSE(FarPtr<char>(0, 1).isNull());
  EXPECT_FALSE(FarPtr<char>(1, 0).isNull());
  EXPECT_EQ(FarPtr<char>(0x1234, 0x0005).linear(), Linear(0x12345));
  // Two pointers to one linear address are different pointers.
  EXPECT_EQ(FarPtr<char>(0x1000, 0x0010).linear(), FarPtr<char>(0x1001, 0).linear());
  EXPECT_FALSE(FarPtr<char>(0x1000, 0x0010) == FarPtr<char>(0x1001, 0));
}

TEST(Memory, ReachesTheSixtyFourKilobytesAboveTheFirstMegabyte) {
  machine::Machine m;
  // FFFF:0010 is the first byte above 1 MiB; FFFF:FFFF the last address a far pointer can form.
  FarPtr<std::uint8_t>(0xFFFF, 0x0010).set(0xA5);
  EXPECT_EQ(m.memory().read8(Linear(0x100000)), 0xA5);
  FarPtr<std::uint8_t>(0xFFFF, 0xFFFF).set(0x5A);
  EXPECT_EQ(m.memory().read8(Linear(Memory::kSize - 1)), 0x5A);
  // No wrap to 0 at 1 MiB: 0000:0000 is a different byte.
  EXPECT_EQ(m.memory().read8(Linear(0)), 0);
}

TEST(Memory, NoFarPointerReachesOutsideMemory) {
  machine::Machine m;
  EXPECT_THROW(m.memory().bytes(Linear(Memory::kSize), 1), MachineFault);
  EXPECT_THROW(m.memory().bytes(Linear(Memory::kSize - 1), 2), MachineFault);
  EXPECT_THROW(m.memory().bytes(Linear(0xFFFFFFFFU), 2), MachineFault);
  // A record that would run past the end of its segment is refused, wherever the segment lies.
  EXPECT_THROW((void)FarPtr<Record>(0xFFFF, 0xFFFA)->word, MachineFault);
  EXPECT_THROW((void)FarPtr<Record>(0x1000, 0xFFFF)->tag, MachineFault);
  EXPECT_NO_THROW((void)FarPtr<Record>(0xFFFF, 0xFFFF - sizeof(Record) + 1)->word);
}

// Zeroing a range hands whole pages back and writes the bytes at its ends: exactly the range
// reads 0 afterwards, its neighbours as they were, and the pages given back take writes again.
TEST(Memory, ZeroingARangeClearsExactlyIt) {
  struct Case {
    std::uint32_t at, n;
  } cases[] = {
      {0x20000, 0x10000},                // whole pages
      {0x20001, 0x2FFE},                 // inside three pages, ends unaligned
      {0x20FFF, 2},                      // across one page boundary
      {0x20010, 16},                     // inside one page
      {0x20000, 0},                      // nothing
      {Memory::kSize - 0x1001, 0x1001},  // to the very end of memory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.at << " " << c.n);
    machine::Machine m;
    const std::uint32_t from = c.at - 0x1000, to = std::min(c.at + c.n + 0x1000, Memory::kSize);
    auto bytes = m.memory().bytes(Linear(from), to - from);
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0xAB});
    m.memory().zero(Linear(c.at), c.n);
    for (std::uint32_t i = from; i < to; ++i) {
      const bool inside = i >= c.at && i < c.at + c.n;
      ASSERT_EQ(m.memory().read8(Linear(i)), inside ? 0 : 0xAB) << std::hex << i;
    }
    m.memory().write8(Linear(c.at), 0x5A);
    EXPECT_EQ(m.memory().read8(Linear(c.at)), 0x5A);
  }
  machine::Machine m;
  EXPECT_THROW(m.memory().zero(Linear(Memory::kSize - 1), 2), MachineFault);
}

TEST(Memory, RecordsAreReadInPlaceLittleEndianWithoutGaps) {
  machine::Machine m;
  const FarPtr<Record> r(0x2000, 0x0003);  // an odd address: records are byte-aligned
  r->tag = 7;
  r->word = 0x1234;
  r->text = FarPtr<char>(0xB800, 0x0020);
  const auto bytes = m.memory().bytes(r.linear(), sizeof(Record));
  const std::uint8_t expected[] = {7, 0x34, 0x12, 0x20, 0x00, 0x00, 0xB8};
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), std::begin(expected)));
  EXPECT_EQ(FarPtr<std::uint16_t>(0x2000, 0x0004).get(), 0x1234);
}

TEST(Memory, StringsWrapInsideTheirSegmentAndMustEnd) {
  machine::Machine m;
  m.memory().writeText(FarPtr<char>(0x3000, 0xFFFE), "ab");  // 'b' at FFFF, then offset 0
  FarPtr<char>(0x3000, 0).set('c');
  FarPtr<char>(0x3000, 1).set('\0');
  EXPECT_EQ(m.memory().readCString(FarPtr<char>(0x3000, 0xFFFE)), "abc");
  EXPECT_EQ(m.memory().readText(FarPtr<char>(0x3000, 0xFFFE), 4), std::string("abc\0", 4));
  EXPECT_EQ(m.memory().readText(FarPtr<char>(0x3000, 0xFFFF), 0), "");
  FarPtr<char>(0x3000, 0).set('\0');  // the NUL is the first byte after the wrap
  EXPECT_EQ(m.memory().readCString(FarPtr<char>(0x3000, 0xFFFE)), "ab");
  // A segment with no NUL at all.
  auto seg = m.memory().bytes(machine::linearOf(0x4000, 0), 0x10000);
  std::fill(seg.begin(), seg.end(), std::uint8_t{'x'});
  EXPECT_THROW(m.memory().readCString(FarPtr<char>(0x4000, 0x1234)), MachineFault);
}

}  // namespace

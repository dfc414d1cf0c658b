// The program heap: MSALLOCATE gives blocks from a heap of the environment's own in resident
// memory, apart from the environment's records, until it is exhausted.
#include "fixture.h"
#include "scribant/errors.h"
#include "tests/scribant_test_forms.h"

namespace scribant_test {
namespace {

class ProgramHeap : public EnvironmentTest {
 protected:
  static constexpr std::uint16_t kParagraphs = 0x100;  // 4 KiB
  scribant::Options options() override {
    scribant::Options o;
    o.heapParagraphs = kParagraphs;
    return o;
  }

  // MSALLOCATE: the block (its out pointer preset to garbage) and the error word.
  FarPtr<void> allocate(WORD size, WORD* error) {
    FarPtr<void> block;
    program([&] {
      machine::Local<FarPtr<void>> out(FarPtr<void>(0xDEAD, 0xBEEF));
      machine::Local<WORD> e(0xEEEE);
      MSALLOCATE(size, out.far(), e.far());
      block = out;
      *error = e;
    });
    return block;
  }
  bool inHeap(FarPtr<void> block, std::size_t bytes) const {
    const std::uint32_t first = machine::linearOf(env->programHeapSegment(), 0).value();
    const std::uint32_t end = first + kParagraphs * 16U;
    return block.offset() == 0 && block.linear().value() >= first &&
           block.linear().value() + bytes <= end;
  }
};

TEST_F(ProgramHeap, BlocksAreZeroedDistinctAndInTheHeap) {
  // What the heap's memory held before does not show through.
  auto heap = m.memory().bytes(machine::linearOf(env->programHeapSegment(), 0), kParagraphs * 16U);
  std::fill(heap.begin(), heap.end(), std::uint8_t{0xEE});
  std::vector<std::pair<FarPtr<void>, WORD>> blocks;
  for (const WORD size : {WORD{100}, WORD{0}, WORD{1}, WORD{16}, WORD{17}}) {
    SCOPED_TRACE(size);
    WORD error = 0xFFFF;
    const FarPtr<void> block = allocate(size, &error);
    EXPECT_EQ(error, 0);
    ASSERT_FALSE(block.isNull());  // 0 bytes too: a block of its own
    EXPECT_TRUE(inHeap(block, size));
    EXPECT_EQ(m.memory().readText(block, size), std::string(size, '\0'));
    blocks.emplace_back(block, size);
  }
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    const auto& [previous, size] = blocks[i - 1];
    EXPECT_GE(blocks[i].first.linear().value(),
              previous.linear().value() + std::max<WORD>(size, 1));
  }
}

TEST_F(ProgramHeap, AnExhaustedHeapGivesAnErrorAndANullBlockAndLeavesTheRecordsAlone) {
  WORD error = 0;
  ASSERT_FALSE(allocate(4000, &error).isNull());  // 250 of the 256 paragraphs
  EXPECT_TRUE(allocate(97, &error).isNull());
  EXPECT_EQ(error, scribant::errors::kNoMemory);
  EXPECT_TRUE(env->trace().entries().back().hasNote("no room"));
  EXPECT_FALSE(allocate(96, &error).isNull());  // what is left still goes
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(allocate(0, &error).isNull());
  EXPECT_EQ(error, scribant::errors::kNoMemory);
  // The environment's own memory is apart: forms still load.
  open(TEST_FORMS_RSC);
  EXPECT_NE(load(Main_FRM), 0);
}

TEST_F(ProgramHeap, WithoutAPlaceForTheBlockNothingIsAllocated) {
  program([&] {
    machine::Local<WORD> e(0xEEEE);
    MSALLOCATE(100, nullptr, e.far());
    EXPECT_EQ(e, scribant::errors::kBadArgument);
  });
  WORD error = 0;
  EXPECT_EQ(allocate(4096, &error).linear(), machine::linearOf(env->programHeapSegment(), 0));
}

}  // namespace
}  // namespace scribant_test

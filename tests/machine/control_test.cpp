// The stack, host traps and control transfers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/memory_map.h"

namespace {

using machine::FarAddr;
using machine::Machine;
using machine::MachineFault;

// Exercises the machine's stack, the traps (host functions installed at far addresses) and the
// ways control reaches them: far jumps, interrupts and single steps. Many tests create a FarCall,
// which provides a return address on the stack, then jump to a trap that must return through it.
// Comparing SP before and after shows whether the call was balanced.
class Control : public ::testing::Test {
 protected:
  // Tests install their traps after this, because booting removes those installed earlier.
  void SetUp() override {
    m.boot();
    m.loadProgram({"C:\\TEST.EXE"});
  }
  Machine m;
};

TEST_F(Control, PushAndPopWordsAtSsSp) {
  const std::uint16_t sp = m.regs().sp;
  m.push(0x1234);
  m.push(0xABCD);
  // Two words take four bytes. The last one pushed lies at SS:SP, and peek counts in bytes from
  // there, so peek(2) is the word pushed first.
  EXPECT_EQ(m.regs().sp, sp - 4);
  EXPECT_EQ(m.memory().read16(machine::linearOf(m.regs().ss, m.regs().sp)), 0xABCD);
  EXPECT_EQ(m.peek(2), 0x1234);
  EXPECT_EQ(m.pop(), 0xABCD);
  EXPECT_EQ(m.pop(), 0x1234);
  EXPECT_EQ(m.regs().sp, sp);
}

TEST_F(Control, AFarCallIntoATrapReturnsThroughItsFarReturn) {
  const FarAddr entry(0x1000, 0x0002);
  std::vector<std::uint16_t> seen;
  m.traps().install(entry, "adder", [&](Machine& mm) {
    seen = {mm.peek(4), mm.peek(6)};  // above the far return address: the arguments
    mm.regs().ax = static_cast<std::uint16_t>(mm.peek(4) + mm.peek(6));
    mm.returnFar(4);  // the callee removes its arguments
  });
  // Taken before the arguments are pushed, so that returned() checks the whole call, arguments
  // included.
  const std::uint16_t sp = m.regs().sp;
  m.push(40);
  m.push(2);
  {
    Machine::FarCall call(m);
    m.jumpFar(entry);
    // The return address takes offsets 0 to 3, so the trap sees 2 at offset 4 and 40 at offset 6;
    // returnFar(4) then drops those two words as well.
    call.returned(sp, "adder");
  }
  EXPECT_EQ(m.regs().ax, 42);
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{2, 40}));
  EXPECT_EQ(m.regs().sp, sp);
}

TEST_F(Control, ACalleeThatLeavesTheStackUnbalancedIsCaught) {
  const FarAddr entry(0x1000, 0x0002);
  // Returning with 0 leaves the one argument word on the stack, so SP ends two bytes below the
  // value it had before the push.
  m.traps().install(entry, "forgetful", [](Machine& mm) { mm.returnFar(0); });
  const std::uint16_t sp = m.regs().sp;
  m.push(1);
  Machine::FarCall call(m);
  m.jumpFar(entry);
  EXPECT_THROW(call.returned(sp, "forgetful"), MachineFault);
}

TEST_F(Control, ControlReachingAnAddressWithoutCodeFaults) {
  Machine::FarCall call(m);
  EXPECT_THROW(m.jumpFar(FarAddr(0x1234, 0x5678)), MachineFault);
}

TEST_F(Control, ATrapThatDoesNotTransferControlFaults) {
  const FarAddr entry(0x1000, 0x0002);
  // The empty handler leaves CS:IP on the trap's own entry; the fault keeps the machine from
  // running it over and over.
  m.traps().install(entry, "stuck", [](Machine&) {});
  Machine::FarCall call(m);
  EXPECT_THROW(m.jumpFar(entry), MachineFault);
}

// An address is segment times 16 plus offset: 1000:0010 and 1001:0000 both give 10010h. Calling
// through either reaches the trap, and a second install on that byte is refused.
TEST_F(Control, TrapsAreFoundByLinearAddress) {
  int calls = 0;
  m.traps().install(FarAddr(0x1000, 0x0010), "here", [&](Machine& mm) {
    ++calls;
    mm.returnFar();
  });
  Machine::FarCall call(m);
  m.jumpFar(FarAddr(0x1001, 0x0000));  // the same byte of memory
  EXPECT_EQ(calls, 1);
  EXPECT_THROW(m.traps().install(FarAddr(0x1001, 0), "again", nullptr), MachineFault);
}

TEST_F(Control, ARemovedTrapLeavesNoCodeAndItsPlaceCanBeTakenAgain) {
  const FarAddr first(0x1000, 0x0010);
  const FarAddr second(0x1100, 0x0020);
  int calls = 0;
  m.traps().install(first, "first", [&](Machine& mm) {
    ++calls;
    mm.returnFar();
  });
  // A plain function with a context pointer: what the environment installs.
  m.traps().install(
      second, "second",
      [](void* counter, Machine& mm) {
        ++*static_cast<int*>(counter);
        mm.returnFar();
      },
      &calls);
  m.traps().remove(first);
  EXPECT_EQ(m.traps().find(first.linear()), nullptr);
  {
    Machine::FarCall call(m);
    EXPECT_THROW(m.jumpFar(first), MachineFault);
  }
  {
    Machine::FarCall call(m);
    m.jumpFar(second);  // the trap that stays is still reached
  }
  // The jump to the removed trap added nothing; the one call counted is that of the second trap.
  EXPECT_EQ(calls, 1);
  // Adding 10 tells the new handler from the old one: the count goes from 1 to 11, where the old
  // one would make it 2.
  m.traps().install(first, "first again", [&](Machine& mm) {
    calls += 10;
    mm.returnFar();
  });
  {
    Machine::FarCall call(m);
    m.jumpFar(first);
  }
  EXPECT_EQ(calls, 11);
  ASSERT_NE(m.traps().find(second.linear()), nullptr);
  EXPECT_EQ(m.traps().find(second.linear())->name, "second");
}

TEST_F(Control, BootingAgainTakesAwayEveryTrapButTheMachinesOwn) {
  const FarAddr entry(0x1000, 0x0010);
  m.traps().install(entry, "stale", [](Machine& mm) { mm.returnFar(); });
  m.boot();
  EXPECT_EQ(m.traps().find(entry.linear()), nullptr);
  EXPECT_NE(m.traps().find(m.vector(0x21).linear()), nullptr);  // DOS is installed afresh
}

TEST_F(Control, InterruptsGoThroughTheVectorTableAndReturnWithIret) {
  const FarAddr handler(0x1100, 0x0000);
  m.traps().install(handler, "int 60h", [](Machine& mm) {
    mm.regs().bx = 0x6060;
    mm.returnFromInterrupt();
  });
  m.setVector(0x60, handler);
  // Vector 60h lies at 60h * 4 = 180h, the offset word first and the segment word after it.
  EXPECT_EQ(m.memory().read16(machine::Linear(0x60 * 4)), 0x0000);
  EXPECT_EQ(m.memory().read16(machine::Linear(0x60 * 4 + 2)), 0x1100);
  const std::uint16_t sp = m.regs().sp;
  m.interrupt(0x60);
  EXPECT_EQ(m.regs().bx, 0x6060);
  // The interrupt pushes FLAGS, CS and IP, six bytes, and the handler's interrupt return takes
  // them off again.
  EXPECT_EQ(m.regs().sp, sp);
}

TEST_F(Control, AnInterruptWithNoHandlerFaults) {
  EXPECT_THROW(m.interrupt(0x66), MachineFault);
}

TEST_F(Control, StackOverflowFaultsInsteadOfOverwritingMemory) {
  // 10000h pushes of two bytes are twice what a 64 KB segment holds, so without a limit SP would
  // wrap around and overwrite the stack.
  EXPECT_THROW(
      {
        for (int i = 0; i < 0x10000; ++i) {
          m.push(0xFFFF);
        }
      },
      MachineFault);
  EXPECT_GE(m.regs().sp, machine::memory_map::kStackLimit);
}

// What a CPU outside the machine relies on: interrupts delivered as the 8086 does, one trap run
// at a time with the same checks as a jump, and memory it can map page by page.
TEST_F(Control, ADeliveredInterruptPushesFlagsCsAndIpAndClearsIfAndTf) {
  m.setVector(0x61, FarAddr(0x1200, 0x0034));
  m.regs().cs = 0x5000;
  m.regs().ip = 0x0102;
  // Interrupt 200h, trap 100h, carry 1 and the bit 2 make 0303h. That is the value pushed; with
  // the first two cleared, 0003h remains in the register.
  m.regs().flags = machine::Registers::kInterrupt | machine::Registers::kTrapFlag |
                   machine::Registers::kCarry | 0x0002;
  const std::uint16_t sp = m.regs().sp;
  // This only moves CS:IP to the vector's address and runs nothing there, so no trap is needed at
  // 1200:0034.
  m.deliverInterrupt(0x61);
  EXPECT_EQ(m.regs().sp, sp - 6);
  EXPECT_EQ(m.peek(0), 0x0102);  // IP on top, then CS, then FLAGS
  EXPECT_EQ(m.peek(2), 0x5000);
  EXPECT_EQ(m.peek(4), 0x0303);
  EXPECT_EQ(m.regs().flags, 0x0003);
  EXPECT_EQ(FarAddr(m.regs().cs, m.regs().ip), FarAddr(0x1200, 0x0034));
}

TEST_F(Control, HostCodeRunsOneTrapAtATimeUntilTheCallReturns) {
  const FarAddr first(0x1000, 0x0002);
  const FarAddr second(0x1000, 0x0004);
  std::vector<std::string> ran;
  m.traps().install(first, "first", [&](Machine& mm) {
    ran.push_back("first");
    // Changing IP alone is a transfer within the segment, and it counts as leaving the trap.
    mm.regs().ip = second.offset();
  });
  m.traps().install(second, "second", [&](Machine& mm) {
    ran.push_back("second");
    mm.returnFar();
  });
  Machine::FarCall call(m);
  m.regs().cs = first.segment();
  m.regs().ip = first.offset();
  EXPECT_FALSE(m.runHostCode(call.returnAddress()));
  EXPECT_EQ(ran, std::vector<std::string>{"first"});
  EXPECT_FALSE(m.runHostCode(call.returnAddress()));
  // The second trap's far return has brought CS:IP to the return address, so this step reports the
  // end without running a trap.
  EXPECT_TRUE(m.runHostCode(call.returnAddress()));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  m.regs().ip = 0x0100;
  EXPECT_THROW(m.runHostCode(call.returnAddress()), MachineFault) << "no code there";
}

TEST_F(Control, TheArenaIsWholePagesFromAPageBoundary) {
  const auto arena = m.memory().arena();
  // The size is rounded up to whole pages, hence at least kSize rather than equal to it.
  EXPECT_GE(arena.size(), machine::Memory::kSize);
  EXPECT_EQ(arena.size() % 4096, 0U);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(arena.data()) % 4096, 0U);
  // FFFF:FFFF is FFFF0h + FFFFh = 10FFEFh, the highest address a segment and offset can form and
  // the last byte of the memory.
  m.memory().write8(machine::linearOf(0xFFFF, 0xFFFF), 0x5A);
  EXPECT_EQ(arena[machine::Memory::kSize - 1], 0x5A) << "the same bytes";
}

}  // namespace

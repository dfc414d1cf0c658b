// The stack, host traps and control transfers.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine/memory_map.h"

namespace {

using machine::FarAddr;
using machine::Machine;
using machine::MachineFault;

class Control : public ::testing::Test {
 protected:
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
  const std::uint16_t sp = m.regs().sp;
  m.push(40);
  m.push(2);
  {
    Machine::FarCall call(m);
    m.jumpFar(entry);
    call.returned(sp, "adder");
  }
  EXPECT_EQ(m.regs().ax, 42);
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{2, 40}));
  EXPECT_EQ(m.regs().sp, sp);
}

TEST_F(Control, ACalleeThatLeavesTheStackUnbalancedIsCaught) {
  const FarAddr entry(0x1000, 0x0002);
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
  m.traps().install(entry, "stuck", [](Machine&) {});
  Machine::FarCall call(m);
  EXPECT_THROW(m.jumpFar(entry), MachineFault);
}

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
  EXPECT_EQ(calls, 1);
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
  EXPECT_EQ(m.memory().read16(machine::Linear(0x60 * 4)), 0x0000);
  EXPECT_EQ(m.memory().read16(machine::Linear(0x60 * 4 + 2)), 0x1100);
  const std::uint16_t sp = m.regs().sp;
  m.interrupt(0x60);
  EXPECT_EQ(m.regs().bx, 0x6060);
  EXPECT_EQ(m.regs().sp, sp);
}

TEST_F(Control, AnInterruptWithNoHandlerFaults) {
  EXPECT_THROW(m.interrupt(0x66), MachineFault);
}

TEST_F(Control, StackOverflowFaultsInsteadOfOverwritingMemory) {
  EXPECT_THROW(
      {
        for (int i = 0; i < 0x10000; ++i) {
          m.push(0xFFFF);
        }
      },
      MachineFault);
  EXPECT_GE(m.regs().sp, machine::memory_map::kStackLimit);
}

}  // namespace

// The emulated CPU as a runner of real code in the machine: shared memory, registers copied both
// ways, INT n through the vector table, host traps run by the machine, and the faults of code
// that goes astray.
#include <gtest/gtest.h>

#include <vector>

#include "cpu.h"
#include "machine/machine.h"

namespace {

using machine::FarAddr;
using machine::Machine;
using machine::MachineFault;

constexpr std::uint16_t kCode = 0x5000;  // where the tests' code goes
constexpr std::uint32_t kCodeBytes = 0x200;

class Cpu : public ::testing::Test {
 protected:
  void SetUp() override {
    m.boot();
    m.loadProgram({"C:\\TEST.EXE"});
  }
  // Places 8086 machine code at kCode:0000.
  void code(const std::vector<std::uint8_t>& bytes) {
    auto at = m.memory().bytes(machine::linearOf(kCode, 0), bytes.size());
    std::copy(bytes.begin(), bytes.end(), at.begin());
  }
  // Calls kCode:offset far and gives the fault's message, or "" when it returned.
  std::string callCode(std::uint16_t offset = 0) {
    try {
      cpu.callFar(FarAddr(kCode, offset));
    } catch (const MachineFault& f) {
      return f.what();
    }
    return "";
  }

  Machine m;
  cross::RealModeCpu cpu{m, machine::linearOf(kCode, 0), kCodeBytes};
};

TEST_F(Cpu, CodeAndHostSeeTheSameMemoryAndRegisters) {
  code({
      0xA0, 0x00, 0x01,              // mov al, [0100h]
      0xC6, 0x06, 0x01, 0x01, 0xA5,  // mov byte [0101h], 0A5h
      0x89, 0xD9,                    // mov cx, bx
      0xCB,                          // retf
  });
  m.memory().write8(machine::linearOf(kCode, 0x100), 0x77);
  m.regs().ds = kCode;
  m.regs().bx = 0xBEEF;
  const std::uint16_t sp = m.regs().sp;
  EXPECT_EQ(callCode(), "");
  EXPECT_EQ(m.regs().al(), 0x77);
  EXPECT_EQ(m.memory().read8(machine::linearOf(kCode, 0x101)), 0xA5);
  EXPECT_EQ(m.regs().cx, 0xBEEF);
  EXPECT_EQ(m.regs().sp, sp);
  EXPECT_EQ(m.regs().ds, kCode);
}

TEST_F(Cpu, IntNPushesFlagsCsAndIpAndEntersTheVectorsHandler) {
  code({
      0xB8, 0x34, 0x12,  // mov ax, 1234h
      0xCD, 0x60,        // int 60h
      0xCB,              // retf
  });
  const FarAddr handler(0x2000, 0x0010);
  struct Seen {
    std::uint16_t ax, ip, cs, flags, flagsInside;
  } seen{};
  m.traps().install(handler, "handler of 60h", [&](Machine& mm) {
    seen = {mm.regs().ax, mm.peek(0), mm.peek(2), mm.peek(4), mm.regs().flags};
    mm.regs().ax = 0x4321;
    mm.returnFromInterrupt();
  });
  m.setVector(0x60, handler);
  m.regs().flags = machine::Registers::kInterrupt | machine::Registers::kCarry | 0x0002;
  const std::uint16_t sp = m.regs().sp;
  EXPECT_EQ(callCode(), "");
  EXPECT_EQ(seen.ax, 0x1234);
  EXPECT_EQ(seen.cs, kCode);
  EXPECT_EQ(seen.ip, 0x0005) << "the instruction after INT";
  EXPECT_EQ(seen.flags & 0x0FFF, 0x0203);
  EXPECT_EQ(seen.flagsInside & machine::Registers::kInterrupt, 0) << "IF cleared";
  EXPECT_EQ(m.regs().ax, 0x4321);
  EXPECT_EQ(m.regs().flags & machine::Registers::kInterrupt, machine::Registers::kInterrupt);
  EXPECT_EQ(m.regs().sp, sp);
}

TEST_F(Cpu, CodeThatGoesAstrayFaults) {
  const FarAddr trap(0x2000, 0x0020);
  m.traps().install(trap, "stays put", [](Machine&) {});
  m.traps().install(FarAddr(0x2000, 0x0030), "faults",
                    [](Machine&) { throw MachineFault("the trap's own fault"); });
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* fault;
  } cases[] = {
      {"a jump where there is no code",
       {0xEA, 0x00, 0x00, 0x00, 0x60},
       "6000:0000, where there is no code"},
      {"a loop", {0xEB, 0xFE}, "instructions without reaching host code"},
      {"a trap that does not return", {0xEA, 0x20, 0x00, 0x00, 0x20}, "did not transfer control"},
      {"a trap that faults", {0xEA, 0x30, 0x00, 0x00, 0x20}, "the trap's own fault"},
      {"an invalid instruction", {0x0F, 0xFF}, "5000:0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    code(c.bytes);
    const std::string fault = callCode();
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
  }
  // The CPU runs again after a fault.
  code({0xB8, 0x01, 0x00, 0xCB});  // mov ax, 1; retf
  m.regs() = machine::Registers{};
  m.loadProgram({"C:\\TEST.EXE"});
  EXPECT_EQ(callCode(), "");
  EXPECT_EQ(m.regs().ax, 1);
}

TEST_F(Cpu, ReturningToAnotherCallsReturnPointFaults) {
  // The return address on the stack is replaced by one that belongs to no call in progress.
  code({
      0x5B,              // pop bx  (the return offset)
      0x83, 0xC3, 0x02,  // add bx, 2: the next return point
      0x53,              // push bx
      0xCB,              // retf
  });
  EXPECT_NE(callCode().find("but the call in progress returns to"), std::string::npos);
}

}  // namespace

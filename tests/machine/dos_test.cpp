// DOS: the string display function, the process end, memory allocation, and how the C library's
// buffered output and DOS's direct output meet on the console.
#include <gtest/gtest.h>

#include "machine/crt.h"
#include "machine/machine.h"

namespace {

using machine::FarPtr;
using machine::Machine;
using machine::MachineFault;

// Boots a machine and loads a program before the test body runs, so the DOS and C library calls
// have a process to act for. GoogleTest builds a new fixture per test, so console text and
// allocations don't carry over.
class Dos : public ::testing::Test {
 protected:
  void SetUp() override {
    m.boot();
    m.loadProgram({"C:\\TEST.EXE"});
  }

  // DOS function 09h on text placed at 5000:0100.
  void display(std::string_view text) {
    const FarPtr<char> at(0x5000, 0x0100);
    m.memory().writeText(at, text);
    crt::REGS r{};
    crt::SREGS s{};
    r.h.ah = 0x09;
    // Function 09h takes its string as DS:DX, hence intdosx, which also passes segment registers.
    r.x.dx = at.offset();
    s.ds = at.segment();
    crt::intdosx(&r, &r, &s);
  }

  Machine m;
};

TEST_F(Dos, DisplayStringWritesUpToTheFirstDollar) {
  struct Case {
    std::string_view memory;
    std::string_view shown;
  } cases[] = {
      {"hello$", "hello"},
      {"$", ""},
      {"pay $5$ now$", "pay "},
      {"two\r\nlines$", "two\r\nlines"},
  };
  for (const Case& c : cases) {
    // Captured text accumulates, so without this a case would also see the output of those before
    // it.
    m.console().clear();
    display(c.memory);
    EXPECT_EQ(m.console().captured(), c.shown) << c.memory;
  }
}

TEST_F(Dos, DisplayStringWithoutDollarBeforeTheSegmentEndFaults) {
  // The four bytes fill FFFC to FFFF, so the search for a dollar reaches the segment's last byte
  // without finding one.
  const FarPtr<char> at(0x5000, 0xFFFC);
  m.memory().writeText(at, "abcd");
  crt::REGS r{};
  crt::SREGS s{};
  r.h.ah = 0x09;
  r.x.dx = at.offset();
  s.ds = at.segment();
  EXPECT_THROW(crt::intdosx(&r, &r, &s), MachineFault);
}

TEST_F(Dos, EndProcessGivesTheReturnCodeToWhoeverRunsTheProgram) {
  const auto result = m.runAsProgram([] {
    crt::REGS r{};
    // AH = 4Ch selects the function and AL = 07h is the return code.
    r.x.ax = 0x4C07;
    crt::intdos(&r, &r);
    ADD_FAILURE() << "DOS came back from function 4Ch";
  });
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 7);
  EXPECT_FALSE(m.programLoaded());
}

TEST_F(Dos, ExitFlushesBufferedOutputBehindWhatDosWroteDirectly) {
  const auto result = m.runAsProgram([&] {
    crt::printf("buffered ");
    display("direct $");
    crt::printf("%d", 42);
    // 300 is 12Ch, so the status becomes 2Ch, or 44.
    crt::exit(300);  // the operating system keeps the low 8 bits
  });
  EXPECT_EQ(result.status, 300 & 0xFF);
  // "buffered " was printed first but waits in the library's buffer until exit, while display
  // writes straight to the console.
  EXPECT_EQ(m.console().captured(), "direct buffered 42");
}

TEST_F(Dos, BufferedOutputReachesTheConsoleWhenTheBufferFills) {
  // One character short of the buffer's size: nothing shows until the "y" fills it.
  const std::string block(machine::CrtState::kStdoutBuffer - 1, 'x');
  crt::printf("%s", block.c_str());
  EXPECT_EQ(m.console().captured(), "");
  crt::printf("y");
  EXPECT_EQ(m.console().captured(), block + "y");
}

TEST_F(Dos, EndingTheProcessThroughDosDoesNotFlushTheLibrarysBuffer) {
  m.runAsProgram([&] {
    crt::printf("lost");
    display("shown$");
    crt::REGS r{};
    r.x.ax = 0x4C00;
    crt::intdos(&r, &r);
  });
  EXPECT_EQ(m.console().captured(), "shown");
}

TEST_F(Dos, AllocateAndFreeParagraphs) {
  crt::REGS r{};
  r.h.ah = 0x48;
  r.x.bx = 0x100;
  crt::intdos(&r, &r);
  ASSERT_EQ(r.x.cflag, 0);
  // AX holds the new block's segment; it is saved because r is reused below.
  const std::uint16_t first = r.x.ax;

  r = {};
  r.h.ah = 0x48;
  r.x.bx = 0xFFFF;  // more than there is: the error and the largest block there is
  crt::intdos(&r, &r);
  EXPECT_EQ(r.x.cflag, 1);
  EXPECT_EQ(r.x.ax, machine::Dos::kErrorNoMemory);
  EXPECT_EQ(r.x.bx, m.dos().largestFree());

  crt::SREGS s{};
  s.es = first;
  r = {};
  r.h.ah = 0x49;
  crt::intdosx(&r, &r, &s);
  EXPECT_EQ(r.x.cflag, 0);
  // Only r is reset; s still holds the freed segment in ES.
  r = {};
  r.h.ah = 0x49;
  crt::intdosx(&r, &r, &s);  // freed twice
  EXPECT_EQ(r.x.cflag, 1);
  EXPECT_EQ(r.x.ax, machine::Dos::kErrorBadBlock);
}

TEST_F(Dos, FreedMemoryIsGivenOutAgain) {
  const std::uint16_t a = m.dos().allocate(4);
  const std::uint16_t b = m.dos().allocate(4);
  ASSERT_NE(a, 0);
  // The blocks must be adjacent: the hole left by a is then exactly 4 paragraphs, and taking 2
  // leaves 2.
  ASSERT_EQ(b, a + 4);
  ASSERT_TRUE(m.dos().release(a));
  EXPECT_EQ(m.dos().allocate(2), a);
  EXPECT_EQ(m.dos().allocate(3), b + 4);  // does not fit in the 2 paragraphs left before b
}

TEST_F(Dos, AFunctionThisMachineDoesNotProvideFaults) {
  crt::REGS r{};
  r.h.ah = 0x41;  // delete a file
  EXPECT_THROW(crt::intdos(&r, &r), MachineFault);
}

}  // namespace

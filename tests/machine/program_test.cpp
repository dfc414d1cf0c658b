// The program's memory: statics, locals on its stack, the command line, the heap and strings.
#include <gtest/gtest.h>

#include "machine/crt.h"
#include "machine/memory_map.h"
#include "machine/program.h"

namespace {

using machine::FarPtr;
using machine::Local;
using machine::LocalArray;
using machine::Machine;
using machine::MachineFault;
using machine::ProgramArray;
using machine::ProgramStatic;
using machine::ProgramString;
using machine::Section;

// Checks an emulated program's memory as the program itself would see it. The fixture boots a
// Machine and loads a program with two arguments before each of its tests, so registers, argv and
// statics start from a known state. The statics declared here are shared by those tests; a load
// writes their initial values back, so a change made by one test does not reach the next. They
// have to exist before the load, since a static declared afterwards faults.
const ProgramStatic<std::uint16_t> zeroed;
const ProgramStatic<std::uint16_t> initialised(0x1234);
const ProgramArray<std::uint16_t, 20> table;
const ProgramString greeting("hello");

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    m.boot();
    m.loadProgram({"C:\\APPS\\LOCK.EXE", "-x"});
  }
  Machine m;
};

TEST_F(Program, StaticsLiveInTheDataSegmentAndGetTheirInitialValueAtEveryLoad) {
  EXPECT_EQ(zeroed.far().segment(), machine::memory_map::kDataSegment);
  EXPECT_EQ(zeroed, 0);
  EXPECT_EQ(initialised, 0x1234);
  EXPECT_EQ(table[19], 0);
  EXPECT_EQ(m.memory().readCString(greeting.far()), "hello");
  EXPECT_EQ(greeting.length(), 5);

  // Each kind of static is changed and then loaded again with no boot in between, so the load
  // alone must bring the values back.
  zeroed = 7;
  initialised = 8;
  table[19] = 9;
  m.memory().writeText(greeting.far(), "HELLO");
  m.loadProgram({"C:\\APPS\\LOCK.EXE"});
  EXPECT_EQ(zeroed, 0);
  EXPECT_EQ(initialised, 0x1234);
  EXPECT_EQ(table[19], 0);
  EXPECT_EQ(m.memory().readCString(greeting.far()), "hello");
}

TEST_F(Program, StaticsDoNotOverlap) {
  const auto z = zeroed.far().linear().value();
  const auto t = table.far().linear().value();
  // The value takes 2 bytes and the table 20 * 2 = 40; either may come first in memory, so both
  // orders pass.
  EXPECT_TRUE(z + 2 <= t || t + 40 <= z);
  table[0] = 0xFFFF;
  table[19] = 0xFFFF;
  EXPECT_EQ(zeroed, 0);
}

TEST_F(Program, LocalsTakeTheirBytesFromTheStackAndGiveThemBack) {
  const std::uint16_t sp = m.regs().sp;
  {
    Local<std::uint16_t> word(0xBEEF);
    EXPECT_EQ(m.regs().sp, sp - 2);
    EXPECT_EQ(word.far(), (FarPtr<std::uint16_t>(m.regs().ss, m.regs().sp)));
    {
      LocalArray<char, 29> odd;  // rounded to whole words
      // 29 bytes take up 30, so with the word's 2 the stack pointer is now 32 below where it
      // began.
      EXPECT_EQ(m.regs().sp, sp - 2 - 30);
      odd[28] = 'z';
      EXPECT_EQ(word, 0xBEEF);
    }
    EXPECT_EQ(m.regs().sp, sp - 2);
  }
  EXPECT_EQ(m.regs().sp, sp);
}

TEST_F(Program, TheCommandLineArrivesAsFarPointersIntoProgramMemory) {
  EXPECT_EQ(m.argc(), 2);
  const FarPtr<FarPtr<char>> argv = m.argv();
  EXPECT_EQ(m.memory().readCString(argv.get()), "C:\\APPS\\LOCK.EXE");
  EXPECT_EQ(m.memory().readCString((argv + 1).get()), "-x");
  // The vector ends with a null pointer after its argc entries.
  EXPECT_TRUE((argv + 2).get().isNull());
}

TEST_F(Program, ALongPathFitsTheCommandLine) {
  const std::string path = "/" + std::string(3000, 'p');
  m.loadProgram({path});
  EXPECT_EQ(m.memory().readCString(m.argv().get()), path);
}

TEST_F(Program, MainReturningEndsTheProcessThroughExit) {
  const auto result = m.runProgram([](std::int16_t argc, FarPtr<FarPtr<char>>) -> std::int16_t {
    crt::printf("argc=%d", argc);
    return 3;
  });
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(m.console().captured(), "argc=2");
}

TEST_F(Program, StringCopiesOnTheHeap) {
  const FarPtr<char> copy = crt::strdup(greeting.far());
  ASSERT_FALSE(copy.isNull());
  EXPECT_NE(copy.segment(), greeting.far().segment());
  EXPECT_EQ(crt::strlen(copy), 5);
  // Puts "lo" over the "llo" at index 2, giving "he" + "lo"; the source is the static, so the two
  // ranges do not overlap.
  crt::strcpy(copy + 2, FarPtr<const char>(greeting.far()) + 3);
  EXPECT_EQ(m.memory().readCString(copy), "helo");
  crt::free(copy);
  EXPECT_THROW(crt::free(copy), MachineFault);
}

TEST_F(Program, NoMemoryGivesANullCopy) {
  m.dos().setOutOfMemory(true);
  EXPECT_TRUE(crt::strdup(greeting.far()).isNull());
  EXPECT_TRUE(crt::malloc(1).isNull());
}

TEST_F(Program, FormattingIntoProgramMemoryKeepsToTheBuffer) {
  LocalArray<char, 8> buffer;
  // The result is the length of the whole text, "Error 12345", not of what was stored: 8 bytes
  // hold 7 characters and the NUL.
  EXPECT_EQ(crt::snprintf(buffer.far(), 8, "Error %d", 12345), 11);
  EXPECT_EQ(m.memory().readCString(buffer.far()), "Error 1");
}

TEST_F(Program, TheLibrarysErrorTextsCanBeReplacedForTests) {
  const std::string host = crt::strerror(2);
  EXPECT_FALSE(host.empty());
  m.crt().errorTexts[2] = "replaced";
  EXPECT_STREQ(crt::strerror(2), "replaced");
  // A boot drops the replacement, so a text set this way lasts only until the machine is booted
  // again.
  m.boot();
  EXPECT_EQ(crt::strerror(2), host);
}

}  // namespace

namespace {

TEST(ProgramImage, AStaticDeclaredAfterTheProgramWasLoadedFaults) {
  machine::Machine m;
  m.boot();
  m.loadProgram({"C:\\TEST.EXE"});
  EXPECT_THROW(machine::ProgramStatic<std::uint16_t> late, machine::MachineFault);
}

}  // namespace

// The machine's misuse checks on their own, with no resident program to describe its records:
// the vector table as the program and DOS reach it, the machine's own use of the vectors, and
// what is watched only while the program runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/crt.h"
#include "machine/fault.h"
#include "machine/machine.h"

namespace {

using machine::FarAddr;
using machine::FarPtr;
using machine::Machine;

class Misuse : public ::testing::Test {
 protected:
  void SetUp() override {
    m.boot();
    m.loadProgram({"C:\\TEST.EXE"});
    m.misuse().setOutput([this](const std::string& line) { lines.push_back(line); });
  }

  std::vector<std::string> run(const std::function<void()>& body) {
    lines.clear();
    EXPECT_FALSE(m.runAsProgram(body).exited);
    return lines;
  }

  Machine m;
  std::vector<std::string> lines;
};

TEST_F(Misuse, WhatIsFoundAndWhatIsNot) {
  struct Case {
    const char* what;
    std::function<void()> body;
    const char* found;  // nullptr: nothing
  } cases[] = {
      {"a write into the vector table", [] { FarPtr<std::uint8_t>(0, 0x3FF).set(1); },
       "misuse: the program wrote 1 byte at 0000:03FF outside a service call (vector FFh)"},
      {"a read through a null pointer",
       [] { [[maybe_unused]] auto v = FarPtr<std::uint32_t>().get(); },
       "misuse: the program read 4 bytes through a null pointer at 0000:0000 (vector 00h)"},
      {"a write of the same bytes that were there is no change",
       [] { FarPtr<std::uint8_t>(0, 0x200).set(FarPtr<std::uint8_t>(0, 0x200).get()); },
       "misuse: the program read 1 byte through a null pointer at 0000:0200 (vector 80h)"},
      {"the length of a string at a null pointer: the bytes up to its NUL",
       [&] {
         // "abcd" and a NUL, put there past the checks.
         for (std::uint32_t i = 0; i < 5; ++i) {
           m.memory().write8(machine::Linear(0x90 + i),
                             i < 4 ? static_cast<std::uint8_t>('a' + i) : 0);
         }
         EXPECT_EQ(crt::strlen(FarPtr<const char>(0, 0x90)), 4);
       },
       "misuse: the program read 5 bytes through a null pointer at 0000:0090 (vector 24h to "
       "vector 25h)"},
      {"the locator's vectors",
       [] { [[maybe_unused]] auto v = FarPtr<std::uint32_t>(0, 0x180).get(); }, nullptr},
      {"the signature's place behind a null vector, a byte at a time",
       [] { [[maybe_unused]] auto v = FarPtr<std::uint8_t>(0, 0x0004).get(); }, nullptr},
      {"a read of the vector table through another segment",
       [] { [[maybe_unused]] auto v = FarPtr<std::uint8_t>(0x0010, 0).get(); }, nullptr},
      {"memory past the vector table", [] { FarPtr<std::uint8_t>(0x0040, 0).set(1); }, nullptr},
      {"the machine's own use of the vectors",
       [&] {
         m.setVector(0x66, FarAddr(0x1234, 0x5678));
         [[maybe_unused]] auto v = m.vector(0x21);
       },
       nullptr},
      {"a DOS call handed a null buffer",
       [] {
         crt::REGS r{};
         crt::SREGS s{};
         r.h.ah = 0x3F;  // read from the console's input into 0000:0000: the call is named
         r.x.bx = 0;
         r.x.cx = 4;
         crt::intdosx(&r, &r, &s);
       },
       "misuse: DOS interrupt 21h read 4 bytes through a null pointer at 0000:0000 (vector 00h)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = run(c.body);
    if (c.found == nullptr) {
      EXPECT_TRUE(found.empty()) << found[0];
    } else {
      ASSERT_EQ(found.size(), 1U);
      EXPECT_EQ(found[0], c.found);
    }
  }
}

TEST_F(Misuse, OnlyTheProgramIsWatched) {
  // Host code outside a run of the program (a test, a tool) is not the program.
  FarPtr<std::uint8_t>(0, 0x10).set(7);
  EXPECT_TRUE(run([] {}).empty());
  EXPECT_TRUE(m.misuse().findings().empty());
}

TEST_F(Misuse, StrictEndsTheRunAtTheFirstFinding) {
  m.misuse().setStrict(true);
  EXPECT_THROW(m.runAsProgram([] { FarPtr<std::uint16_t>(0, 0x84).set(1); }),
               machine::MachineFault);
  EXPECT_EQ(m.misuse().findings().size(), 1U);
  EXPECT_TRUE(lines.empty());
}

TEST_F(Misuse, ABootForgetsTheFindings) {
  run([] { FarPtr<std::uint16_t>(0, 0x84).set(1); });
  ASSERT_EQ(m.misuse().findings().size(), 1U);
  m.boot();
  EXPECT_TRUE(m.misuse().findings().empty());
}

}  // namespace

// The locator, the four special entries, the common dispatch and the numbered entries, against a
// minimal resident responder.
#include <gtest/gtest.h>

#include <functional>

#include "gate/callapil.h"
#include "gate/services.h"
#include "machine/memory_map.h"
#include "responder.h"

namespace {

using gate_test::Responder;
using machine::FarAddr;
using machine::Machine;

// A simulated machine is booted with a program loaded, a scripted responder is placed on an
// interrupt vector, and gate entries are called from inside a program run. The responder records
// registers and argument bytes on arrival, and the tests compare those records with what the
// caller passed and got back. Tests that install two or more responders give each its own segment,
// because a responder writes its header at offset 0 of its segment.
constexpr std::uint16_t kSegA = 0x2000;
constexpr std::uint16_t kSegB = 0x2100;
constexpr const char* kNotPresent = "Scribant API library not present or initialized\r\n";

class Gate : public ::testing::Test {
 protected:
  void SetUp() override {
    m.boot();
    m.loadProgram({"C:\\TEST.EXE"});
  }
  machine::RunResult run(const std::function<void()>& body) { return m.runAsProgram(body); }

  Machine m;
};

// Works on a copy, so kSignature stays intact for other responders. Index 0 is the length byte and
// 1 to 11 are the characters: damaged(3, 'V') changes only the case of the 'v'.
std::array<std::uint8_t, 12> damaged(std::size_t at, std::uint8_t value) {
  auto s = Responder::kSignature;
  s[at] = value;
  return s;
}

// Each case breaks one condition: the damaged signatures sit on vectors inside the range, while
// the intact ones sit just outside it, on 5Fh and 68h.
TEST_F(Gate, WithoutTheSignatureOnVectors60hTo67hNothingIsFound) {
  struct Case {
    const char* what;
    std::function<void(Machine&)> install;
  } cases[] = {
      {"no responder at all", [](Machine&) {}},
      {"length byte 10", [](Machine& mm) { Responder(mm, 0x60, kSegA, damaged(0, 10)); }},
      {"length byte 12", [](Machine& mm) { Responder(mm, 0x63, kSegA, damaged(0, 12)); }},
      {"last character differs", [](Machine& mm) { Responder(mm, 0x67, kSegA, damaged(11, 'i')); }},
      {"on vector 5Fh", [](Machine& mm) { Responder(mm, 0x5F, kSegA); }},
      {"on vector 68h", [](Machine& mm) { Responder(mm, 0x68, kSegA); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new boot for each case keeps the previous case's vector from being found.
    m.boot();
    m.loadProgram({"C:\\TEST.EXE"});
    c.install(m);
    const auto result = run([] {
      // Without an environment the scanning entries return 9000 to the program, while a numbered
      // service ends the process with status 255. FRMGETFORMID must therefore come last, and the
      // line after it runs only if the gate wrongly returns.
      EXPECT_EQ(KBDUIDISABLE(), 9000);
      EXPECT_EQ(PADINITIALIZE(), 9000);
      PADTERMINATE();
      EXPECT_EQ(apiInitialized, 0);
      FRMGETFORMID(1);
      ADD_FAILURE() << "a numbered service returned without an environment";
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(m.console().captured(), kNotPresent);
  }
}

// The damaged responder has the lowest vector, so the scan must step over it, take 62h and stop
// before 65h.
TEST_F(Gate, TheFirstMatchingVectorWins) {
  Responder damagedOne(m, 0x61, kSegA, damaged(3, 'V'));
  Responder first(m, 0x62, kSegB);
  Responder second(m, 0x65, 0x2200);
  run([] { EXPECT_EQ(PADINITIALIZE(), 0); });
  EXPECT_EQ(apiEntry.get(), first.entry());
  EXPECT_EQ(first.callsOf(0), 1);
  EXPECT_TRUE(second.calls().empty());
  EXPECT_TRUE(damagedOne.calls().empty());
}

// The order matters: the keyboard services reach the responder only outside the initialised state,
// so one is called before PADINITIALIZE and the other after PADTERMINATE.
TEST_F(Gate, ScanningEntriesHandOverCallingLevelThree) {
  Responder r(m, 0x60, kSegA);
  r.answer(257, {1, 0});
  run([] {
    EXPECT_EQ(KBDUIDISABLE(), 1);
    EXPECT_EQ(PADINITIALIZE(), 0);
    PADTERMINATE();
    KBDUIENABLE();
  });
  ASSERT_EQ(r.calls().size(), 4U);
  const std::uint16_t expected[] = {257, 0, 1, 256};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.calls()[i].regs.ax, expected[i]);
  }
  EXPECT_EQ(r.calls()[0].regs.cx, 3);
  EXPECT_EQ(r.calls()[1].regs.cx, 3);
  EXPECT_EQ(r.calls()[3].regs.cx, 3);
}

// The responder would answer 1 to service 257, so the 0 that KBDUIDISABLE returns shows that the
// gate answered by itself.
TEST_F(Gate, KeyboardServicesReachTheEnvironmentOnlyWhileNotInitialised) {
  Responder r(m, 0x60, kSegA);
  r.answer(257, {1, 0});
  run([] {
    EXPECT_EQ(PADINITIALIZE(), 0);
    EXPECT_EQ(KBDUIDISABLE(), 0);
    KBDUIENABLE();
  });
  EXPECT_EQ(r.callsOf(257), 0U);
  EXPECT_EQ(r.callsOf(256), 0U);
}

// The responder is still on its vector after PADTERMINATE. KBDUIENABLE scans and finds it, but
// WINGETACTIVEWINDOW (service 98) depends on the initialised state and ends the process before any
// call is made.
TEST_F(Gate, AfterTerminationNumberedServicesEndTheProcessButKeyboardServicesGoThrough) {
  Responder r(m, 0x60, kSegA);
  const auto result = run([] {
    EXPECT_EQ(PADINITIALIZE(), 0);
    PADTERMINATE();
    KBDUIENABLE();
    WINGETACTIVEWINDOW();
  });
  EXPECT_EQ(r.callsOf(256), 1U);
  EXPECT_EQ(r.callsOf(98), 0U);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(m.console().captured(), kNotPresent);
}

TEST_F(Gate, TerminatingWhileNotInitialisedDoesNothing) {
  Responder r(m, 0x60, kSegA);
  run([] { PADTERMINATE(); });
  EXPECT_TRUE(r.calls().empty());
}

// The error 1234 is handed back to the program, yet apiInitialized becomes 1 and service 98 still
// goes through.
TEST_F(Gate, AFailedServiceZeroStillLeavesTheProgramInitialised) {
  Responder r(m, 0x60, kSegA);
  r.answer(0, {1234, 0});
  run([] {
    EXPECT_EQ(PADINITIALIZE(), 1234);
    EXPECT_EQ(apiInitialized, 1);
    WINGETACTIVEWINDOW();
  });
  EXPECT_EQ(r.callsOf(98), 1U);
}

// The second responder appears on a lower vector during the run. Had the gate reused the stored
// entry, 64h would have received service 0 twice.
TEST_F(Gate, ASecondInitialisationScansAgain) {
  Responder later(m, 0x64, kSegA);
  run([&] {
    EXPECT_EQ(PADINITIALIZE(), 0);
    Responder earlier(m, 0x60, kSegB);
    EXPECT_EQ(PADINITIALIZE(), 0);
    EXPECT_EQ(earlier.callsOf(0), 1U);
    EXPECT_EQ(apiEntry.get(), earlier.entry());
  });
  EXPECT_EQ(later.callsOf(0), 1U);
}

TEST_F(Gate, TheGatesStateAndTextsLiveInItsOwnSegment) {
  const std::uint16_t gate = machine::memory_map::kGateSegment;
  EXPECT_EQ(apiEntry.far().segment(), gate);
  EXPECT_EQ(apiInitialized.far().segment(), gate);
  EXPECT_EQ(apiNotPresentMessage.far().segment(), gate);
  EXPECT_EQ(apiSignature.far().segment(), gate);
  // The 12 bytes are the length byte 0Bh and the 11 characters it counts.
  EXPECT_EQ(m.memory().readText(apiSignature.far(), 12), std::string("\x0BTavolan API"));
  EXPECT_TRUE(apiEntry.get().isNull());
}

// Starts each test with the entry point already stored, so a numbered call goes straight to the
// responder.
class Initialised : public Gate {
 protected:
  void SetUp() override {
    Gate::SetUp();
    responder = std::make_unique<Responder>(m, 0x60, kSegA);
    run([] { ASSERT_EQ(PADINITIALIZE(), 0); });
  }
  // Runs body with sentinel values in every register that the entry must not change.
  Responder::Call callWithSentinels(const std::function<void()>& body) {
    machine::Registers& r = m.regs();
    r.bx = 0xB0B0;
    r.cx = 0xC0C0;
    r.dx = 0xD0D0;
    r.si = 0x5151;
    r.di = 0xD1D1;
    r.bp = 0xB9B9;
    r.es = 0xE5E5;
    // Taken after the sentinels are set and before the call, so tests can derive the expected
    // registers and SP from it.
    before = r;
    const std::size_t n = responder->calls().size();
    run(body);
    // Exactly one new call must have arrived; otherwise back() would describe an earlier one, such
    // as the initialisation.
    EXPECT_EQ(responder->calls().size(), n + 1);
    return responder->calls().back();
  }
  std::unique_ptr<Responder> responder;
  machine::Registers before;
};

TEST_F(Initialised, ANumberedEntryChangesNoRegisterButAx) {
  const Responder::Call call = callWithSentinels([] { FRMGETFORMID(0x8002); });
  machine::Registers expected = before;
  expected.ax = 213;
  expected.cs = responder->entry().segment();
  expected.ip = responder->entry().offset();
  // Two bytes for the one word argument and four for the far return address.
  expected.sp = static_cast<std::uint16_t>(before.sp - 2 - 4);
  EXPECT_EQ(call.regs, expected);
  EXPECT_EQ(call.regs.ds, machine::memory_map::kDataSegment);  // still the caller's DS
}

// The first argument pushed ends up highest, so the bytes read upward from the last argument.
// FRMDRAWFORM(0x1234, TRUE, FALSE) gives 0 0, then 1 0, then 34 12: a BOOLEAN fills a whole word
// with a zero high byte. A far pointer lies offset first, then segment.
TEST_F(Initialised, ArgumentsArePushedFirstArgumentFirstAndRemovedByTheEnvironment) {
  const FarPtr<EVENTTYPE> event(0x1111, 0x2222);
  const ERRORPTR error(0x3333, 0x4444);
  const FarPtr<FIELDTYPE> field(0x5555, 0x6666);
  struct Case {
    const char* what;
    std::function<void()> call;
    std::vector<std::uint8_t> stack;  // from SS:SP + 4 upward: the last argument first
  } cases[] = {
      {"16-bit and 8-bit", [] { FRMDRAWFORM(0x1234, TRUE, FALSE); }, {0, 0, 1, 0, 0x34, 0x12}},
      {"signed 16-bit", [] { FRMSETCONTROLVALUE(7, 2, -1); }, {0xFF, 0xFF, 2, 0, 7, 0}},
      {"32-bit value", [] { FNTSETFONT(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
      {"two far pointers",
       [&] { EVTGETEVENT(event, error); },
       {0x44, 0x44, 0x33, 0x33, 0x22, 0x22, 0x11, 0x11}},
      {"signed 32-bit between pointers",
       [&] { FLDSETINTEGERVALUE(field, -2, error); },
       {0x44, 0x44, 0x33, 0x33, 0xFE, 0xFF, 0xFF, 0xFF, 0x66, 0x66, 0x55, 0x55}},
      {"no arguments", [] { WINGETACTIVEWINDOW(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint16_t sp = m.regs().sp;
    const Responder::Call call = callWithSentinels(c.call);
    EXPECT_EQ(call.args, c.stack);
    // On arrival SP is lower by the arguments and the return address; after the return it must be
    // back where it started.
    EXPECT_EQ(call.regs.sp, sp - 4 - c.stack.size());
    EXPECT_EQ(m.regs().sp, sp);
  }
}

// Six far pointers take 24 bytes and three words take 6, which makes 30; the return address brings
// the drop in SP to 34.
TEST_F(Initialised, NineArgumentsLeaveTheStackAsItWasBeforeThePushes) {
  const std::uint16_t sp = m.regs().sp;
  const Responder::Call call = callWithSentinels([] {
    const FarPtr<const char> text(0x4000, 0x0010);
    WINDISPLAYNOTICE(nullptr, text, 5, text, 8, nullptr, 0, text, ERRORPTR(0x4000, 0x0100));
  });
  EXPECT_EQ(call.regs.ax, 170);
  EXPECT_EQ(call.args.size(), 30U);
  EXPECT_EQ(call.regs.sp, sp - 34);
  EXPECT_EQ(m.regs().sp, sp);
}

// The answers put values in the register parts a result must ignore: 0x0F in AH for a BOOLEAN and
// 0x9999 in DX for a 16-bit integer, where 0xFFFE alone must read as -2. Pointers and 32-bit
// values take their high word from DX.
TEST_F(Initialised, ResultsComeBackInAlAxOrDxAx) {
  responder->answer(65, {0x0F01, 0});  // BOOLEAN: AL only
  responder->answer(63, {0x0056, 0x1234});
  responder->answer(146, {0x5678, 0x1234});
  responder->answer(192, {0xFFFE, 0x9999});
  run([] {
    EXPECT_EQ(FRMHANDLEEVENT(nullptr, nullptr), 0x01);
    EXPECT_EQ(FRMGETFORMPTR(1), (FarPtr<FORMTYPE>(0x1234, 0x0056)));
    EXPECT_EQ(FNTSETFONT(0), 0x12345678U);
    EXPECT_EQ(FLDGETINTEGERVALUE(nullptr, nullptr), -2);
  });
  // The reverse case: AX is not zero but AL is, so the BOOLEAN must be 0.
  responder->answer(65, {0xFF00, 0});
  run([] { EXPECT_EQ(FRMHANDLEEVENT(nullptr, nullptr), 0); });
}

}  // namespace

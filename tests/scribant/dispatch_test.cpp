// The environment resident at its vector, and its dispatcher: every service takes its own
// arguments off the stack, whatever they hold.
#include <set>

#include "fixture.h"
#include "gate/protocol.h"
#include "scribant/errors.h"

namespace scribant_test {
namespace {

using machine::FarAddr;
using machine::Machine;

constexpr std::uint16_t kScratch = 0x5000;  // program memory the raw calls point into

class Dispatch : public EnvironmentTest {
 protected:
  // Calls a service number the way the protocol says, with arguments by kind: words 0, far
  // pointers to a zeroed scratch area; the stack must be as it was before the pushes.
  void rawCall(WORD number, const gate::ServiceSignature* s, WORD cx = 3) {
    // The scratch area is zeroed before each call, since a service called earlier may have written
    // results through one of these pointers, and the next one must again find only zeros.
    auto scratch = m.memory().bytes(machine::linearOf(kScratch, 0), 0x1000);
    std::fill(scratch.begin(), scratch.end(), std::uint8_t{0});
    // Read before the first push, so this is the stack without arguments. A service that removes
    // one word too few ends 2 bytes below it, and one that removes a word too many ends 2 above.
    // With a null signature nothing is pushed, and the same value is expected back.
    const std::uint16_t sp = m.regs().sp;
    for (std::size_t i = 0; s != nullptr && i < s->argCount; ++i) {
      // A four-byte argument goes on high word first, so that it lies in memory as offset, then
      // segment. The low word is 0x100 * i, which gives each far pointer 256 bytes of its own: the
      // third argument points to kScratch:0x0200. The 0x1000 zeroed bytes are enough for 16
      // arguments. A four-byte argument that is not a pointer gets the same low word under a high
      // word of 0, so it is zero only in the first place.
      if (gate::slotBytes(s->args[i]) == 4) {
        m.push(s->args[i] == gate::ArgKind::FarPointer ? kScratch : 0);
        m.push(static_cast<std::uint16_t>(0x100 * i));
      } else {
        m.push(0);
      }
    }
    Machine::FarCall call(m);
    // AX carries the service number and CX the calling level. Both are set last, just before the
    // jump, so that nothing done to prepare the call can change them.
    m.regs().ax = number;
    m.regs().cx = cx;
    m.jumpFar(env->entryPoint());
    call.returned(sp, s == nullptr ? "unknown service" : s->name);
  }
};

TEST_F(Dispatch, InstallsAtTheFirstFreeVectorWithTheHandlerHeader) {
  EXPECT_EQ(env->vector(), 0x60);
  const FarAddr header = m.vector(0x60);
  EXPECT_EQ(env->entryPoint(), header.byteOffset(2));
  // The name is stored with its length in front: 0x0B is 11, the characters of the name, which
  // makes 12 bytes to read. The escape ends at the T because T is no hexadecimal digit; a name
  // starting with A to F would be taken into the escape.
  EXPECT_EQ(m.memory().readText(header.byteOffset(4), 12), std::string("\x0BTavolan API"));
  scribant::Options small;
  // Three environments share this one machine, so the two added here ask for little: 0x100
  // paragraphs of 16 bytes are 4096 bytes. The fixture's own environment holds 0x60, which is why
  // the second one lands on 0x61, while the third gets the vector its options name.
  small.residentParagraphs = 0x100;
  small.heapParagraphs = 0x40;
  scribant::Environment second(m, small);
  EXPECT_EQ(second.vector(), 0x61);
  scribant::Options at65 = small;
  at65.vector = 0x65;
  scribant::Environment third(m, at65);
  EXPECT_EQ(third.vector(), 0x65);
  EXPECT_FALSE(m.vector(0x65).isNull());
}

TEST(Installation, WritesNoVectorButItsOwnAndGivesTheDisplayWindowARecord) {
  Machine m;
  m.boot();
  const auto table = [&] {
    const auto b = m.memory().bytes(machine::linearOf(0, 0), 0x400);
    return std::vector<std::uint8_t>(b.begin(), b.end());
  };
  // Taken after the boot and before the environment exists, because constructing it is what
  // installs the vector. Only the four bytes of its own entry are then changed in the copy, so a
  // write to any other vector makes the two tables differ.
  std::vector<std::uint8_t> expected = table();
  scribant::Environment env(m);
  const FarAddr header = m.vector(env.vector());
  // An entry is four bytes, offset before segment and low byte first; vector 0x60, for example,
  // has its entry at 0x180.
  const std::size_t at = 4U * env.vector();
  expected[at] = static_cast<std::uint8_t>(header.offset());
  expected[at + 1] = static_cast<std::uint8_t>(header.offset() >> 8);
  expected[at + 2] = static_cast<std::uint8_t>(header.segment());
  expected[at + 3] = static_cast<std::uint8_t>(header.segment() >> 8);
  EXPECT_EQ(table(), expected);
  const scribant::Window* display = env.window(env.displayWindow());
  ASSERT_NE(display, nullptr);
  ASSERT_FALSE(display->record.isNull());
  EXPECT_EQ(display->record->handle, env.displayWindow());
  EXPECT_NE(display->record->flags & kWindowEnabled, 0);
  EXPECT_EQ(display->bounds.width, 640);
  EXPECT_EQ(display->bounds.height, 480);
}

TEST_F(Dispatch, EveryServiceRemovesExactlyItsOwnArguments) {
  // Collects the numbers called. Two rows of the table with the same number would leave the set
  // smaller than the table, which the last check catches.
  std::set<WORD> seen;
  for (const gate::ServiceSignature& s : gate::kServiceTable) {
    SCOPED_TRACE(s.name);
    // Counted before the call, so that the call is known to add exactly one entry and the last
    // entry is known to be its own.
    const std::size_t entries = env->trace().entries().size();
    EXPECT_NO_THROW(rawCall(s.number, &s));
    ASSERT_EQ(env->trace().entries().size(), entries + 1);
    EXPECT_EQ(env->trace().entries().back().service, s.name);
    seen.insert(s.number);
  }
  EXPECT_EQ(seen.size(), std::size(gate::kServiceTable));
}

TEST_F(Dispatch, AnUnknownNumberTakesOnlyTheReturnAddress) {
  // These numbers have no signature, so nothing is pushed, and the stack pointer must come back as
  // it was. The trace names such a call by its decimal number: 0xFFFF appears as "service 65535".
  for (const WORD number : {WORD{2}, WORD{300}, WORD{0xFFFF}}) {
    EXPECT_NO_THROW(rawCall(number, nullptr));
    const scribant::TraceEntry& e = env->trace().entries().back();
    EXPECT_EQ(e.service, "service " + std::to_string(number));
    EXPECT_TRUE(e.hasNote("unknown service"));
  }
}

TEST_F(Dispatch, TheScanningServicesRefuseACallingLevelOtherThanThree) {
  for (const WORD number : {WORD{0}, WORD{256}, WORD{257}}) {
    SCOPED_TRACE(number);
    // The setting is compared with its value before the call, so a refused call is shown to have
    // no effect as well as to answer the error in AX.
    const bool keyboard = env->keyboardUiEnabled();
    rawCall(number, gate::findService(number), 2);
    EXPECT_EQ(m.regs().ax, scribant::errors::kCallingLevel);
    EXPECT_EQ(env->keyboardUiEnabled(), keyboard);
  }
  // The same service with the same zeroed arguments, now at level 3, does turn the keyboard
  // interface off. This shows that the level alone caused the refusal above.
  rawCall(257, gate::findService(257), 3);
  EXPECT_FALSE(env->keyboardUiEnabled());
}

TEST_F(Dispatch, BooleansAreTakenFromTheLowByteOnly) {
  ASSERT_NE(open(TEST_FORMS_RSC), 0);
  const WORD window = show(0x1000);
  FarPtr<ctlStruct> control;
  program([&] { control = FRMGETCONTROLPTR(window, 1); });
  // CTLENABLECONTROL(control, enable) with 0xFF00 in the enable slot: the low byte says FALSE.
  m.push(control.segment());
  m.push(control.offset());
  m.push(0xFF00);
  {
    // The call is made by hand because rawCall pushes only fixed values. A service that tested the
    // whole word would see 0xFF00, which is not zero, and leave the control enabled.
    Machine::FarCall call(m);
    m.regs().ax = 6;
    m.jumpFar(env->entryPoint());
  }
  EXPECT_EQ(control->enabled, 0);
}

TEST_F(Dispatch, TheTraceShowsEachCallWithItsArgumentsResultAndErrorWord) {
  WORD error = 0;
  open("/nonexistent/file.rsc", &error);
  EXPECT_EQ(error, 2);
  const scribant::TraceEntry& e = *env->trace().of("RSCOPENRESOURCEFILE").back();
  EXPECT_EQ(e.error, 2);
  EXPECT_TRUE(e.hasNote("/nonexistent/file.rsc"));
  EXPECT_NE(e.arg("path"), "");
  std::vector<std::string> lines;
  // The sink is set only after the failed open, so the single line it receives belongs to the one
  // call that follows.
  env->trace().setSink([&](const std::string& line) { lines.push_back(line); });
  program([] { WINGETACTIVEWINDOW(); });
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_NE(lines[0].find("WINGETACTIVEWINDOW() -> 0x0001"), std::string::npos) << lines[0];
}

TEST_F(Dispatch, CallsNobodyTracesMakeNoEntryButKeepTheirNumbers) {
  program([] { WINGETACTIVEWINDOW(); });
  // The later numbers are counted from this one. The two calls made without keeping or a sink take
  // before + 1 and before + 2 and leave no entry, the call seen by the sink is before + 3, and the
  // first one kept again is before + 4.
  const std::uint64_t before = env->trace().entries().back().sequence;
  env->trace().setKeep(false);
  program([] {
    WINGETACTIVEWINDOW();
    WINGETDRAWWINDOW();
  });
  EXPECT_EQ(env->callsOf(98), 2U);  // counted all the same
  std::vector<std::string> lines;
  env->trace().setSink([&](const std::string& line) { lines.push_back(line); });
  program([] { WINGETDISPLAYWINDOW(); });
  ASSERT_EQ(lines.size(), 1U);
  // Searching backwards from position 0 can match only at the start of the line, so a result of 0
  // means that the line begins with this text.
  EXPECT_EQ(lines[0].rfind("#" + std::to_string(before + 3) + " WINGETDISPLAYWINDOW()", 0), 0U)
      << lines[0];
  env->trace().setSink(nullptr);
  env->trace().setKeep(true);
  program([] { WINGETDRAWWINDOW(); });
  EXPECT_EQ(env->trace().entries().back().sequence, before + 4);
  EXPECT_EQ(env->trace().entries().back().result, "0x0001");
}

TEST_F(Dispatch, AFaultMakesTheNamedServiceFailOnItsNthCall) {
  ASSERT_NE(open(TEST_FORMS_RSC), 0);
  // An empty answer means that the fault was accepted; otherwise it holds the reason for refusing
  // it. The part after @ counts the service's calls from 1, so only the second of the three calls
  // below fails.
  ASSERT_FALSE(env->faults().add("FRMINITFORM=0x1234@2").has_value());
  std::vector<WORD> errors;
  std::vector<WORD> windows;
  program([&] {
    machine::Local<WORD> e(0);
    for (const FORMID id : {FORMID{0x1000}, FORMID{0x2000}, FORMID{0x3000}}) {
      windows.push_back(FRMINITFORM(id, e.far()));
      // The error word is read after every call because the next call uses the same variable.
      errors.push_back(e);
    }
  });
  EXPECT_EQ(errors, (std::vector<WORD>{0, 0x1234, 0}));
  EXPECT_NE(windows[0], 0);
  EXPECT_EQ(windows[1], 0);
  EXPECT_EQ(env->form(0x2000), nullptr);  // it did nothing else
  EXPECT_TRUE(env->trace().of("FRMINITFORM")[1]->hasNote("fault injection"));
}

TEST(FaultPlan, RefusesWhatItCannotCarryOut) {
  // The code must fit a word and not be 0, which stands for success, so 70000 is refused as well
  // as 0. Calls are counted from 1, so @0 names none.
  struct Case {
    const char* spec;
    const char* phrase;
  } cases[] = {
      {"FRMINITFORM", "SERVICE=CODE"},           {"NOSUCH=5", "no service"},
      {"WINGETACTIVEWINDOW=5", "no error word"}, {"FRMINITFORM=0", "error code"},
      {"FRMINITFORM=70000", "error code"},       {"FRMINITFORM=x", "error code"},
      {"FRMINITFORM=5@0", "call number"},        {"FRMINITFORM=5@", "call number"},
  };
  for (const Case& c : cases) {
    scribant::FaultPlan plan;
    const auto problem = plan.add(c.spec);
    ASSERT_TRUE(problem.has_value()) << c.spec;
    EXPECT_NE(problem->find(c.phrase), std::string::npos) << c.spec << ": " << *problem;
    // A refused text must leave nothing behind in the plan.
    EXPECT_TRUE(plan.empty());
  }
  scribant::FaultPlan plan;
  EXPECT_FALSE(plan.add("EVTGETEVENT=1008").has_value());
  // Without a call number the fault applies to every call, here asked about for the third.
  EXPECT_EQ(plan.failure("EVTGETEVENT", 3), 1008);
  EXPECT_FALSE(plan.failure("EVTADDEVENTTOQUEUE", 1).has_value());
  // Given a name and a Fault instead of a text, an unknown service raises an exception where the
  // text form returns a message.
  EXPECT_THROW(plan.add("NOSUCH", scribant::Fault{5, 0}), std::invalid_argument);
}

// A name that is not a service is refused with the names meant, when one is near, as a person
// who mistyped it would expect; a name like none is refused alone.
TEST(FaultPlan, AnUnknownServiceIsRefusedWithTheNamesNearItOnly) {
  // Messages are compared whole, so the order of the names counts too. FORM also occurs in
  // FRMDRAWFORM, but that service has no error word and is named only when nothing that can fail
  // is near.
  struct Case {
    const char* spec;
    const char* message;
  } cases[] = {
      {"NOPE=1", "there is no service \"NOPE\""},
      {"X=1", "there is no service \"X\""},
      {"FRMINITFROM=1", "there is no service \"FRMINITFROM\" (nearest: FRMINITFORM)"},
      {"frminitform=1", "there is no service \"frminitform\" (nearest: FRMINITFORM)"},
      {"EVTGETEVNT=1", "there is no service \"EVTGETEVNT\" (nearest: EVTGETEVENT)"},
      // A part of a name, of the services that can be made to fail.
      {"GETEVENT=1", "there is no service \"GETEVENT\" (nearest: EVTGETEVENT)"},
      {"RSCOPEN=1", "there is no service \"RSCOPEN\" (nearest: RSCOPENRESOURCEFILE)"},
      {"FORM=1", "there is no service \"FORM\" (nearest: FRMINITFORM, FRMDISPOSEFORM)"},
      {"FRM=1", "there is no service \"FRM\""},
      // Near only a service that cannot be made to fail.
      {"FRMDRAWFROM=1",
       "there is no service \"FRMDRAWFROM\" (nearest: FRMDRAWFORM, which has no error word)"},
      {"frmdrawform=1",
       "there is no service \"frmdrawform\" (nearest: FRMDRAWFORM, which has no error word)"},
  };
  for (const Case& c : cases) {
    scribant::FaultPlan plan;
    // The substitute text makes a wrongly accepted case fail as a plain comparison, with no access
    // to an empty optional.
    EXPECT_EQ(plan.add(c.spec).value_or("(accepted)"), c.message) << c.spec;
  }
}

TEST(FaultPlan, RefusesASecondFaultForTheSameCall) {
  // A fault without a number covers every call, so it clashes with any other for that service, in
  // either order. Two numbered faults clash only on the same number, even when their codes are
  // equal.
  struct Case {
    const char* first;
    const char* second;
    bool refused;
  } cases[] = {
      {"FRMINITFORM=1006", "FRMINITFORM=1007", true},
      {"FRMINITFORM=1006", "FRMINITFORM=1007@2", true},
      {"FRMINITFORM=1006@2", "FRMINITFORM=1007", true},
      {"FRMINITFORM=1006@2", "FRMINITFORM=1006@2", true},
      {"FRMINITFORM=1006@2", "FRMINITFORM=1007@3", false},
      {"FRMINITFORM=1006", "EVTGETEVENT=1007", false},
  };
  for (const Case& c : cases) {
    scribant::FaultPlan plan;
    ASSERT_FALSE(plan.add(c.first).has_value()) << c.first;
    const auto problem = plan.add(c.second);
    EXPECT_EQ(problem.has_value(), c.refused) << c.first << " then " << c.second;
    if (problem) {
      EXPECT_NE(problem->find("already made to fail"), std::string::npos) << *problem;
    }
  }
  scribant::FaultPlan plan;
  ASSERT_FALSE(plan.add("FRMINITFORM=1006@2").has_value());
  ASSERT_FALSE(plan.add("FRMINITFORM=1007@3").has_value());
  // Faults for different calls of one service stand side by side, and each call finds its own
  // code; call 1, which neither names, does not fail.
  EXPECT_EQ(plan.failure("FRMINITFORM", 2), 1006);
  EXPECT_EQ(plan.failure("FRMINITFORM", 3), 1007);
  EXPECT_FALSE(plan.failure("FRMINITFORM", 1).has_value());
  plan.clear();
  EXPECT_TRUE(plan.empty());
  EXPECT_FALSE(plan.failure("EVTGETEVENT", 3).has_value());
}

}  // namespace
}  // namespace scribant_test

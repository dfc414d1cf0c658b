// The calling protocol settled by a real CPU: the same calls made through the C++ gate
// (gate/services.h) and through the gate written in 8086 assembly, each on a fresh machine
// with the real environment resident, give the same results, stack pointer and DS, and leave
// the same trace, display, console and exit status. The 8086 caller's pushes are written out
// word by word here, as a compiler for the pen computer lays them, independently of the C++
// gate's own argument handling.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assembly_gate.h"
#include "device/script.h"
#include "device/script_player.h"
#include "gate/services.h"
#include "machine/memory_map.h"
#include "machine/program.h"
#include "responder.h"
#include "scribant/environment.h"
#include "tests/support/host_drive.h"

namespace {

using machine::FarAddr;
using machine::Machine;

constexpr std::uint16_t kImageParagraphs = 0x100;  // room for the assembled gate
constexpr const char* kNotPresent = "Scribant API library not present or initialized\r\n";
constexpr FORMID kCrossForm = 0x1000;
constexpr WORD kDisplayWindow = 1;

// The words an 8086 caller pushes, first to last.
using Words = std::vector<WORD>;
// A far pointer: the segment first, so that the offset lies below it.
Words farPtr(FarAddr p) {
  return {p.segment(), p.offset()};
}
// A 32-bit value: the high word first, so that the value lies little-endian in memory.
Words dword(DWORD v) {
  return {static_cast<WORD>(v >> 16), static_cast<WORD>(v)};
}
Words pushes(std::initializer_list<Words> parts) {
  Words all;
  for (const Words& p : parts) {
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

// Where a result comes back, as the protocol says: an 8-bit result in AL, a 16-bit one in AX, a
// 32-bit one or a far pointer in DX:AX with the high word (the segment) in DX.
enum class Result { None, AL, AX, DXAX };

DWORD resultIn(Result kind, const machine::Registers& r) {
  switch (kind) {
    case Result::None:
      return 0;
    case Result::AL:
      return r.al();
    case Result::AX:
      return r.ax;
    case Result::DXAX:
      return (DWORD{r.dx} << 16) | r.ax;
  }
  return 0;
}

// What gate/services.h answers, as a number.
DWORD value(BOOLEAN v) {
  return v;
}
DWORD value(WORD v) {
  return v;
}
DWORD value(DWORD v) {
  return v;
}
template <class T>
DWORD value(FarPtr<T> p) {
  return (DWORD{p.segment()} << 16) | p.offset();
}

// One call as the program makes it: through the assembly gate's entry with the 8086 caller's
// pushes, or through gate/services.h, which answers the result as the program receives it.
struct Call {
  template <class F>
  Call(std::string entry_, Words words_, Result result_, F services_,
       std::optional<DWORD> expected_ = {})
      : entry(std::move(entry_)), words(std::move(words_)), result(result_), expected(expected_) {
    services = [services_]() -> DWORD {
      if constexpr (std::is_void_v<decltype(services_())>) {
        services_();
        return 0;
      } else {
        return value(services_());
      }
    };
  }
  std::string entry;
  Words words;
  Result result;
  std::function<DWORD()> services;
  std::optional<DWORD> expected;  // the result, where the test knows it
};

struct Outcome {
  std::string entry;
  std::size_t words = 0;
  std::optional<DWORD> expected;
  DWORD result = 0;
  WORD spBefore = 0, spAfter = 0, dsBefore = 0, dsAfter = 0;
};

// What the other registers hold as the caller enters an entry, the same through both gates, so
// that what the gate leaves in them shows.
constexpr cross::CallRegisters kCallerRegisters{0x1111, 0x2222, 0x3333, 0x4444,
                                                0x5555, 0x6666, 0x7777};

// One of the two gates, on its own machine.
class Gate {
 public:
  virtual ~Gate() = default;
  void call(const Call& c) {
    Outcome o = make(c);
    o.entry = c.entry;
    o.words = c.words.size();
    o.expected = c.expected;
    outcomes.push_back(o);
  }
  std::vector<Outcome> outcomes;

 protected:
  virtual Outcome make(const Call& c) = 0;
};

class ServicesGate final : public Gate {
 public:
  explicit ServicesGate(Machine& m) : m_(m) {}

 private:
  Outcome make(const Call& c) override {
    Outcome o;
    o.spBefore = m_.regs().sp;
    o.dsBefore = m_.regs().ds;
    machine::Registers& r = m_.regs();
    r.bx = kCallerRegisters.bx;
    r.cx = kCallerRegisters.cx;
    r.dx = kCallerRegisters.dx;
    r.si = kCallerRegisters.si;
    r.di = kCallerRegisters.di;
    r.bp = kCallerRegisters.bp;
    r.es = kCallerRegisters.es;
    o.result = c.services();
    o.spAfter = m_.regs().sp;
    o.dsAfter = m_.regs().ds;
    return o;
  }
  Machine& m_;
};

class AssemblyGate final : public Gate {
 public:
  AssemblyGate(Machine& m, std::uint16_t segment) : gate_(m, segment) {}

 private:
  Outcome make(const Call& c) override {
    const cross::DriverRecord r = gate_.call(c.entry, c.words, kCallerRegisters);
    Outcome o;
    machine::Registers after;
    after.ax = r.axAfter;
    after.dx = r.dxAfter;
    o.result = resultIn(c.result, after);
    o.spBefore = r.spBefore;
    o.spAfter = r.spAfter;
    o.dsBefore = r.dsBefore;
    o.dsAfter = r.dsAfter;
    return o;
  }
  cross::AssemblyGate gate_;
};

// What is resident before the program is loaded, and the input the first environment reads.
struct Resident {
  std::vector<scribant::Options> environments{scribant::Options{}};
  std::function<void(Machine&)> before;  // resident before the environments
  std::string script;
};

using Body = std::function<void(Gate&)>;

struct Observed {
  std::vector<Outcome> calls;
  std::vector<std::vector<std::string>> traces;  // of each environment
  std::vector<std::uint8_t> display;
  std::string console;
  bool exited = false;
  int status = 0;
  std::string fault;
};

enum class Through { Services, Assembly };

Observed run(Through through, const Resident& setup, const Body& body) {
  Machine m;
  m.boot();
  if (setup.before) {
    setup.before(m);
  }
  std::vector<std::unique_ptr<scribant::Environment>> environments;
  for (const scribant::Options& o : setup.environments) {
    environments.push_back(std::make_unique<scribant::Environment>(m, o));
  }
  std::unique_ptr<device::ScriptPlayer> player;
  if (!setup.script.empty()) {
    scribant::Environment& env = *environments.front();
    player = std::make_unique<device::ScriptPlayer>(device::scriptFromText(setup.script, "cross"),
                                                    [&env] { return env.displayImage(); });
    env.attach(player.get());
  }
  m.loadProgram({"C:\\CROSS.EXE"});
  // Both machines give the assembled gate the same room, so that their memory is laid out alike.
  const std::uint16_t segment = m.dos().allocate(kImageParagraphs);
  std::unique_ptr<Gate> gate;
  if (through == Through::Services) {
    gate = std::make_unique<ServicesGate>(m);
  } else {
    gate = std::make_unique<AssemblyGate>(m, segment);
  }

  Observed r;
  try {
    const machine::RunResult result = m.runAsProgram([&] { body(*gate); });
    r.exited = result.exited;
    r.status = result.status;
  } catch (const machine::MachineFault& f) {
    r.fault = f.what();
  }
  r.calls = gate->outcomes;
  for (const auto& env : environments) {
    std::vector<std::string> lines;
    for (const scribant::TraceEntry& e : env->trace().entries()) {
      lines.push_back(e.line());
    }
    r.traces.push_back(lines);
  }
  const auto display =
      m.memory().bytes(machine::linearOf(machine::memory_map::kDisplay, 0),
                       machine::memory_map::kDisplayStride * machine::memory_map::kDisplayHeight);
  r.display.assign(display.begin(), display.end());
  r.console = m.console().captured();
  return r;
}

std::string hex(unsigned v) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", v);
  return text;
}

void expectCallsKeepTheirStack(const std::vector<Outcome>& calls, const char* gate) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Outcome& o = calls[i];
    SCOPED_TRACE(std::string(gate) + " gate, call " + std::to_string(i + 1) + ": " + o.entry);
    EXPECT_EQ(hex(o.spAfter), hex(o.spBefore)) << "SP";
    EXPECT_EQ(hex(o.dsAfter), hex(o.dsBefore)) << "DS";
    if (o.expected) {
      EXPECT_EQ(hex(o.result), hex(*o.expected)) << "the result";
    }
  }
}

// Runs the body through both gates and expects the same of both; gives the assembly gate's run.
Observed both(const Resident& setup, const Body& body) {
  const Observed s = run(Through::Services, setup, body);
  const Observed a = run(Through::Assembly, setup, body);
  EXPECT_EQ(s.fault, "") << "through gate/services.h";
  EXPECT_EQ(a.fault, "") << "through the assembly gate";
  expectCallsKeepTheirStack(s.calls, "C++");
  expectCallsKeepTheirStack(a.calls, "assembly");
  EXPECT_EQ(a.calls.size(), s.calls.size()) << "calls that returned";
  for (std::size_t i = 0; i < std::min(a.calls.size(), s.calls.size()); ++i) {
    SCOPED_TRACE("call " + std::to_string(i + 1) + ": " + s.calls[i].entry);
    EXPECT_EQ(hex(a.calls[i].result), hex(s.calls[i].result)) << "the result";
  }
  EXPECT_EQ(a.traces, s.traces) << "the environments' traces";
  std::size_t differing = 0;
  for (std::size_t i = 0; i < std::min(a.display.size(), s.display.size()); ++i) {
    differing += a.display[i] != s.display[i] ? 1U : 0U;
  }
  EXPECT_EQ(differing, 0U) << "bytes of the display memory that differ";
  EXPECT_EQ(a.console, s.console);
  EXPECT_EQ(a.exited, s.exited);
  EXPECT_EQ(a.status, s.status);
  return a;
}

// --- the calls ---

Call padInitialize(std::optional<DWORD> status = 0) {
  return {"PADINITIALIZE", {}, Result::AX, [] { return PADINITIALIZE(); }, status};
}
Call padTerminate() {
  return {"PADTERMINATE", {}, Result::None, [] { PADTERMINATE(); }};
}
// KBDUIDISABLE answers whether the keyboard user interface was on, or 9000 from the gate.
Call kbdUiDisable(DWORD answer) {
  return {"KBDUIDISABLE", {}, Result::AX, [] { return KBDUIDISABLE(); }, answer};
}
// KBDUIENABLE's result is read by no caller; AX holds 9000 when the gate finds no environment.
Call kbdUiEnable(std::optional<DWORD> answer = {}) {
  return {"KBDUIENABLE",
          {},
          Result::AX,
          [] {
            KBDUIENABLE();
            return Machine::current().regs().ax;
          },
          answer};
}
Call winGetActiveWindow(std::optional<DWORD> window = {}) {
  return {"WINGETACTIVEWINDOW", {}, Result::AX, [] { return WINGETACTIVEWINDOW(); }, window};
}
Call winGetDisplayWindow() {
  return {
      "WINGETDISPLAYWINDOW", {}, Result::AX, [] { return WINGETDISPLAYWINDOW(); }, kDisplayWindow};
}
Call frmGetWindowHandle(FORMID id, std::optional<DWORD> window = {}) {
  return {"FRMGETWINDOWHANDLE", {id}, Result::AX, [id] { return FRMGETWINDOWHANDLE(id); }, window};
}

// A fresh environment found at a vector: initialise, then a service without arguments.
Body initialiseAndAsk() {
  return [](Gate& g) {
    g.call(padInitialize(0));
    g.call(winGetDisplayWindow());
  };
}

// A handler header at a vector with these 12 bytes where the signature goes, and no code.
std::function<void(Machine&)> decoyAt(std::uint8_t vector, std::array<std::uint8_t, 12> bytes) {
  return [vector, bytes](Machine& m) {
    const std::uint16_t segment = m.residentMemory().allocate(1);
    auto header = m.memory().bytes(machine::linearOf(segment, 0), 16);
    std::copy(bytes.begin(), bytes.end(), header.begin() + 4);
    m.setVector(vector, FarAddr(segment, 0));
  };
}

constexpr std::array<std::uint8_t, 12> kSignature = {11,  'T', 'a', 'v', 'o', 'l',
                                                     'a', 'n', ' ', 'A', 'P', 'I'};
std::array<std::uint8_t, 12> signatureWith(std::size_t at, std::uint8_t value) {
  auto s = kSignature;
  s[at] = value;
  return s;
}

scribant::Options at(std::uint8_t vector) {
  scribant::Options o;
  o.vector = vector;
  o.residentParagraphs = 0x0800;  // room for two
  o.heapParagraphs = 0x0400;
  return o;
}

TEST(CrossCheck, TheLocatorFindsTheFirstVectorWithTheWholeSignature) {
  struct Case {
    const char* what;
    Resident setup;
    std::size_t environmentCalled;  // which environment's trace has the calls
  } cases[] = {
      {"one environment at 60h", {}, 0},
      {"a decoy at 60h with length byte 10",
       {{scribant::Options{}}, decoyAt(0x60, signatureWith(0, 10)), ""},
       0},
      {"a decoy at 61h with length byte 12",
       {{at(0x64)}, decoyAt(0x61, signatureWith(0, 12)), ""},
       0},
      {"a decoy at 60h whose last character differs",
       {{at(0x67)}, decoyAt(0x60, signatureWith(11, 'i')), ""},
       0},
      {"environments at 62h and 65h", {{at(0x62), at(0x65)}, nullptr, ""}, 0},
      {"environments at 65h and 62h", {{at(0x65), at(0x62)}, nullptr, ""}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Observed r = both(c.setup, initialiseAndAsk());
    ASSERT_EQ(r.traces.size(), c.setup.environments.size());
    for (std::size_t e = 0; e < r.traces.size(); ++e) {
      EXPECT_EQ(r.traces[e].size(), e == c.environmentCalled ? 2U : 0U) << "environment " << e;
    }
  }
}

TEST(CrossCheck, WithoutAnEnvironmentTheScanAnswers9000AndANumberedServiceEndsTheProcess) {
  struct Case {
    const char* what;
    Resident setup;
  } cases[] = {
      {"nothing resident", {{}, nullptr, ""}},
      {"only a decoy with length byte 10", {{}, decoyAt(0x63, signatureWith(0, 10)), ""}},
      {"the whole signature on vector 68h", {{}, decoyAt(0x68, kSignature), ""}},
      {"the whole signature on vector 5Fh", {{}, decoyAt(0x5F, kSignature), ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Observed r = both(c.setup, [](Gate& g) {
      g.call(kbdUiDisable(9000));
      g.call(kbdUiEnable(9000));
      g.call(padInitialize(9000));
      g.call(padTerminate());
      g.call(winGetActiveWindow());
      ADD_FAILURE() << "a numbered service returned without an environment";
    });
    EXPECT_EQ(r.calls.size(), 4U);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.console, kNotPresent);
    for (const auto& trace : r.traces) {
      EXPECT_TRUE(trace.empty());
    }
  }
}

TEST(CrossCheck, ANumberedServiceBeforeInitialisingEndsTheProcessWithoutReachingTheEnvironment) {
  const Observed r = both({}, [](Gate& g) {
    g.call(winGetDisplayWindow());
    ADD_FAILURE() << "a numbered service returned before PADINITIALIZE";
  });
  EXPECT_TRUE(r.calls.empty());
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.console, kNotPresent);
  ASSERT_EQ(r.traces.size(), 1U);
  EXPECT_TRUE(r.traces[0].empty());
}

TEST(CrossCheck, TheLifecycleOfTheGatesState) {
  const Observed r = both({}, [](Gate& g) {
    g.call(kbdUiDisable(1));  // the keyboard user interface was on
    g.call(kbdUiDisable(0));  // and is off now
    g.call(padInitialize(0));
    g.call(kbdUiDisable(0));  // initialised: not passed on
    g.call(kbdUiEnable(0));
    g.call(winGetActiveWindow(kDisplayWindow));
    g.call(padInitialize(0));  // scans again and calls service 0 again
    g.call(frmGetWindowHandle(kCrossForm, 0));
    g.call(padTerminate());
    g.call(padTerminate());  // not initialised: nothing
    g.call(kbdUiEnable());   // passed on again
    g.call(winGetDisplayWindow());
    ADD_FAILURE() << "a numbered service returned after PADTERMINATE";
  });
  EXPECT_EQ(r.calls.size(), 11U);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.console, kNotPresent);
  ASSERT_EQ(r.traces.size(), 1U);
  std::vector<std::string> services;
  for (const std::string& line : r.traces[0]) {
    const std::string call = line.substr(line.find(' ') + 1);  // after the sequence number
    services.push_back(call.substr(0, call.find('(')));
  }
  EXPECT_EQ(services, (std::vector<std::string>{
                          "KBDUIDISABLE", "KBDUIDISABLE", "PADINITIALIZE", "WINGETACTIVEWINDOW",
                          "PADINITIALIZE", "FRMGETWINDOWHANDLE", "PADTERMINATE", "KBDUIENABLE"}));
}

TEST(CrossCheck, ArgumentsOfEveryShapeReachTheEnvironmentAndResultsComeBack) {
  Resident setup;
  setup.script = "key Enter\nkey Escape\n";  // the answers to the two notices
  const Observed r = both(setup, [](Gate& g) {
    machine::Memory& memory = Machine::current().memory();
    g.call(padInitialize(0));

    // Two far pointers, to a NUL-terminated path and to the error word; a word result.
    machine::LocalArray<char, 256> path;
    const std::string file = test_support::onHostDrive(Machine::current(), CROSS_FORMS_RSC);
    memory.writeText(path.far(), file);
    path[file.size()] = '\0';
    const FarPtr<const char> pathPtr = path.far();
    machine::Local<WORD> error(0xFFFF);
    g.call({"RSCOPENRESOURCEFILE", pushes({farPtr(pathPtr), farPtr(error.far())}), Result::AX,
            [&] { return RSCOPENRESOURCEFILE(pathPtr, error.far()); }, 1});
    EXPECT_EQ(error, 0);

    // A word and a far pointer.
    error = 0xFFFF;
    g.call({"FRMINITFORM", pushes({{kCrossForm}, farPtr(error.far())}), Result::AX,
            [&] { return FRMINITFORM(kCrossForm, error.far()); }});
    EXPECT_EQ(error, 0);
    const WORD window = static_cast<WORD>(g.outcomes.back().result);
    ASSERT_NE(window, 0);
    g.call(frmGetWindowHandle(kCrossForm, window));

    // Three words, two of them booleans. An 8-bit argument is the low byte of its word: the
    // 8086 caller's high bytes are left as a compiler may leave them.
    g.call({"FRMDRAWFORM", {window, 0x5A01, 0xA501}, Result::None, [&] {
              FRMDRAWFORM(window, TRUE, TRUE);
            }});

    // Far pointers in DX:AX.
    g.call({"FRMGETFORMPTR", {window}, Result::DXAX, [&] { return FRMGETFORMPTR(window); }});
    g.call({"WINGETWINDOWSPOINTER", {kDisplayWindow}, Result::DXAX, [&] {
              return WINGETWINDOWSPOINTER(kDisplayWindow);
            }});
    g.call({"FRMGETCONTROLPTR", {window, 2}, Result::DXAX, [&] {
              return FRMGETCONTROLPTR(window, 2);
            }});
    const DWORD found = g.outcomes.back().result;
    const FarPtr<ctlStruct> control(static_cast<WORD>(found >> 16), static_cast<WORD>(found));
    ASSERT_FALSE(control.isNull());

    // A far pointer and a boolean FALSE whose word is not 0.
    g.call({"CTLENABLECONTROL", pushes({farPtr(control), {0x7F00}}), Result::None,
            [&] { CTLENABLECONTROL(control, FALSE); }});
    // A negative value.
    g.call({"FRMSETCONTROLVALUE", {window, 1, 0xFFFE}, Result::None, [&] {
              FRMSETCONTROLVALUE(window, 1, -2);
            }});

    // A far pointer to a record and a word: the display shows where it went.
    machine::Local<RECTANGLETYPE> rect(RECTANGLETYPE{{300, 200}, {120, 40}});
    const FarPtr<const RECTANGLETYPE> rectPtr = rect.far();
    g.call({"WININVERTRECTANGLE", pushes({farPtr(rectPtr), {0}}), Result::None,
            [&] { WININVERTRECTANGLE(rectPtr, 0); }});

    // A 32-bit value in and out (the font word in the high half): the previous one comes back.
    g.call(
        {"FNTSETFONT", dword(0x00010000), Result::DXAX, [] { return FNTSETFONT(0x00010000); }, 0});
    g.call({"FNTSETFONT", dword(0x00020003), Result::DXAX, [] { return FNTSETFONT(0x00020003); },
            0x00010000});
    g.call({"FNTSETFONT", dword(0), Result::DXAX, [] { return FNTSETFONT(0); }, 0x00020003});

    // The nine arguments of the notice, with and without a second button and a title.
    machine::LocalArray<char, 64> text;
    const std::string texts = "Lock the panel?|Yes|No|Question";
    memory.writeText(text.far(), texts);
    text[texts.size()] = '\0';
    const FarPtr<const char> message = text.far();
    const FarPtr<const char> yes = message + 16;
    const FarPtr<const char> no = message + 20;
    const FarPtr<const char> title = message + 23;
    const FarAddr null;
    error = 0xFFFF;
    g.call(
        {"WINDISPLAYNOTICE",
         pushes({farPtr(null),
                 farPtr(message),
                 {15},
                 farPtr(yes),
                 {3},
                 farPtr(no),
                 {2},
                 farPtr(title),
                 farPtr(error.far())}),
         Result::AX,
         [&] { return WINDISPLAYNOTICE(nullptr, message, 15, yes, 3, no, 2, title, error.far()); },
         1});
    EXPECT_EQ(error, 0);
    g.call({"WINDISPLAYNOTICE",
            pushes({farPtr(null),
                    farPtr(message),
                    {15},
                    farPtr(yes),
                    {3},
                    farPtr(null),
                    {0},
                    farPtr(null),
                    farPtr(error.far())}),
            Result::AX,
            [&] {
              return WINDISPLAYNOTICE(nullptr, message, 15, yes, 3, nullptr, 0, nullptr,
                                      error.far());
            },
            1});

    // A BOOLEAN in AL: the default handling of an event that concerns nothing, then of the pen
    // going down and up on a button of the active form.
    g.call({"FRMSETACTIVEFORM", {window}, Result::None, [&] { FRMSETACTIVEFORM(window); }});
    machine::Local<EVENTTYPE> event(EVENTTYPE{});
    const auto handle = [&](std::optional<DWORD> handled) {
      error = 0xFFFF;
      g.call({"FRMHANDLEEVENT", pushes({farPtr(event.far()), farPtr(error.far())}), Result::AL,
              [&] { return FRMHANDLEEVENT(event.far(), error.far()); }, handled});
      EXPECT_EQ(error, 0);
    };
    handle(FALSE);
    event->eType = penDownEvent;
    event->penDown = 1;
    event->screenX = event->overlayX = 50;
    event->screenY = event->overlayY = 55;
    handle(TRUE);
    event->eType = penUpEvent;
    event->penDown = 0;
    handle(TRUE);
    g.call(winGetActiveWindow());
  });
  EXPECT_FALSE(r.exited);
  ASSERT_EQ(r.traces.size(), 1U);
  EXPECT_EQ(r.traces[0].size(), r.calls.size()) << "every call reached the environment";
}

// The environment's side of the protocol, seen by a minimal responder at its entry point: the
// service number in AX, CX 3 for the services that scan, the caller's DS, no other register
// changed by a numbered entry, and the arguments where the caller pushed them.
TEST(CrossCheck, AtItsEntryPointTheEnvironmentFindsTheCallersRegistersAndArguments) {
  struct Seen {
    std::vector<gate_test::Responder::Call> calls;
    std::vector<Outcome> outcomes;
    std::string fault;
  };
  const Body body = [](Gate& g) {
    g.call(kbdUiDisable(0));
    g.call(padInitialize(0));
    g.call(winGetActiveWindow());
    g.call(frmGetWindowHandle(0x1234));
    g.call({"FNTSETFONT", dword(0x00050006), Result::DXAX, [] { return FNTSETFONT(0x00050006); }});
    const FarPtr<ctlStruct> control(0x2345, 0x0067);
    g.call({"CTLENABLECONTROL", pushes({farPtr(control), {TRUE}}), Result::None,
            [&] { CTLENABLECONTROL(control, TRUE); }});
    const FarPtr<const char> a(0x3001, 0x0010), b(0x3002, 0x0020), c(0x3003, 0x0030);
    const FarPtr<WORD> error(0x3004, 0x0040);
    g.call({"WINDISPLAYNOTICE",
            pushes({farPtr(FarAddr()),
                    farPtr(a),
                    {5},
                    farPtr(b),
                    {6},
                    farPtr(c),
                    {7},
                    farPtr(a),
                    farPtr(error)}),
            Result::AX, [&] { return WINDISPLAYNOTICE(nullptr, a, 5, b, 6, c, 7, a, error); }});
    g.call(padTerminate());
    g.call(kbdUiEnable());
  };
  const auto seen = [&body](Through through) {
    Machine m;
    m.boot();
    gate_test::Responder responder(m, 0x60, 0x2000);
    m.loadProgram({"C:\\CROSS.EXE"});
    const std::uint16_t segment = m.dos().allocate(kImageParagraphs);
    std::unique_ptr<Gate> gate;
    if (through == Through::Services) {
      gate = std::make_unique<ServicesGate>(m);
    } else {
      gate = std::make_unique<AssemblyGate>(m, segment);
    }
    Seen s;
    try {
      m.runAsProgram([&] { body(*gate); });
    } catch (const machine::MachineFault& f) {
      s.fault = f.what();
    }
    s.calls = responder.calls();
    s.outcomes = gate->outcomes;
    return s;
  };
  const Seen viaServices = seen(Through::Services);
  const Seen viaAssembly = seen(Through::Assembly);
  for (const Seen* s : {&viaServices, &viaAssembly}) {
    const char* gate = s == &viaServices ? "C++" : "assembly";
    SCOPED_TRACE(std::string(gate) + " gate");
    EXPECT_EQ(s->fault, "");
    ASSERT_EQ(s->calls.size(), s->outcomes.size()) << "every call reaches the responder";
    for (std::size_t i = 0; i < s->calls.size(); ++i) {
      const machine::Registers& r = s->calls[i].regs;
      const Outcome& o = s->outcomes[i];
      SCOPED_TRACE(o.entry);
      const gate::ServiceSignature* signature = gate::findService(o.entry);
      ASSERT_NE(signature, nullptr);
      EXPECT_EQ(r.ax, signature->number) << "the service number in AX";
      EXPECT_EQ(hex(r.ds), hex(o.dsBefore)) << "the caller's DS";
      EXPECT_EQ(r.sp, o.spBefore - 2 * o.words - 4) << "the arguments, then the return address";
      if (signature->entry == gate::EntryKind::NUMBERED) {
        EXPECT_EQ(hex(r.bx), hex(kCallerRegisters.bx));
        EXPECT_EQ(hex(r.cx), hex(kCallerRegisters.cx));
        EXPECT_EQ(hex(r.dx), hex(kCallerRegisters.dx));
        EXPECT_EQ(hex(r.es), hex(kCallerRegisters.es));
      } else if (signature->number != 1) {
        EXPECT_EQ(r.cx, 3) << "the calling level of the services that scan";
      }
      EXPECT_EQ(hex(r.si), hex(kCallerRegisters.si));
      EXPECT_EQ(hex(r.di), hex(kCallerRegisters.di));
      EXPECT_EQ(hex(r.bp), hex(kCallerRegisters.bp));
    }
  }
  ASSERT_EQ(viaAssembly.calls.size(), viaServices.calls.size());
  for (std::size_t i = 0; i < viaServices.calls.size(); ++i) {
    SCOPED_TRACE(viaServices.outcomes[i].entry);
    EXPECT_EQ(viaAssembly.calls[i].args, viaServices.calls[i].args) << "the argument bytes";
  }
}

}  // namespace

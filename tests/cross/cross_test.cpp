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
#include "scribant/environment.h"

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

// One call as the program makes it: through the assembly gate's entry with the 8086 caller's
// pushes, or through gate/services.h.
struct Call {
  Call(std::string entry_, Words words_, std::function<void()> services_, bool farResult_ = false,
       std::optional<WORD> ax_ = {})
      : entry(std::move(entry_)),
        words(std::move(words_)),
        services(std::move(services_)),
        farResult(farResult_),
        ax(ax_) {}
  std::string entry;
  Words words;
  std::function<void()> services;
  bool farResult;          // the result comes back in DX:AX
  std::optional<WORD> ax;  // what AX must hold afterwards, where the protocol fixes it
};

struct Outcome {
  std::string entry;
  bool farResult = false;
  std::optional<WORD> expectedAx;
  WORD ax = 0, dx = 0;
  WORD spBefore = 0, spAfter = 0, dsBefore = 0, dsAfter = 0;
};

// One of the two gates, on its own machine.
class Gate {
 public:
  virtual ~Gate() = default;
  void call(const Call& c) {
    Outcome o = make(c);
    o.entry = c.entry;
    o.farResult = c.farResult;
    o.expectedAx = c.ax;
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
    c.services();
    o.ax = m_.regs().ax;
    o.dx = m_.regs().dx;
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
    const cross::DriverRecord r = gate_.call(c.entry, c.words);
    Outcome o;
    o.ax = r.axAfter;
    o.dx = r.dxAfter;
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
  char text[8];
  std::snprintf(text, sizeof text, "%04X", v);
  return text;
}

void expectCallsKeepTheirStack(const std::vector<Outcome>& calls, const char* gate) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Outcome& o = calls[i];
    SCOPED_TRACE(std::string(gate) + " gate, call " + std::to_string(i + 1) + ": " + o.entry);
    EXPECT_EQ(hex(o.spAfter), hex(o.spBefore)) << "SP";
    EXPECT_EQ(hex(o.dsAfter), hex(o.dsBefore)) << "DS";
    if (o.expectedAx) {
      EXPECT_EQ(o.ax, *o.expectedAx) << "AX";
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
    EXPECT_EQ(hex(a.calls[i].ax), hex(s.calls[i].ax)) << "AX";
    if (s.calls[i].farResult) {
      EXPECT_EQ(hex(a.calls[i].dx), hex(s.calls[i].dx)) << "DX";
    }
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

Call padInitialize(std::optional<WORD> ax = 0) {
  return {"PADINITIALIZE", {}, [] { PADINITIALIZE(); }, false, ax};
}
Call padTerminate() {
  return {"PADTERMINATE", {}, [] { PADTERMINATE(); }};
}
Call kbdUiDisable(std::optional<WORD> ax) {
  return {"KBDUIDISABLE", {}, [] { KBDUIDISABLE(); }, false, ax};
}
Call kbdUiEnable(std::optional<WORD> ax = {}) {
  return {"KBDUIENABLE", {}, [] { KBDUIENABLE(); }, false, ax};
}
Call winGetActiveWindow(std::optional<WORD> ax = {}) {
  return {"WINGETACTIVEWINDOW", {}, [] { WINGETACTIVEWINDOW(); }, false, ax};
}
Call winGetDisplayWindow() {
  return {"WINGETDISPLAYWINDOW", {}, [] { WINGETDISPLAYWINDOW(); }, false, kDisplayWindow};
}
Call frmGetWindowHandle(FORMID id, std::optional<WORD> ax = {}) {
  return {"FRMGETWINDOWHANDLE", {id}, [id] { FRMGETWINDOWHANDLE(id); }, false, ax};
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
  o.residentParagraphs = 0x1000;  // room for two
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
    g.call(padInitialize(0));

    // A far pointer to a NUL-terminated path and one to the error word; a word result.
    machine::LocalArray<char, 256> path;
    const std::string file = CROSS_FORMS_RSC;
    machine::Machine::current().memory().writeText(path.far(), file);
    path[file.size()] = '\0';
    machine::Local<WORD> error(0xFFFF);
    const FarPtr<const char> pathPtr = path.far();
    g.call({"RSCOPENRESOURCEFILE", pushes({farPtr(pathPtr), farPtr(error.far())}),
            [&] { RSCOPENRESOURCEFILE(pathPtr, error.far()); }, false, 1});
    EXPECT_EQ(error, 0);

    // A word and a far pointer.
    error = 0xFFFF;
    g.call({"FRMINITFORM", pushes({{kCrossForm}, farPtr(error.far())}),
            [&] { FRMINITFORM(kCrossForm, error.far()); }});
    EXPECT_EQ(error, 0);
    g.call(frmGetWindowHandle(kCrossForm));
    const WORD window = machine::Machine::current().regs().ax;
    ASSERT_NE(window, 0);

    // Three words, two of them booleans; an 8-bit argument is the low byte of its word, so
    // the 8086 caller's high bytes are left as a compiler might leave them.
    g.call({"FRMDRAWFORM", {window, 0x5A01, 0xA501}, [&] { FRMDRAWFORM(window, TRUE, TRUE); }});

    // A result in DX:AX.
    g.call({"FRMGETFORMPTR", {window}, [&] { FRMGETFORMPTR(window); }, true});
    g.call({"WINGETWINDOWSPOINTER",
            {kDisplayWindow},
            [&] { WINGETWINDOWSPOINTER(kDisplayWindow); },
            true});
    g.call({"FRMGETCONTROLPTR", {window, 2}, [&] { FRMGETCONTROLPTR(window, 2); }, true});
    const FarPtr<ctlStruct> control(machine::Machine::current().regs().dx,
                                    machine::Machine::current().regs().ax);
    ASSERT_FALSE(control.isNull());

    // A far pointer and a boolean FALSE whose word is not 0.
    g.call({"CTLENABLECONTROL", pushes({farPtr(control), {0x7F00}}),
            [&] { CTLENABLECONTROL(control, FALSE); }});
    // A negative value.
    g.call({"FRMSETCONTROLVALUE", {window, 1, 0xFFFE}, [&] { FRMSETCONTROLVALUE(window, 1, -2); }});

    // A far pointer to a record and a word: the display shows where it went.
    machine::Local<RECTANGLETYPE> rect(RECTANGLETYPE{{300, 200}, {120, 40}});
    const FarPtr<const RECTANGLETYPE> rectPtr = rect.far();
    g.call({"WININVERTRECTANGLE", pushes({farPtr(rectPtr), {0}}),
            [&] { WININVERTRECTANGLE(rectPtr, 0); }});

    // A 32-bit value in and out: the font word in the high half.
    g.call({"FNTSETFONT", dword(0x00010000), [] { FNTSETFONT(0x00010000); }, true});
    g.call({"FNTSETFONT", dword(0x00020003), [] { FNTSETFONT(0x00020003); }, true});
    const machine::Registers& regs = machine::Machine::current().regs();
    EXPECT_EQ((DWORD{regs.dx} << 16) | regs.ax, 0x00010000U) << "the previous font";
    g.call({"FNTSETFONT", dword(0), [] { FNTSETFONT(0); }, true});

    // The nine arguments of the notice, with and without a second button and a title.
    machine::LocalArray<char, 64> text;
    const std::string texts = "Lock the panel?|Yes|No|Question";
    machine::Machine::current().memory().writeText(text.far(), texts);
    text[texts.size()] = '\0';
    const FarPtr<const char> message = text.far();
    const FarPtr<const char> yes = message + 16;
    const FarPtr<const char> no = message + 20;
    const FarPtr<const char> title = message + 23;
    error = 0xFFFF;
    g.call({"WINDISPLAYNOTICE",
            pushes({farPtr(FarAddr()),
                    farPtr(message),
                    {15},
                    farPtr(yes),
                    {3},
                    farPtr(no),
                    {2},
                    farPtr(title),
                    farPtr(error.far())}),
            [&] { WINDISPLAYNOTICE(nullptr, message, 15, yes, 3, no, 2, title, error.far()); },
            false, 1});
    EXPECT_EQ(error, 0);
    g.call(
        {"WINDISPLAYNOTICE",
         pushes({farPtr(FarAddr()),
                 farPtr(message),
                 {15},
                 farPtr(yes),
                 {3},
                 farPtr(FarAddr()),
                 {0},
                 farPtr(FarAddr()),
                 farPtr(error.far())}),
         [&] { WINDISPLAYNOTICE(nullptr, message, 15, yes, 3, nullptr, 0, nullptr, error.far()); },
         false, 1});
    g.call(winGetActiveWindow());
  });
  EXPECT_FALSE(r.exited);
  ASSERT_EQ(r.traces.size(), 1U);
  EXPECT_EQ(r.traces[0].size(), r.calls.size());
}

}  // namespace

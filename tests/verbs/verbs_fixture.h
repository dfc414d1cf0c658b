// The Verbs library against the environment stand-in: a machine with the environment resident,
// the test program loaded and initialised, and the test forms' resource files open. Tests run
// verbs as the program and read what came out of them from the environment: its trace, its
// event queue, its records and its display.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gate/services.h"
#include "machine/fault.h"
#include "machine/memory_map.h"
#include "machine/program.h"
#include "scribant/environment.h"
#include "scribant/forms/view.h"
#include "tests/support/event_compare.h"
#include "tests/support/host_drive.h"
#include "tests/verbs_test_forms.h"
#include "verbs/verbs.h"

namespace verbs_test {

// An event as a verb posts it: the type and the data words, every other field 0.
inline EVENTTYPE event(SWORD type, std::initializer_list<WORD> data = {}) {
  WORD d[6] = {0, 0, 0, 0, 0, 0};
  std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 6), d);
  EVENTTYPE e{};
  e.eType = type;
  e.data1 = d[0];
  e.data2 = d[1];
  e.data3 = d[2];
  e.data4 = d[3];
  e.data5 = d[4];
  e.data6 = d[5];
  return e;
}

// How the trace shows a far pointer.
inline std::string shown(machine::FarAddr p) {
  return p.isNull() ? "null" : machine::formatAddress(p.segment(), p.offset());
}

// Whether a pointer as the trace shows it lies in the program's stack segment.
inline bool onProgramStack(const std::string& pointer) {
  return pointer.rfind(machine::formatAddress(machine::memory_map::kStackSegment, 0).substr(0, 5),
                       0) == 0;
}

inline std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFFU);
  return text;
}

class VerbsTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  // Starts afresh, as a case of a table does: the old environment leaves before the new boot
  // (its service entry would otherwise go with it), then a clean machine, environment and
  // program, with the test forms open and an empty trace.
  void restart() {
    env.reset();
    start();
  }

  void start() {
    m.boot();
    m.misuse().setStrict(true);  // the project's own code makes no misuse
    env = std::make_unique<scribant::Environment>(m, options());
    m.loadProgram({"C:\\TEST.EXE"});
    program([] { ASSERT_EQ(PADINITIALIZE(), 0); });
    for (const std::string& path : resourceFiles()) {
      openResourceFile(path);
    }
  }

  // Opens another resource file, the host's file at hostPath, as the program does (through the
  // gate, not a verb) on drive H: (host_drive.h); then clears the trace.
  void openResourceFile(const std::string& hostPath) {
    const std::string path = test_support::onHostDrive(m, hostPath);
    program([&] {
      machine::LocalArray<char, 1024> name;
      ASSERT_LT(path.size(), name.size());
      machine::Machine::current().memory().writeText(name.far(), path);
      name[path.size()] = '\0';
      machine::Local<WORD> error(0xFFFF);
      RSCOPENRESOURCEFILE(name.far(), error.far());
      ASSERT_EQ(error, 0) << "opening " << path;
    });
    env->trace().clear();
  }

  virtual scribant::Options options() { return {}; }
  // The resource files the program opens at the start.
  virtual std::vector<std::string> resourceFiles() const { return {VERBS_TEST_FORMS_RSC}; }

  // Runs body as the program; fails the test when the process ends.
  void program(const std::function<void()>& body) {
    const machine::RunResult r = m.runAsProgram(body);
    ASSERT_FALSE(r.exited) << "the program ended with status " << r.status;
  }

  // Setting up: these load, draw and activate forms through the gate (not through a verb), and
  // leave the trace empty, so that it holds only what the test does next.

  // Loads a form and returns its window.
  WORD load(FORMID id) {
    WORD window = 0;
    program([&] {
      machine::Local<WORD> error(0xFFFF);
      window = FRMINITFORM(id, error.far());
      EXPECT_EQ(error, 0) << "loading form " << hex4(id);
    });
    env->trace().clear();
    return window;
  }

  // Loads and draws a form (so that it is enabled) without making it active.
  WORD draw(FORMID id) {
    const WORD window = load(id);
    program([&] { FRMDRAWFORM(window, TRUE, TRUE); });
    env->trace().clear();
    return window;
  }

  // Loads, draws and activates a form.
  WORD show(FORMID id) {
    const WORD window = draw(id);
    program([&] { FRMSETACTIVEFORM(window); });
    env->trace().clear();
    return window;
  }

  // The events waiting in the environment's queue, oldest first.
  std::vector<EVENTTYPE> pending() const { return env->queue().pending(); }

  // The services called since the trace was last cleared, in order.
  std::vector<std::string> calls() const { return env->trace().names(); }

  // The one call of a service since the trace was last cleared (an empty entry, and a failure,
  // unless there was exactly one).
  scribant::TraceEntry only(const std::string& service) const {
    const auto found = env->trace().of(service);
    if (found.size() != 1) {
      ADD_FAILURE() << service << " was called " << found.size() << " times, not once";
      return {};
    }
    return *found.front();
  }

  // The environment's record of a loaded form and of a control on it (index from 1).
  FarPtr<FORMTYPE> formRecord(FORMID id) const {
    const scribant::LoadedForm* f = env->form(id);
    return f == nullptr ? FarPtr<FORMTYPE>() : f->record;
  }
  FarPtr<ctlStruct> controlRecord(FORMID id, WORD index) const {
    const scribant::LoadedForm* f = env->form(id);
    return f == nullptr ? FarPtr<ctlStruct>() : scribant::controlRecord(*f, index);
  }

  machine::Machine m;
  std::unique_ptr<scribant::Environment> env;
};

}  // namespace verbs_test

// A machine with the environment resident and a program loaded; the tests call the services
// through the gate, as a program does, and look at the environment's trace and the display.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "device/script.h"
#include "device/script_player.h"
#include "gate/services.h"
#include "machine/crt.h"
#include "machine/program.h"
#include "scribant/environment.h"

namespace scribant_test {

class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.boot();
    env = std::make_unique<scribant::Environment>(m, options());
    m.loadProgram({"C:\\TEST.EXE"});
    program([] { ASSERT_EQ(PADINITIALIZE(), 0); });
  }

  virtual scribant::Options options() { return {}; }

  // Runs body as the program; fails the test when the process ends.
  void program(const std::function<void()>& body) {
    const machine::RunResult r = m.runAsProgram(body);
    ASSERT_FALSE(r.exited) << "the program ended with status " << r.status;
  }

  // Input from a script of the device's language.
  void play(const std::string& script) {
    player = std::make_unique<device::ScriptPlayer>(device::scriptFromText(script, "test"),
                                                    [this] { return env->displayImage(); });
    env->attach(player.get());
  }

  // Opens a resource file: its ID, and its error word in *error.
  WORD open(const std::string& path, WORD* error = nullptr) {
    WORD id = 0;
    WORD code = 0xFFFF;
    program([&] {
      machine::LocalArray<char, 4096> name;
      m.memory().writeText(name.far(), path);
      name[path.size()] = '\0';
      machine::Local<WORD> e(0xFFFF);
      id = RSCOPENRESOURCEFILE(name.far(), e.far());
      code = e;
    });
    if (error != nullptr) {
      *error = code;
    } else {
      EXPECT_EQ(code, 0) << "opening " << path;
    }
    return id;
  }

  // Loads a form and returns its window (failing the test on an error).
  WORD load(FORMID id) {
    WORD window = 0;
    program([&] {
      machine::Local<WORD> e(0xFFFF);
      window = FRMINITFORM(id, e.far());
      EXPECT_EQ(e, 0) << "loading form " << id;
    });
    return window;
  }

  // Loads, draws and activates a form, as the Verbs library's OpenForm does.
  WORD show(FORMID id) {
    const WORD window = load(id);
    program([&] {
      FRMERASEFORM(window);
      FRMDRAWFORM(window, TRUE, TRUE);
      FRMSETACTIVEFORM(window);
    });
    return window;
  }

  machine::Machine m;
  std::unique_ptr<scribant::Environment> env;
  std::unique_ptr<device::ScriptPlayer> player;
};

}  // namespace scribant_test

// The lock application on a machine with the environment resident: its files in a directory
// that stands for drive C:, its input from a script, and what it leaves behind (trace, display,
// console, exit status).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/latchet.h"
#include "device/script.h"
#include "device/script_player.h"
#include "gate/services.h"
#include "machine/machine.h"
#include "machine/program.h"
#include "resources/latchet_ids.h"
#include "scribant/environment.h"
#include "verbs/verbs.h"

namespace app_test {

namespace fs = std::filesystem;

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "latchet-app-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    drive = pattern;
    fs::create_directories(drive / "APPS");
  }
  void TearDown() override {
    env.reset();
    std::error_code ec;
    fs::remove_all(drive, ec);
  }

  // Places the lock form's resources at a path of drive C: ("APPS/LOCK.EXE").
  void placeResources(const std::string& relative) {
    fs::copy_file(LATCHET_RSC, drive / relative, fs::copy_options::overwrite_existing);
  }

  // Boots with the environment resident (unless options say otherwise) and loads the program.
  // An environment of an earlier boot leaves first (its service entry would go with it).
  void boot(const std::vector<std::string>& args = {"C:\\APPS\\LOCK.EXE"},
            scribant::Options options = {}) {
    env.reset();
    m.boot();
    m.misuse().setStrict(true);  // the project's own code makes no misuse
    m.dos().drives().map('C', drive.string());
    env = std::make_unique<scribant::Environment>(m, options);
    m.loadProgram(args);
  }

  void play(const std::string& script) {
    player = std::make_unique<device::ScriptPlayer>(device::scriptFromText(script, "test"),
                                                    [this] { return env->displayImage(); });
    env->attach(player.get());
  }

  // Runs main with the script as input.
  machine::RunResult runMain(const std::string& script = "") {
    play(script);
    return m.runProgram(&latchet::main);
  }

  // Runs body as the program; fails the test when the process ends.
  void program(const std::function<void()>& body) {
    const machine::RunResult r = m.runAsProgram(body);
    ASSERT_FALSE(r.exited);
  }

  // The lock form opened through the Verbs library, as the loop does, without running main.
  void openLockForm() {
    placeResources("APPS/LOCK.EXE");
    boot();
    program([] {
      ASSERT_EQ(PADINITIALIZE(), 0);
      const std::string name = "C:\\APPS\\LOCK.EXE";
      machine::LocalArray<char, 32> path;
      machine::Machine::current().memory().writeText(path.far(), name);
      path[name.size()] = '\0';
      machine::Local<WORD> error(0xFFFF);
      RSCOPENRESOURCEFILE(path.far(), error.far());
      ASSERT_EQ(error, 0);
      OpenForm(Latchet_FRM);
      ASSERT_EQ(GetErrorCode(), 0);
    });
    env->trace().clear();
  }

  // The services called, in order, from the first call of `from` on.
  std::vector<std::string> callsFrom(const std::string& from) const {
    const auto names = env->trace().names();
    const auto it = std::find(names.begin(), names.end(), from);
    return std::vector<std::string>(it, names.end());
  }

  // The messages of the notices shown, in order.
  std::vector<std::string> notices() const {
    std::vector<std::string> out;
    for (const scribant::TraceEntry* e : env->trace().of("WINDISPLAYNOTICE")) {
      for (const std::string& note : e->notes) {
        if (note.size() >= 2 && note.front() == '"') {
          out.push_back(note.substr(1, note.size() - 2));
          break;
        }
      }
    }
    return out;
  }

  fs::path drive;
  machine::Machine m;
  std::unique_ptr<scribant::Environment> env;
  std::unique_ptr<device::ScriptPlayer> player;
};

// Pen positions on the lock form.
inline constexpr const char* kTapLock = "tap 320 200\n";
inline constexpr const char* kTapExit = "tap 320 340\n";

}  // namespace app_test

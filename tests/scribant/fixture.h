// A machine with the environment resident and a program loaded; the tests call the services
// through the gate, as a program does, and look at the environment's trace and the display.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/script.h"
#include "device/script_player.h"
#include "gate/services.h"
#include "machine/crt.h"
#include "machine/program.h"
#include "scribant/environment.h"
#include "tests/support/host_drive.h"

namespace scribant_test {

// An event of a type with data1 (the object or form it concerns), every other field 0.
inline EVENTTYPE event(SWORD type, WORD data1 = 0) {
  EVENTTYPE e{};
  e.eType = type;
  e.data1 = data1;
  return e;
}

// A pen event at a point of the display, as the environment makes it from the device's input.
inline EVENTTYPE penEvent(SWORD type, int x, int y) {
  EVENTTYPE e{};
  e.eType = type;
  e.penDown = type == penUpEvent ? 0 : 1;
  e.screenX = e.overlayX = static_cast<SWORD>(x);
  e.screenY = e.overlayY = static_cast<SWORD>(y);
  return e;
}

inline EVENTTYPE keyEvent(WORD ch) {
  EVENTTYPE e{};
  e.eType = keyDownEvent;
  e.ch = ch;
  return e;
}

// An input device that a test drives from a function: it is called with the number of the
// input asked for (from 0) and answers the input, or nothing when input has ended. The test may
// look at the display at that moment, as a person at the panel would.
class LiveDevice final : public device::Device {
 public:
  using Source = std::function<std::optional<device::Input>(int call)>;
  explicit LiveDevice(Source source) : source_(std::move(source)) {}
  std::optional<device::Input> next() override {
    if (ended_) {
      return std::nullopt;
    }
    auto input = source_(calls_++);
    if (!input) {
      ended_ = true;
      return std::nullopt;
    }
    input->time = clock_++;
    return input;
  }
  std::uint32_t now() const override { return clock_; }
  int calls() const { return calls_; }

 private:
  Source source_;
  int calls_ = 0;
  std::uint32_t clock_ = 0;
  bool ended_ = false;
};

class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.boot();
    m.misuse().setStrict(true);  // the project's own code makes no misuse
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

  // Opens a resource file: its ID, and its error word in *error. A host path (one that starts
  // with "/") is given on drive H: (host_drive.h), a DOS path as it is.
  WORD open(const std::string& path, WORD* error = nullptr) {
    return openAsGiven(path.rfind('/', 0) == 0 ? test_support::onHostDrive(m, path) : path, error);
  }
  // Opens a resource file by the path given, whatever it is.
  WORD openAsGiven(const std::string& path, WORD* error = nullptr) {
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

  // Input from a function (see LiveDevice).
  LiveDevice& live(LiveDevice::Source source) {
    liveDevice = std::make_unique<LiveDevice>(std::move(source));
    env->attach(liveDevice.get());
    return *liveDevice;
  }

  // The default handling of an event: whether FRMHANDLEEVENT handled it (its error word must
  // be 0).
  bool handle(const EVENTTYPE& e) {
    BOOLEAN handled = FALSE;
    program([&] {
      machine::Local<EVENTTYPE> event(e);
      machine::Local<WORD> error(0xFFFF);
      handled = FRMHANDLEEVENT(event.far(), error.far());
      EXPECT_EQ(error, 0);
    });
    return handled != FALSE;
  }

  // The next event EVTGETEVENT hands out (its error word must be 0).
  EVENTTYPE nextEvent() {
    EVENTTYPE out{};
    program([&] {
      machine::Local<EVENTTYPE> event;
      machine::Local<WORD> error(0xFFFF);
      EVTGETEVENT(event.far(), error.far());
      EXPECT_EQ(error, 0);
      out = event;
    });
    return out;
  }

  // Posts an event; its error word.
  WORD post(const EVENTTYPE& e) {
    WORD code = 0xFFFF;
    program([&] {
      machine::Local<EVENTTYPE> event(e);
      machine::Local<WORD> error(0xFFFF);
      EVTADDEVENTTOQUEUE(event.far(), error.far());
      code = error;
    });
    return code;
  }

  // The events waiting in the queue, oldest first.
  std::vector<EVENTTYPE> queued() const { return env->queue().pending(); }

  // The display memory's bytes.
  std::vector<std::uint8_t> screen() const { return env->displayImage().bits; }

  FarPtr<ctlStruct> controlPtr(WORD window, WORD index) {
    FarPtr<ctlStruct> c;
    program([&] { c = FRMGETCONTROLPTR(window, index); });
    return c;
  }

  machine::Machine m;
  std::unique_ptr<scribant::Environment> env;
  std::unique_ptr<device::ScriptPlayer> player;
  std::unique_ptr<LiveDevice> liveDevice;
};

}  // namespace scribant_test

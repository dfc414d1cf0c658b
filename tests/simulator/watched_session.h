// A watched session of a pen application, run in process: the application's resource source
// copied into a directory of the test's, a script played as the device's input, and a hook
// before chosen inputs that edits the source, so that a reload happens at a known point of the
// session and never by the timing of the machine. And the run the reload must match: the
// session's inputs given afresh, at their times, to the program with the edited resources.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/input_list.h"
#include "device/script.h"
#include "device/script_player.h"
#include "machine/machine.h"
#include "scribant/environment.h"
#include "scribant/forms/symbols.h"
#include "scribant/profile.h"
#include "simulator/file_keeper.h"
#include "simulator/run.h"
#include "simulator/watch.h"
#include "tests/support/temp_dir.h"
#include "tools/rc/source_build.h"

namespace watch_test {

namespace fs = std::filesystem;

// A device that hands on another's inputs, and before the index-th (from 0) does what the test
// asked for that point.
class Hooked final : public device::Device {
 public:
  explicit Hooked(device::Device& inner) : inner_(inner) {}
  std::map<std::size_t, std::function<void()>> before;

  void displayChanged(device::DisplayChanges& changes) override { inner_.displayChanged(changes); }
  std::optional<device::Input> next() override {
    if (const auto it = before.find(given_); it != before.end()) {
      it->second();
    }
    std::optional<device::Input> input = inner_.next();
    if (input) {
      ++given_;
    }
    return input;
  }
  std::uint32_t now() const override { return inner_.now(); }
  bool ended() const override { return inner_.ended(); }

 private:
  device::Device& inner_;
  std::size_t given_ = 0;
};

// The setup of a run of the program whose own file is ownFile, with the drives given.
inline simulator::RunSetup setupFor(machine::Machine::ProgramEntry entry,
                                    const std::string& ownFile,
                                    std::vector<std::pair<char, std::string>> drives) {
  simulator::RunSetup setup;
  setup.entry = entry;
  setup.appName = "test";
  setup.drives = std::move(drives);
  setup.path = simulator::placeProgram(ownFile, setup.drives);
  setup.misuse = [](const std::string& line) { ADD_FAILURE() << line; };
  return setup;
}

// Rewrites the file with new contents, which stat sees as a change: a later time of the last
// change, set outright, whatever the file system's clock.
inline void rewrite(const std::string& path, const std::string& text) {
  const auto before = fs::last_write_time(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  fs::last_write_time(path, before + std::chrono::seconds(2));
}

// A whole watched session: the source (already in place), the program, the script.
class WatchedSession {
 public:
  WatchedSession(machine::Machine::ProgramEntry entry, const std::string& source,
                 const std::string& program, const std::string& script,
                 std::vector<std::pair<char, std::string>> drives = {})
      : resources_(source, program, "test"),
        setup_(setupFor(entry, *resources_.sessionFile(), std::move(drives))),
        reloader_(resources_, [this](const std::string& line) { said.push_back(line); }) {
    setup_.beforeWrite = [this](const machine::DriveEntry& file) { files_.beforeWrite(file); };
    setup_.profile = &profile;
    setup_.trace = [this](const std::string& line) { trace.push_back(line); };
    setup_.traceAgain = [this](const std::string& line) { trace = {line}; };
    run_ = std::make_unique<simulator::Run>(m_, setup_);
    player_ = std::make_unique<device::ScriptPlayer>(
        device::scriptFromText(script, "session.script"),
        [this] { return run_->environment()->displayImage(); });
    player_->locateWith([this](const device::Place& place) {
      return scribant::symbolLocator(*run_->environment())(place);
    });
    hooked_ = std::make_unique<Hooked>(*player_);
    reloader_.setLive(hooked_.get());
  }

  // What to do before the index-th input of the script.
  void before(std::size_t index, std::function<void()> action) {
    hooked_->before[index] = std::move(action);
  }
  // The script stands for a person's device (the window, the terminal).
  void asAPersonsDevice() { reloader_.setLive(hooked_.get(), true); }
  simulator::RunEnd play() { return simulator::playWatched(*run_, reloader_, files_); }
  device::DisplayImage display() const { return scribant::displayImageOf(m_); }
  simulator::Reloader& reloader() { return reloader_; }
  const simulator::WatchedResources& resources() const { return resources_; }
  const simulator::RunSetup& setup() const { return setup_; }

  std::vector<std::string> said;   // the problems told
  scribant::Profile profile;       // the session's, as --profile counts it
  std::vector<std::string> trace;  // its lines since the trace last began (again)

 private:
  simulator::WatchedResources resources_;
  simulator::RunSetup setup_;
  simulator::FileKeeper files_;
  machine::Machine m_{machine::Console::Mode::Capture};
  std::unique_ptr<simulator::Run> run_;
  std::unique_ptr<device::ScriptPlayer> player_;
  std::unique_ptr<Hooked> hooked_;
  simulator::Reloader reloader_;
};

// What a fresh run of the program leaves: its display at the end, its profile and its trace.
struct Fresh {
  device::DisplayImage display;
  scribant::Profile profile;
  std::vector<std::string> trace;
};

// A fresh run of the program on the resources compiled from source, given the inputs at their
// times; the program's file, which holds the resources, is named name.
inline Fresh freshRunSeen(machine::Machine::ProgramEntry entry, const std::string& source,
                          const std::vector<device::Input>& inputs,
                          const test_support::TempDir& dir, const std::string& name,
                          std::vector<std::pair<char, std::string>> drives = {}) {
  const rc::SourceBlock block = rc::buildSourceBlock(source);
  EXPECT_TRUE(block.ok()) << block.why;
  const std::string rsc = dir.write("fresh/" + name, block.bytes);
  Fresh fresh;
  simulator::RunSetup setup = setupFor(entry, rsc, std::move(drives));
  setup.profile = &fresh.profile;
  setup.trace = [&fresh](const std::string& line) { fresh.trace.push_back(line); };
  machine::Machine m(machine::Console::Mode::Capture);
  simulator::Run run(m, setup);
  device::InputList list(inputs);
  run.attach(&list);
  const simulator::RunEnd end = run.play();
  EXPECT_FALSE(end.stopped) << end.stopped->message;
  fresh.profile.finish();
  fresh.display = scribant::displayImageOf(m);
  return fresh;
}

// The display at the end of such a run.
inline device::DisplayImage freshRun(machine::Machine::ProgramEntry entry,
                                     const std::string& source,
                                     const std::vector<device::Input>& inputs,
                                     const test_support::TempDir& dir,
                                     std::vector<std::pair<char, std::string>> drives = {}) {
  return freshRunSeen(entry, source, inputs, dir, "program.rsc", std::move(drives)).display;
}

// What a profile counts, row by row (its times left out): the same inputs give the same counts.
inline std::vector<std::string> counts(const scribant::Profile& profile) {
  std::vector<std::string> rows;
  for (const auto& row : profile.services()) {
    rows.push_back("service " + row.name + " " + std::to_string(row.calls) + " " +
                   std::to_string(row.errors));
  }
  for (const auto& row : profile.events()) {
    rows.push_back("event " + row.name + " " + std::to_string(row.count));
  }
  for (const auto& row : profile.handlers()) {
    rows.push_back("handler " + row.name + " " + std::to_string(row.events));
  }
  rows.push_back("waits " + std::to_string(profile.waits()));
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Copies the application's source and the pictures it names (in images/) into dir.
inline std::string copySource(const std::string& source, const test_support::TempDir& dir) {
  const fs::path from(source);
  const std::string to = dir.file("src/" + from.filename().string());
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(from, to);
  if (fs::exists(from.parent_path() / "images")) {
    fs::copy(from.parent_path() / "images", fs::path(to).parent_path() / "images",
             fs::copy_options::recursive);
  }
  return to;
}

inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace watch_test

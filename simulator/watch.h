// --watch: the resources reloaded without losing the session. The files the resources come from
// are watched; when they change, the resources are made again (a resource source is compiled
// again in process, as latchet-rc compiles it), the machine boots again, the inputs of the
// session so far are given again at full speed, and the session goes on from there on the same
// device. A source with errors leaves the session as it is, and its first error is shown.
//
// Where the resources are: for an application whose resource source is known (the kit names
// it), the program's own path is on a drive of the session's own, a directory made for the
// session and removed at its end, which holds a file of the program's name with the compiled
// resources: the program opens its own path and finds them there, and the program's file as it
// was built is never written. Without a source, the program is placed as it always is, and the
// files it takes its resources from (its own file, and the file whose last three characters are
// "Rsc" beside it) are watched: a change to either boots again, and the environment reads them
// afresh.
//
// The watch polls what stat says of each file (device, inode, size and the time of the last
// change), at every input the device gives and, while a person's device waits, every
// kIdlePeriod (device/input_loop.h); no inotify, so that a file replaced by a rename, or one on
// a file system that does not report changes, is seen all the same. A change is taken once the
// files have settled (FileWatch::kSettle), never a save caught half done.
//
// The session's end: the session's directory is removed when the session ends, also when it is
// ended by SIGINT or SIGTERM. While the resources are watched the two are caught (interrupts.h):
// a script's run ends at its next input, with status 128 and the signal's number; the input of
// a person's device ends there, or at its next idle check while it waits, as at its own quit
// (the program's own shutdown runs), as the terminal view, while it is open, does of itself
// and the window does without --watch. A second signal before that (a program busy in a loop)
// ends the process at once, the directory removed first if the program put no file of its own
// in it. The directory's name holds the process's id ("latchet-watch-4242-Ab12Cd"): one left by
// a session that could not remove it (SIGKILL) is removed when the next session starts, once no
// process of that id is alive.
//
// The session's files: before the machine boots again, the files the program wrote in the
// session are put back as they were when it began (FileKeeper), so that the inputs given again
// write them again exactly as they did the first time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/input_list.h"
#include "simulator/file_keeper.h"
#include "simulator/interrupts.h"
#include "simulator/options.h"
#include "simulator/preparation.h"
#include "simulator/run.h"

namespace simulator {

// Files as stat last saw them.
class FileWatch {
 public:
  // How long files that changed must stay as they are before the change is taken: a save that
  // writes a file in place empties it first, then writes it, and a save that removes the file
  // writes it again after; either, caught half done, is no source of the person's.
  static constexpr std::chrono::milliseconds kSettle{100};
  // So many settles at most: files still changing after them are taken as they are then (their
  // next change is seen at the next look).
  static constexpr int kMostSettles = 10;

  explicit FileWatch(std::chrono::milliseconds settle = kSettle) : settle_(settle) {}
  // The files to watch from now on, as they are now.
  void watch(std::vector<std::string> paths);
  // Whether any of them changed (appeared, went, or was written, replaced or touched) since
  // watch() or the last call; the new state is taken once the files have looked the same at two
  // looks the settle apart (this waits while they settle).
  bool changed();
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  struct Seen {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
  };
  static Seen look(const std::string& path);
  static bool same(const Seen& a, const Seen& b);
  std::vector<Seen> lookAll() const;
  static bool same(const std::vector<Seen>& a, const std::vector<Seen>& b);

  std::chrono::milliseconds settle_;
  std::vector<std::string> paths_;
  std::vector<Seen> seen_;
};

// Where a watched session's resources come from, and their making again.
class WatchedResources {
 public:
  // source: the application's resource source, or empty when none is known; program: the host
  // path of the program's file. With a source, the session's directory is made and the source
  // compiled into it; when it cannot be compiled, startProblem() says why, and the session
  // starts with the resources appended to the program's file. Throws device::Failure when the
  // directory cannot be made, or (a usage error) when the source cannot be compiled and the
  // program's file carries no resources.
  WatchedResources(std::string source, std::string program, const std::string& appName);
  ~WatchedResources();
  WatchedResources(const WatchedResources&) = delete;
  WatchedResources& operator=(const WatchedResources&) = delete;

  // The file the program is to be given as its own, when it is the session's (with a source).
  const std::optional<std::string>& sessionFile() const { return sessionFile_; }
  const std::string& startProblem() const { return startProblem_; }
  const std::vector<std::string>& watched() const { return watch_.paths(); }
  // The session's own directory, or empty (no source).
  const std::string& directory() const { return directory_; }
  // The signal that is to end the session (SIGINT, SIGTERM), or 0.
  int interrupted() const { return interrupts_.signal(); }

  struct Refresh {
    bool changed = false;  // the files changed, and were looked at again
    bool reload = false;   // the resources are new: boot again
    std::string problem;   // the source has errors: its first, as one line; nothing changes
  };
  // Looks at the files; when they changed, makes the resources again.
  Refresh refresh();

 private:
  // Compiles the source: the problem, or empty with the session's file written.
  std::string build(bool* differs);

  Interrupts interrupts_{Interrupts::Second::Ends};  // from before the directory is made
  std::string source_;
  std::string program_;
  std::string directory_;  // the session's own, when there is a source
  std::optional<std::string> sessionFile_;
  std::vector<std::uint8_t> current_;  // the resources in the session's file
  std::string startProblem_;
  FileWatch watch_;
};

// The device of a watched session: stands between the environment and the device the person
// or the script works, keeps every input it hands on, and after a reload gives them again, at
// full speed and at the times they were first given, before it goes on with the device.
class Reloader final : public device::Device {
 public:
  // say: where a problem of the source is told, once for each time it changes.
  Reloader(WatchedResources& resources, std::function<void(const std::string&)> say);

  // person: a person works the live device (its input ends at a signal, as at its own quit).
  void setLive(device::Device* live, bool person = false) {
    live_ = live;
    person_ = person;
  }
  // The idle check of a person's device (device/input_loop.h): looks at the files; the note is
  // the source's first error while it has one.
  std::string idle();

  void displayChanged(device::DisplayChanges& changes) override;
  std::optional<device::Input> next() override;
  std::uint32_t now() const override;
  bool ended() const override;
  void finish() override;

  // The run ended because the resources were made again: it is to be booted again and replay()
  // called.
  bool reloadDue() const { return due_; }
  // The inputs kept are given again from the first; replayed is called once they all have been.
  void replay(std::function<void()> replayed);
  std::size_t reloads() const { return reloads_; }
  const std::vector<device::Input>& inputs() const { return kept_; }
  // Says a line where the source's problems are said.
  void tell(const std::string& line) const { say_(line); }

 private:
  // Looks at the files; throws to end the run when the resources were made again.
  void check();
  // Whether a signal asks for the session's end: a person's device ends its input there, as
  // its own quit would; the run of a script is ended (device::Failure, status 128 + the signal).
  bool interrupted() const;

  WatchedResources& resources_;
  std::function<void(const std::string&)> say_;
  device::Device* live_ = nullptr;
  bool person_ = false;
  bool quit_ = false;  // a signal ended a person's input
  std::vector<device::Input> kept_;
  device::InputList replay_;
  std::function<void()> replayed_;
  bool replaying_ = false;
  bool due_ = false;
  std::size_t reloads_ = 0;
  std::string note_;
};

// Plays the run on the reloader to its end, booting again and replaying the session at every
// reload; the files the program wrote are put back before each boot (one that could not be kept
// is said, once). The console's output of a replay is not written again.
RunEnd playWatched(Run& run, Reloader& reloader, FileKeeper& files);

// A watched session (--watch) from its start to its end: the resources made from source (or the
// program's file watched, without one), the program placed on the setup's drives, and the run
// played with a reloader between the environment and the device (runSingle). The exit status,
// as runSingle's. The web build watches nothing (watch_web.cpp): it compiles no resource source.
int runWatched(const Options& options, Preparation& preparation, RunSetup setup,
               const std::string& source, const std::string& program);

}  // namespace simulator

#include "simulator/watch.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <variant>

#include "scribant/profile.h"
#include "scribant/rsc/appended.h"
#include "device/regular_file.h"
#include "device/replace_file.h"
#include "simulator/resource_build.h"
#include "simulator/single_run.h"

namespace simulator {

namespace {

namespace fs = std::filesystem;

// Thrown through the program from the device when the resources were made again: the run ends
// there, and the session goes on in a run booted again.
struct ReloadNow {};
// Thrown through a person's device from its idle check when a signal ends its input.
struct EndOfInput {};

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The file beside the program whose last three characters are "Rsc", where the program looks
// for its resources when its own file holds none; empty when its name is shorter than that.
std::string rscBeside(const std::string& program) {
  const fs::path path(program);
  std::string name = path.filename().string();
  if (name.size() < 3) {
    return {};
  }
  name.replace(name.size() - 3, 3, "Rsc");
  return (path.parent_path() / name).string();
}

// The profile and the trace describe the session as it stands: at a boot again they begin
// again, so that the session given again is counted and traced once, as a run of its inputs on
// the new resources would be. The trace says where it begins.
void beginAgain(const RunSetup& setup, std::size_t inputs) {
  if (setup.profile != nullptr) {
    setup.profile->reset();
  }
  if (setup.traceAgain) {
    setup.traceAgain("reloaded: replaying " + std::to_string(inputs) +
                     (inputs == 1 ? " input" : " inputs"));
  }
}

// The directories of watched sessions of the application are "APP-watch-PID-XXXXXX" in the
// temporary directory; the id of the process whose session it is, or 0 when name is none.
pid_t sessionOwner(const std::string& name, const std::string& appName) {
  const std::string start = appName + "-watch-";
  if (name.rfind(start, 0) != 0) {
    return 0;
  }
  const std::string rest = name.substr(start.size());
  const std::size_t dash = rest.find('-');
  const std::string digits = rest.substr(0, dash);
  if (dash == std::string::npos || rest.size() != dash + 7 || digits.empty() ||
      digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  return static_cast<pid_t>(std::stol(digits));
}

// Removes the directories that sessions of the application left in temp, the user's own, whose
// process is no longer alive (a session ended by SIGKILL cannot remove its own).
void removeStale(const fs::path& temp, const std::string& appName) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp, ec)) {
    const pid_t owner = sessionOwner(entry.path().filename().string(), appName);
    struct stat info {};
    if (owner <= 0 || owner == ::getpid() || ::lstat(entry.path().c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
      continue;
    }
    if (::kill(owner, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
}

}  // namespace

bool FileWatch::same(const Seen& a, const Seen& b) {
  return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed);
}

FileWatch::Seen FileWatch::look(const std::string& path) {
  struct stat info {};
  Seen seen;
  if (::stat(path.c_str(), &info) != 0) {
    return seen;
  }
  seen.exists = true;
  seen.device = info.st_dev;
  seen.inode = info.st_ino;
  seen.size = info.st_size;
  seen.modified = info.st_mtim;
  seen.changed = info.st_ctim;
  return seen;
}

std::vector<FileWatch::Seen> FileWatch::lookAll() const {
  std::vector<Seen> seen;
  seen.reserve(paths_.size());
  for (const std::string& path : paths_) {
    seen.push_back(look(path));
  }
  return seen;
}

bool FileWatch::same(const std::vector<Seen>& a, const std::vector<Seen>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Seen& x, const Seen& y) { return same(x, y); });
}

void FileWatch::watch(std::vector<std::string> paths) {
  paths_ = std::move(paths);
  seen_ = lookAll();
}

bool FileWatch::changed() {
  std::vector<Seen> now = lookAll();
  if (same(now, seen_)) {
    return false;
  }
  for (int i = 0; i < kMostSettles; ++i) {
    std::this_thread::sleep_for(settle_);
    std::vector<Seen> again = lookAll();
    const bool settled = same(again, now);
    now = std::move(again);
    if (settled) {
      break;
    }
  }
  seen_ = std::move(now);
  return true;
}

WatchedResources::WatchedResources(std::string source, std::string program,
                                   const std::string& appName)
    : source_(std::move(source)), program_(std::move(program)) {
  if (source_.empty()) {
    std::vector<std::string> files{program_};
    if (std::string beside = rscBeside(program_); !beside.empty()) {
      files.push_back(std::move(beside));
    }
    watch_.watch(std::move(files));
    return;
  }
  std::error_code ec;
  const fs::path found = fs::temp_directory_path(ec);
  const fs::path temp = ec ? fs::path("/tmp") : found;
  removeStale(temp, appName);
  std::string pattern =
      (temp / (appName + "-watch-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw device::Failure("--watch: cannot make a directory for the session's resources (" +
                          pattern + "): " + std::strerror(errno));
  }
  directory_ = pattern;
  sessionFile_ = (fs::path(directory_) / fs::path(program_).filename()).string();
  interrupts_.removeAtOnce({*sessionFile_}, directory_);
  bool differs = false;
  startProblem_ = build(&differs);
  if (startProblem_.empty()) {
    return;
  }
  // The source cannot be compiled: the session starts with the resources the program carries.
  std::string why;
  const auto bytes = device::readRegularFile(program_, device::kProgramLimit, why);
  const auto located =
      bytes ? scribant::rsc::locateBlock(*bytes)
            : std::variant<scribant::rsc::BlockLocation, scribant::rsc::DecodeError>{};
  const auto* block = std::get_if<scribant::rsc::BlockLocation>(&located);
  if (!bytes || block == nullptr || block->size == 0) {
    throw device::Failure(
        "--watch: " + startProblem_ + "; and " + program_ + " carries no resources to start with",
        device::kUsageError);
  }
  const auto start = bytes->begin() + static_cast<std::ptrdiff_t>(block->offset);
  current_.assign(start, start + static_cast<std::ptrdiff_t>(block->size));
  try {
    device::replaceFile(*sessionFile_, current_);
  } catch (const device::FileError& e) {
    throw device::Failure("--watch: cannot write " + *sessionFile_ + ": " + e.reason());
  }
}

WatchedResources::~WatchedResources() {
  if (!directory_.empty()) {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
}

std::string WatchedResources::build(bool* differs) {
  BuiltResources built = buildResources(source_);
  std::vector<std::string> files{source_};
  files.insert(files.end(), built.images.begin(), built.images.end());
  watch_.watch(std::move(files));
  *differs = false;
  if (!built.ok()) {
    return built.why;
  }
  if (built.bytes == current_) {
    return {};
  }
  try {
    device::replaceFile(*sessionFile_, built.bytes);
  } catch (const device::FileError& e) {
    return "cannot write " + *sessionFile_ + ": " + e.reason();
  }
  current_ = std::move(built.bytes);
  *differs = true;
  return {};
}

WatchedResources::Refresh WatchedResources::refresh() {
  Refresh r;
  if (!watch_.changed()) {
    return r;
  }
  r.changed = true;
  if (source_.empty()) {
    r.reload = true;
    return r;
  }
  r.problem = build(&r.reload);
  return r;
}

Reloader::Reloader(WatchedResources& resources, std::function<void(const std::string&)> say)
    : resources_(resources), say_(std::move(say)) {}

void Reloader::check() {
  const WatchedResources::Refresh r = resources_.refresh();
  if (!r.problem.empty()) {
    if (r.problem != note_) {
      say_(r.problem + " (the session goes on with the resources it has)");
    }
    note_ = r.problem;
    return;
  }
  if (r.changed) {
    note_.clear();  // compiled again: to new resources, or to the ones the session has
  }
  if (r.reload) {
    due_ = true;
    throw ReloadNow{};
  }
}

bool Reloader::interrupted() const {
  const int signal = resources_.interrupted();
  if (signal != 0 && !person_) {
    throw device::Failure("interrupted by " + signalName(signal) + ": the session ends",
                          128 + signal);
  }
  return signal != 0;
}

std::string Reloader::idle() {
  if (interrupted()) {
    throw EndOfInput{};
  }
  if (!replaying_) {
    check();
  }
  return note_;
}

void Reloader::displayChanged(device::DisplayChanges& changes) {
  if (!replaying_ && live_ != nullptr) {
    live_->displayChanged(changes);
  }
}

std::optional<device::Input> Reloader::next() {
  if (quit_ || interrupted()) {
    quit_ = true;
    return std::nullopt;
  }
  if (replaying_) {
    if (std::optional<device::Input> input = replay_.next()) {
      return input;
    }
    // The replay is over: the device shows the display as it now stands, and goes on.
    replaying_ = false;
    if (replayed_) {
      replayed_();
    }
    device::DisplayChanges all(device::DisplayChange::all());
    live_->displayChanged(all);
  }
  check();
  std::optional<device::Input> input;
  try {
    input = live_->next();
  } catch (const EndOfInput&) {
    quit_ = true;
    return std::nullopt;
  }
  if (input) {
    kept_.push_back(*input);
  }
  return input;
}

std::uint32_t Reloader::now() const {
  return replaying_ ? replay_.now() : live_->now();
}

bool Reloader::ended() const {
  return quit_ || (!replaying_ && live_->ended());
}

void Reloader::finish() {
  live_->finish();
}

void Reloader::replay(std::function<void()> replayed) {
  replay_.set(kept_);
  replayed_ = std::move(replayed);
  replaying_ = true;
  due_ = false;
  ++reloads_;
}

RunEnd playWatched(Run& run, Reloader& reloader, FileKeeper& files) {
  machine::Console& console = run.machine().console();
  const machine::Console::Mode mode = console.mode();
  std::set<std::string> told;  // the files that could not be kept, said already
  for (;;) {
    run.attach(&reloader);
    RunEnd end = run.play();
    if (!reloader.reloadDue()) {
      return end;
    }
    try {
      files.restore();
    } catch (const fs::filesystem_error& e) {
      throw device::Failure(std::string("--watch: the files the program wrote could not be put "
                                        "back before the session was given again: ") +
                            e.what());
    }
    for (const std::string& file : files.unkept()) {
      if (told.insert(file).second) {
        reloader.tell("--watch: " + file +
                      " could not be kept before the program wrote it: the session is given "
                      "again with it as the session left it");
      }
    }
    run.boot();
    beginAgain(run.setup(), reloader.inputs().size());
    if (mode == machine::Console::Mode::HostStdout) {
      console.setMode(machine::Console::Mode::Capture);  // said once already
    }
    reloader.replay([&console, mode] {
      if (mode == machine::Console::Mode::HostStdout) {
        console.clear();
        console.setMode(mode);
      }
    });
  }
}

namespace {

// The session's part of the run: the files the program writes kept, to be put back before the
// session is given again, and the reloader.
class WatchedSession final : public SessionWatch {
 public:
  explicit WatchedSession(WatchedResources& resources) : resources_(resources) {}

  device::IdleCheck begin(RunSetup& setup, std::function<void(const std::string&)> say) override {
    setup.beforeWrite = [this](const machine::DriveEntry& file) { files_.beforeWrite(file); };
    reloader_.emplace(resources_, say);
    if (!resources_.startProblem().empty()) {
      say(resources_.startProblem() +
          " (the session starts with the resources the program carries)");
    }
    return [this] { return reloader_->idle(); };
  }

  RunEnd play(Run& run, device::Device& live, bool person) override {
    reloader_->setLive(&live, person);
    return playWatched(run, *reloader_, files_);
  }

 private:
  WatchedResources& resources_;
  FileKeeper files_;
  std::optional<Reloader> reloader_;
};

}  // namespace

int runWatched(const Options& o, Preparation& p, RunSetup setup, const std::string& source,
               const std::string& program) {
  WatchedResources resources(source, program, setup.appName);
  // With a source, the program's own file is the session's.
  setup.path = placeProgram(resources.sessionFile() ? *resources.sessionFile() : program,
                            setup.drives);
  WatchedSession session(resources);
  return runSingle(o, p, std::move(setup), &session);
}

}  // namespace simulator

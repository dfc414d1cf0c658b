// Running latchet as a person does, on a real X server (Xvfb) driven by real X input
// (xdotool) and in a real terminal (tmux): child processes, waiting for conditions with
// generous patience (never for a fixed time), a private X server and a private tmux server
// for each test, so that tests may run side by side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace interactive {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// How long a test waits for anything: long enough for a loaded machine of two cores.
inline constexpr milliseconds kPatience{90'000};

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) {
    s.pop_back();
  }
  return s;
}

// Checks the condition every 20 ms until it holds (true) or patience runs out (false).
inline bool waitFor(const std::function<bool()>& condition, milliseconds patience = kPatience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (condition()) {
      return true;
    }
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
}

// This process's environment without the variables that name a display, with extra ones.
inline std::vector<std::string> environment(const std::vector<std::string>& extra = {}) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER") {
      out.push_back(entry);
    }
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

// A child process: standard input empty, standard output and error into files (or nowhere),
// optionally a descriptor of ours as its descriptor 3. Killed if still running at the end.
class Child {
 public:
  struct Spec {
    std::vector<std::string> argv;
    std::vector<std::string> env = environment();
    fs::path cwd = fs::current_path();
    fs::path out = "/dev/null";
    fs::path err = "/dev/null";
    int fd3 = -1;
  };

  explicit Child(Spec spec) : spec_(std::move(spec)) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, spec_.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, spec_.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (spec_.fd3 >= 0) {
      posix_spawn_file_actions_adddup2(&actions, spec_.fd3, 3);
    }
    posix_spawn_file_actions_addchdir_np(&actions, spec_.cwd.c_str());
    std::vector<char*> argv;
    for (std::string& a : spec_.argv) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : spec_.env) {
      envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);  // no controlling terminal
    const int failed =
        posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      throw std::runtime_error("cannot start " + spec_.argv[0]);
    }
  }
  ~Child() {
    if (!status_) {
      ::kill(pid_, SIGKILL);
      int ignored = 0;
      ::waitpid(pid_, &ignored, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status once it has ended (128 + the signal for a signal), else nullopt.
  std::optional<int> poll() {
    if (!status_) {
      int w = 0;
      if (::waitpid(pid_, &w, WNOHANG) == pid_) {
        status_ = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
      }
    }
    return status_;
  }
  // Waits for the end, at most patience.
  std::optional<int> wait(milliseconds patience = kPatience) {
    waitFor([this] { return poll().has_value(); }, patience);
    return status_;
  }
  std::string out() const { return slurp(spec_.out); }
  std::string err() const { return slurp(spec_.err); }

 private:
  Spec spec_;
  pid_t pid_ = 0;
  std::optional<int> status_;
};

// How many times the process's threads have gone to sleep and been woken so far (voluntary
// context switches). A process that blocks until there is input does not add to it while
// nothing comes; one that polls does, at every turn.
inline long wakeups(pid_t pid) {
  long total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream status(slurp(task.path() / "status"));
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
        total += std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return total;
}

// The wakeups of the process over a short while of no input.
inline long wakeupsWhileIdle(pid_t pid) {
  const long before = wakeups(pid);
  std::this_thread::sleep_for(milliseconds(500));
  return wakeups(pid) - before;
}

// Runs a command to its end; its status and standard output.
struct Ran {
  int status = -1;
  std::string out;
};
inline Ran runCommand(std::vector<std::string> argv, std::vector<std::string> env,
                      const fs::path& scratch) {
  static int counter = 0;
  const fs::path out = scratch / ("command-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(counter++) + ".txt");
  Child::Spec spec;
  spec.argv = std::move(argv);
  spec.env = std::move(env);
  spec.out = out;
  spec.err = out.string() + ".err";
  Child child(spec);
  Ran r;
  r.status = child.wait().value_or(-1);
  r.out = slurp(out);
  fs::remove(out);
  fs::remove(spec.err);
  return r;
}

// A private X server (Xvfb) on a display number of its own choosing.
class XServer {
 public:
  explicit XServer(const fs::path& scratch) : scratch_(scratch) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      throw std::runtime_error("no pipe for Xvfb");
    }
    Child::Spec spec;
    // No reset when the last client leaves: a reset refuses the clients that come meanwhile
    // (SDL opens and closes a connection to see that the server is there, then opens its own).
    spec.argv = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                 "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
    spec.fd3 = fds[1];
    spec.err = scratch / "xvfb.log";
    server_ = std::make_unique<Child>(spec);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos &&
           ::poll(&p, 1, static_cast<int>(kPatience.count())) == 1) {
      char c[16];
      const ssize_t n = ::read(fds[0], c, sizeof c);
      if (n <= 0) {
        break;
      }
      number.append(c, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      throw std::runtime_error("Xvfb did not start: " + slurp(scratch / "xvfb.log"));
    }
    display_ = ":" + trimmed(number);
  }
  const std::string& display() const { return display_; }
  // What the server said on its standard error.
  std::string log() const { return slurp(scratch_ / "xvfb.log"); }
  std::vector<std::string> env() const { return environment({"DISPLAY=" + display_}); }
  // A program to start on this display: argv, run in dir, its standard error kept in
  // dir/stderr.txt (Child::err reads it).
  Child::Spec program(std::vector<std::string> argv, const fs::path& dir) const {
    Child::Spec spec;
    spec.argv = std::move(argv);
    spec.env = env();
    spec.cwd = dir;
    spec.err = dir / "stderr.txt";
    return spec;
  }

  // xdotool with the arguments on this display.
  Ran xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), "xdotool");
    return runCommand(std::move(args), env(), scratch_);
  }
  // The window of that title once it is on the screen, or empty.
  std::string waitForWindow(const std::string& title) const {
    std::string id;
    waitFor([&] {
      id = trimmed(xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).out);
      return !id.empty() && id.find('\n') == std::string::npos;
    });
    return id;
  }

 private:
  fs::path scratch_;
  std::unique_ptr<Child> server_;
  std::string display_;
};

// A private tmux server whose one window runs a shell command in a terminal of a fixed size.
class Tmux {
 public:
  Tmux(const fs::path& scratch, int columns, int rows, const std::string& command)
      : scratch_(scratch), socket_((scratch / "tmux.socket").string()) {
    const Ran r = run({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(columns), "-y",
                       std::to_string(rows), command});
    if (r.status != 0) {
      throw std::runtime_error("tmux did not start");
    }
  }
  ~Tmux() { run({"kill-server"}); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  Ran run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"tmux", "-u", "-S", socket_});
    return runCommand(std::move(args), environment({"LANG=C.UTF-8"}), scratch_);
  }
  // The screen, one line a row.
  std::vector<std::string> screen() const {
    std::vector<std::string> lines;
    std::istringstream in(run({"capture-pane", "-p"}).out);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }
  std::string text() const { return run({"capture-pane", "-p"}).out; }
  // Keys by tmux's names (C-q, F12, C-Up), or bytes as they stand.
  void keys(const std::vector<std::string>& names) const {
    std::vector<std::string> args{"send-keys", "-t", "0"};
    args.insert(args.end(), names.begin(), names.end());
    run(args);
  }
  void bytes(const std::string& bytes) const { run({"send-keys", "-t", "0", "-l", bytes}); }
  void resize(int columns, int rows) const {
    run({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  }

 private:
  fs::path scratch_;
  std::string socket_;
};

// The characters of a line of the screen (UTF-8 decoded to code points).
inline std::u32string codePoints(const std::string& line) {
  std::u32string out;
  for (std::size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0xFFU >> (n + 1));
    for (std::size_t k = 1; k < n && i + k < line.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3FU);
    }
    out.push_back(c);
    i += n;
  }
  return out;
}

}  // namespace interactive

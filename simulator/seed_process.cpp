#include "simulator/seed_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "machine/host_fd.h"

#if defined(__SANITIZE_ADDRESS__)
#define LATCHET_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LATCHET_SANITIZED 1
#endif
#endif
#ifdef LATCHET_SANITIZED
#include <sanitizer/lsan_interface.h>
#endif

namespace simulator {

namespace {

// How much longer than the watchdog's time a child may go without a message before the horde
// ends it as hung: the watchdog's own grace, and room for a slow machine.
constexpr std::chrono::milliseconds kSilenceMargin{5000};
// The seeds a child takes, at most: starting a process is paid once for them.
constexpr std::uint64_t kBatch = 32;

// The messages of a child, each a kind byte, a length (u32) and that many bytes.
constexpr char kInput = 'I';
constexpr char kGestureEnd = 'G';
constexpr char kBeforeWrite = 'W';
constexpr char kLastWords = 'L';
constexpr char kMisuse = 'M';
constexpr char kOutcome = 'O';
constexpr char kStart = 'S';
// The horde's answers.
constexpr char kKept = 'k';    // the file is kept: write it
constexpr char kGoOn = 'g';    // the files are put back: the next item
constexpr char kEnough = 'q';  // no more items

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    out += static_cast<char>((v >> (8 * i)) & 0xFFU);
  }
}

void putText(std::string& out, const std::string& text) {
  put32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

// Reads what a message holds, front to back; false once it runs short.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool u32(std::uint32_t& v) {
    if (at_ + 4 > bytes_.size()) {
      return false;
    }
    v = 0;
    for (int i = 0; i < 4; ++i) {
      v |= std::uint32_t{static_cast<unsigned char>(bytes_[at_ + static_cast<std::size_t>(i)])}
           << (8 * i);
    }
    at_ += 4;
    return true;
  }
  bool text(std::string& t) {
    std::uint32_t n = 0;
    if (!u32(n) || at_ + n > bytes_.size()) {
      return false;
    }
    t = std::string(bytes_.substr(at_, n));
    at_ += n;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

std::string encodeInput(const device::Input& in) {
  std::string out;
  out += static_cast<char>(in.kind);
  out += static_cast<char>(in.key);
  out += static_cast<char>(in.character);
  put32(out, static_cast<std::uint16_t>(in.x));
  put32(out, static_cast<std::uint16_t>(in.y));
  put32(out, in.time);
  return out;
}

bool decodeInput(const std::string& bytes, device::Input& in) {
  if (bytes.size() != 15) {
    return false;
  }
  Reader r(std::string_view(bytes).substr(3));
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  in.kind = static_cast<device::Input::Kind>(bytes[0]);
  in.key = static_cast<device::Key>(bytes[1]);
  in.character = static_cast<std::uint8_t>(bytes[2]);
  const bool ok = r.u32(x) && r.u32(y) && r.u32(in.time);
  in.x = static_cast<std::int16_t>(x);
  in.y = static_cast<std::int16_t>(y);
  return ok;
}

// The process's resident memory, in bytes, from its /proc/self/statm open at statm (0 where it
// cannot be read).
std::uint64_t residentBytes(int statm) {
  char text[128];
  const ssize_t n = statm < 0 ? -1 : ::pread(statm, text, sizeof text - 1, 0);
  if (n <= 0) {
    return 0;
  }
  text[n] = '\0';
  char* end = nullptr;
  std::strtoull(text, &end, 10);  // the size of the whole address space, then what is resident
  const std::uint64_t pages = std::strtoull(end, nullptr, 10);
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

void put64(std::string& out, std::uint64_t v) {
  put32(out, static_cast<std::uint32_t>(v));
  put32(out, static_cast<std::uint32_t>(v >> 32U));
}

std::string encodeOutcome(const RunOutcome& o) {
  std::string out;
  putText(out, o.failure);
  put32(out, static_cast<std::uint32_t>(o.forms.size()));
  for (const std::string& form : o.forms) {
    putText(out, form);
  }
  put32(out, static_cast<std::uint32_t>(o.calls.size()));
  for (const std::uint32_t c : o.calls) {
    put32(out, c);
  }
  return out;
}

bool decodeOutcome(const std::string& bytes, SeedRun& run) {
  Reader r(bytes);
  RunOutcome& o = run.outcome;
  std::uint32_t n = 0;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  if (!r.u32(low) || !r.u32(high) || !r.text(o.failure) || !r.u32(n)) {
    return false;
  }
  o.forms.resize(n);
  for (std::string& form : o.forms) {
    if (!r.text(form)) {
      return false;
    }
  }
  if (!r.u32(n)) {
    return false;
  }
  o.calls.resize(n);
  for (std::uint32_t& c : o.calls) {
    if (!r.u32(c)) {
      return false;
    }
  }
  run.residentBytes = std::uint64_t{high} << 32U | low;
  return true;
}

// Why a child ended before it gave its outcome.
std::string deathOf(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char* name = ::strsignal(sig);
    return "the seed's process died: " + std::string(name != nullptr ? name : "a signal") +
           " (signal " + std::to_string(sig) + "; what it said is on standard error)";
  }
  return "the seed's process ended with status " + std::to_string(WEXITSTATUS(status)) +
         " before its run ended (what it said is on standard error)";
}

}  // namespace

// The inputs of the item under way, and its gestures' ends, where the horde reads them without
// a message an input: memory shared with the children, written by the child, read by the horde
// once the item has given its outcome or its process has ended. Only the pages written are ever
// taken; past its room, inputs go as messages.
class SeedProcesses::SharedLog {
 public:
  static constexpr std::size_t kRoom = std::size_t{1} << 24;  // inputs, and as many gesture ends

  SharedLog() {
    size_ = sizeof(Header) + kRoom * sizeof(device::Input) + kRoom * sizeof(std::uint32_t);
    base_ = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                   MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base_ == MAP_FAILED) {
      throw device::Failure(std::string("cannot map memory for the seeds' inputs: ") +
                            std::strerror(errno));
    }
    new (base_) Header{};
  }
  ~SharedLog() { ::munmap(base_, size_); }
  SharedLog(const SharedLog&) = delete;
  SharedLog& operator=(const SharedLog&) = delete;

  void clear() {
    header().inputs.store(0, std::memory_order_relaxed);
    header().gestures.store(0, std::memory_order_release);
  }
  bool add(const device::Input& input) {
    const std::uint64_t n = header().inputs.load(std::memory_order_relaxed);
    if (n >= kRoom) {
      return false;
    }
    inputs()[n] = input;
    header().inputs.store(n + 1, std::memory_order_release);
    return true;
  }
  bool gestureEnd(std::uint32_t at) {
    const std::uint64_t n = header().gestures.load(std::memory_order_relaxed);
    if (n >= kRoom) {
      return false;
    }
    gestures()[n] = at;
    header().gestures.store(n + 1, std::memory_order_release);
    return true;
  }
  // What the child wrote, into out (before anything that came as messages).
  void takeInto(RunOutcome& out) {
    const std::uint64_t n = header().inputs.load(std::memory_order_acquire);
    const std::uint64_t g = header().gestures.load(std::memory_order_acquire);
    out.inputs.insert(out.inputs.begin(), inputs(), inputs() + n);
    out.gestureEnds.insert(out.gestureEnds.begin(), gestures(), gestures() + g);
  }

 private:
  struct Header {
    std::atomic<std::uint64_t> inputs{0};
    std::atomic<std::uint64_t> gestures{0};
  };
  Header& header() { return *static_cast<Header*>(base_); }
  device::Input* inputs() {
    return reinterpret_cast<device::Input*>(static_cast<char*>(base_) + sizeof(Header));
  }
  std::uint32_t* gestures() {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(inputs() + kRoom));
  }

  void* base_ = nullptr;
  std::size_t size_ = 0;
};

// What the horde has of the item under way in a child.
struct SeedProcesses::Collected {
  std::string pending;  // bytes read that do not make a whole message yet
  bool under = false;   // an item has started and not given its outcome
  std::uint64_t item = 0;
  SeedRun run;
  std::string lastWords;
  std::uint64_t next = 0;  // the item to go on from
  bool stop = false;       // done said not to go on
};

SeedProcesses::SeedProcesses(FileKeeper& files, const machine::DriveMap& drives,
                             std::chrono::milliseconds watchdog)
    : files_(files), drives_(drives), watchdog_(watchdog), log_(std::make_unique<SharedLog>()) {
  // A child that has ended cannot take an answer: the horde is told by the write, not killed.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previousPipe_);
}

SeedProcesses::~SeedProcesses() {
  ::sigaction(SIGPIPE, &previousPipe_, nullptr);
}

int SeedProcesses::interrupted() const {
  return interrupts_.signal();
}

bool SeedProcesses::restore() {
  if (restoreProblem_.empty()) {
    try {
      files_.restore();
    } catch (const std::exception& e) {
      restoreProblem_ = e.what();
    }
  }
  return restoreProblem_.empty();
}

void SeedProcesses::hook(RunSetup& setup) {
  setup.beforeWrite = [this](const machine::DriveEntry& file) { beforeWrite(file); };
  setup.lastWords = [this](const std::string& line) { send(kLastWords, line); };
  // The program's misuse lines are the horde's to say, on its own standard error.
  setup.misuse = [this](const std::string& line) { send(kMisuse, line); };
}

void SeedProcesses::send(char kind, const std::string& payload) {
  std::string message(1, kind);
  putText(message, payload);
  const std::lock_guard lock(sending_);
  if (!machine::writeAll(up_, message)) {
    ::_exit(device::kSimulatorFailure);  // the horde has gone
  }
}

char SeedProcesses::receive() {
  char answer = kEnough;
  ssize_t n = 0;
  while ((n = ::read(down_, &answer, 1)) < 0 && errno == EINTR) {
  }
  return n == 1 ? answer : kEnough;
}

void SeedProcesses::input(const device::Input& input) {
  if (!log_->add(input)) {
    send(kInput, encodeInput(input));
  }
}

void SeedProcesses::gestureEnd(std::size_t inputs) {
  if (!log_->gestureEnd(static_cast<std::uint32_t>(inputs))) {
    std::string count;
    put32(count, static_cast<std::uint32_t>(inputs));
    send(kGestureEnd, count);
  }
}

void SeedProcesses::beforeWrite(const machine::DriveEntry& file) {
  send(kBeforeWrite, file.path().dos());
  receive();
}

void SeedProcesses::childMain(std::uint64_t first, std::uint64_t last, const Body& body) {
  // Only the horde decides when to end: an interrupt of the terminal reaches it too.
  Interrupts::ignore();
  const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  for (std::uint64_t item = first;; ++item) {
    log_->clear();
    std::string start;
    put64(start, item);
    send(kStart, start);
    RunOutcome outcome;
    try {
      outcome = body(item, item == first, *this);
    } catch (...) {
      outcome.failure = "the run stopped: " + stopOf(std::current_exception()).message;
    }
#ifdef LATCHET_SANITIZED
    if (__lsan_do_recoverable_leak_check() != 0 && outcome.failure.empty()) {
      outcome.failure = "a leak of the host's memory (LeakSanitizer's report is on standard error)";
    }
#endif
    std::string message;
    put64(message, residentBytes(statm));
    message += encodeOutcome(outcome);
    send(kOutcome, message);
    if (receive() != kGoOn || item == last) {
      break;
    }
  }
  std::fflush(nullptr);
  ::_exit(0);
}

void SeedProcesses::handle(char kind, const std::string& payload, Collected& c, const Done& done) {
  device::Input input;
  Reader r(payload);
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  switch (kind) {
    case kStart:
      r.u32(low);
      r.u32(high);
      c.under = true;
      c.item = std::uint64_t{high} << 32U | low;
      c.run = SeedRun{};
      c.lastWords.clear();
      break;
    case kInput:
      if (decodeInput(payload, input)) {
        c.run.outcome.inputs.push_back(input);
      }
      break;
    case kGestureEnd:
      r.u32(low);
      c.run.outcome.gestureEnds.push_back(low);
      break;
    case kBeforeWrite:
      // The child's file, every link on its way followed: the same place on the same drive.
      if (const machine::DriveMap::Reached reached = drives_.reach(payload); reached.entry) {
        files_.beforeWrite(*reached.entry);
      } else {
        files_.unreachable(payload);
      }
      machine::writeAll(down_, std::string(1, kKept));
      break;
    case kMisuse:
      std::cerr << payload << "\n" << std::flush;
      break;
    case kLastWords:
      c.lastWords = payload;
      break;
    case kOutcome: {
      SeedRun given;
      decodeOutcome(payload, given);
      given.outcome.inputs = std::move(c.run.outcome.inputs);
      given.outcome.gestureEnds = std::move(c.run.outcome.gestureEnds);
      log_->takeInto(given.outcome);
      c.under = false;
      c.next = c.item + 1;
      const bool goOn = restore() && done(c.item, std::move(given)) && interrupts_.signal() == 0;
      c.stop = !goOn;
      machine::writeAll(down_, std::string(1, goOn ? kGoOn : kEnough));
      break;
    }
    default:
      break;
  }
}

std::uint64_t SeedProcesses::runBatch(std::uint64_t first, std::uint64_t last, const Body& body,
                                      const Done& done, bool& stop) {
  int up[2];
  int down[2];
  if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down, O_CLOEXEC) != 0) {
    throw device::Failure(std::string("cannot make a pipe for a seed: ") + std::strerror(errno));
  }
  const std::uint64_t batchLast = last - first < kBatch ? last : first + kBatch - 1;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);  // nothing buffered is written twice, by the horde and by the child
  const pid_t child = ::fork();
  if (child < 0) {
    throw device::Failure(std::string("cannot start a process for a seed: ") +
                          std::strerror(errno));
  }
  if (child == 0) {
    ::close(up[0]);
    ::close(down[1]);
    up_ = up[1];
    down_ = down[0];
    childMain(first, batchLast, body);
  }
  ::close(up[1]);
  ::close(down[0]);
  up_ = up[0];
  down_ = down[1];
  Collected c;
  c.next = first;
  const int silence =
      watchdog_.count() > 0 ? static_cast<int>((watchdog_ + kSilenceMargin).count()) : -1;
  std::string hung;
  for (;;) {
    pollfd fds[2] = {{up_, POLLIN, 0}, {interrupts_.fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, silence);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (interrupts_.signal() != 0 || ready == 0) {
      ::kill(child, SIGKILL);
      if (ready == 0 && interrupts_.signal() == 0) {
        hung = "the seed's process gave no sign of life for " + std::to_string(silence / 1000) +
               " s and was ended";
      }
      break;
    }
    char bytes[4096];
    const ssize_t n = ::read(up_, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;  // the child has ended
    }
    c.pending.append(bytes, static_cast<std::size_t>(n));
    while (c.pending.size() >= 5) {
      std::uint32_t length = 0;
      Reader(std::string_view(c.pending).substr(1, 4)).u32(length);
      if (c.pending.size() < 5 + std::size_t{length}) {
        break;
      }
      const char kind = c.pending[0];
      const std::string payload = c.pending.substr(5, length);
      c.pending.erase(0, 5 + std::size_t{length});
      handle(kind, payload, c, done);
    }
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ::close(up_);
  ::close(down_);
  up_ = down_ = -1;
  stop = c.stop || interrupts_.signal() != 0;
  if (c.under && interrupts_.signal() == 0) {
    // The child ended in the middle of an item: that is the item's failure.
    RunOutcome& out = c.run.outcome;
    log_->takeInto(out);
    out.failure = !hung.empty()          ? hung
                  : !c.lastWords.empty() ? "the machine stopped: " + c.lastWords
                                         : deathOf(status);
    c.next = c.item + 1;
    stop = !(restore() && done(c.item, std::move(c.run)));
  } else if (!c.under && c.next == first && interrupts_.signal() == 0) {
    // It ended before it started anything.
    SeedRun run;
    run.outcome.failure = deathOf(status);
    c.next = first + 1;
    stop = !(restore() && done(first, std::move(run)));
  }
  return c.next;
}

void SeedProcesses::runEach(std::uint64_t first, std::uint64_t last, const Body& body,
                            const Done& done) {
  bool stop = false;
  std::uint64_t item = first;
  while (!stop && interrupts_.signal() == 0 && restore()) {
    const std::uint64_t next = runBatch(item, last, body, done, stop);
    if (next > last || next <= item) {
      break;  // all are done (next <= item: past the largest item there is)
    }
    item = next;
  }
  restore();  // the files are left as they were found, also when the horde was interrupted
}

}  // namespace simulator

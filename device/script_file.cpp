// A script file checked whole, then read again a line at a time as it is played.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "device/regular_file.h"
#include "device/script.h"
#include "device/script_line.h"

namespace device {

namespace {

// How much of the file is read at once. A line is read from the block it lies in, without a
// copy; only a line that runs past the end of a block is gathered.
constexpr std::size_t kBlockBytes = 16 * 1024;

}  // namespace

// The open file and where its reading has got to.
struct ScriptFile::Reader {
  std::string path;
  int fd = -1;
  bool ownsFd = true;  // standard input is left open
  std::size_t readBytes = 0;  // read in all, for the limit of standard input
  std::vector<char> block = std::vector<char>(kBlockBytes);
  std::size_t at = 0;   // where the next line starts in the block
  std::size_t end = 0;  // how much of the block was read
  std::string gathered;  // a line that runs past the end of a block
  int lineNumber = 0;
  script::ParseState state;

  Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    if (fd >= 0 && ownsFd) {
      ::close(fd);
    }
  }

  ScriptError refusal(const char* what, int error) const {
    return ScriptError(path, {ScriptProblem{0, 0, std::string(what) + std::strerror(error)}});
  }
  // The next block of the file; false at its end.
  bool fill() {
    ssize_t got = 0;
    do {
      got = ::read(fd, block.data(), block.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      throw refusal("cannot read the script: ", errno);
    }
    readBytes += static_cast<std::size_t>(got);
    if (!ownsFd && readBytes > kMaxHeldScriptBytes) {
      throw ScriptError(path, {ScriptProblem{0, 0,
                                             "standard input gave more than " +
                                                 std::to_string(kMaxHeldScriptBytes >> 20) +
                                                 " MiB of script; give a longer script as a file"}});
    }
    at = 0;
    end = static_cast<std::size_t>(got);
    return got > 0;
  }
  // The next line without its line end, good until the next call; false at the end of the
  // file. A last line without a line end is a line.
  bool nextLine(std::string_view& line) {
    bool gathering = false;
    for (;;) {
      if (at < end) {
        const char* from = block.data() + at;
        const auto* newline = static_cast<const char*>(std::memchr(from, '\n', end - at));
        if (newline != nullptr) {
          const auto length = static_cast<std::size_t>(newline - from);
          at += length + 1;
          ++lineNumber;
          line = gathering ? std::string_view(gathered.append(from, length))
                           : std::string_view(from, length);
          return true;
        }
        if (!gathering) {
          gathered.clear();
          gathering = true;
        }
        if (gathered.size() + (end - at) > kMaxScriptLineBytes) {
          // Where the line passes the limit.
          const int column = static_cast<int>(kMaxScriptLineBytes) + 1;
          throw ScriptError(path, {ScriptProblem{lineNumber + 1, column,
                                                 "the line is longer than " +
                                                     std::to_string(kMaxScriptLineBytes >> 20) +
                                                     " MiB"}});
        }
        gathered.append(from, end - at);
        at = end;
      }
      if (!fill()) {
        if (gathering) {
          ++lineNumber;
          line = gathered;
        }
        return gathering;
      }
    }
  }
  void rewind() {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
      throw refusal("cannot read the script again: ", errno != 0 ? errno : EIO);
    }
    at = 0;
    end = 0;
    lineNumber = 0;
    state = script::ParseState{};
  }
};

ScriptFile::ScriptFile(const std::string& path) : path_(path), reader_(std::make_unique<Reader>()) {
  Reader& r = *reader_;
  r.path = path;
  if (path == kStandardInput) {
    r.fd = STDIN_FILENO;
    r.ownsFd = false;
  } else {
    // Opening waits for no FIFO's writer and makes no terminal the controlling one: what is
    // not a regular file is refused below, before anything is read from it.
    r.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (r.fd < 0) {
      throw r.refusal("cannot open the script: ", errno);
    }
  }
  struct stat status {};
  if (::fstat(r.fd, &status) != 0) {
    throw r.refusal("cannot read the script: ", errno);
  }
  if (S_ISDIR(status.st_mode)) {
    throw r.refusal("cannot read the script: ", EISDIR);
  }
  if (r.ownsFd && !S_ISREG(status.st_mode)) {
    throw ScriptError(path, {ScriptProblem{0, 0,
                                           std::string("cannot read the script: it is ") +
                                               fileKindOf(status.st_mode) +
                                               ", not a regular file (give - to read a script "
                                               "from standard input)"}});
  }
  // Standard input that is not a regular file (a pipe, a terminal) cannot be read again: its
  // steps are kept from the check. The check of a regular file keeps nothing: each line's step
  // is made in the same place, and only its problems are kept.
  holds_ = !S_ISREG(status.st_mode);
  std::vector<ScriptProblem> problems;  // the first that are reported
  std::size_t unkept = 0;               // and how many more were found
  Step step;
  ScriptProblem problem;
  std::string_view line;
  while (r.nextLine(line)) {
    switch (script::parseLine(line, r.lineNumber, r.state, step, problem)) {
      case script::LineGives::Step:
        if (holds_) {
          held_.push_back(step);
        }
        break;
      case script::LineGives::Problem:
        if (problems.size() < ParsedScript::kReportedProblems) {
          problems.push_back(std::move(problem));
        } else {
          ++unkept;
        }
        break;
      case script::LineGives::Nothing:
        break;
    }
  }
  if (!problems.empty()) {
    throw ScriptError(path, std::move(problems), unkept);
  }
  if (holds_) {
    if (r.ownsFd) {
      ::close(r.fd);
    }
    r.fd = -1;
    ended_ = held_.empty();
    return;
  }
  r.rewind();
  readAhead();
}

ScriptFile::~ScriptFile() = default;

void ScriptFile::readAhead() {
  if (holds_) {
    ended_ = given_ >= held_.size();
    return;
  }
  Reader& r = *reader_;
  try {
    ScriptProblem problem;
    std::string_view line;
    for (;;) {
      if (!r.nextLine(line)) {
        ended_ = true;
        return;
      }
      switch (script::parseLine(line, r.lineNumber, r.state, steps_[next_], problem)) {
        case script::LineGives::Step:
          return;
        case script::LineGives::Problem:
          problem.message = "the script was changed after it was checked: " + problem.message;
          throw ScriptError(path_, {std::move(problem)});
        case script::LineGives::Nothing:
          break;
      }
    }
  } catch (const ScriptError& e) {
    error_ = e;  // raised when play reaches it, after the lines before it
  }
}

const Step* ScriptFile::take() {
  if (error_) {
    throw *error_;
  }
  if (ended_) {
    return nullptr;
  }
  const Step* step = holds_ ? &held_[given_++] : &steps_[next_];
  next_ = 1 - next_;
  readAhead();
  return step;
}

Script loadScript(const std::string& path) {
  Script script;
  script.fileName = path;
  script.file = std::make_shared<ScriptFile>(path);
  return script;
}

}  // namespace device

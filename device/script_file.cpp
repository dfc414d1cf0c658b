// A script file checked whole, then read again a line at a time as it is played.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    if (fd >= 0) {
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
  r.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (r.fd < 0) {
    throw r.refusal("cannot open the script: ", errno);
  }
  struct stat status {};
  if (::fstat(r.fd, &status) != 0) {
    throw r.refusal("cannot read the script: ", errno);
  }
  if (S_ISDIR(status.st_mode)) {
    throw r.refusal("cannot read the script: ", EISDIR);
  }
  // A script that is not a regular file (a pipe) cannot be read again: its steps are kept
  // from the check. The check of a regular file keeps nothing: each line's step is made in
  // the same place, and only its problems are kept.
  holds_ = !S_ISREG(status.st_mode);
  std::vector<ScriptProblem> problems;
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
        problems.push_back(std::move(problem));
        break;
      case script::LineGives::Nothing:
        break;
    }
  }
  if (!problems.empty()) {
    throw ScriptError(path, std::move(problems));
  }
  if (holds_) {
    ::close(r.fd);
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

/*
 * Writes the trace line by line to a stdio stream, flushing each line so that a failure shows at
 * the line that met it. Failures in writing, restarting and closing go through failed(), which
 * throws. Only a stream opened here is emptied or closed; standard error is left open.
 */
#include "simulator/trace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace simulator {

TraceFile::TraceFile(const std::string& name) : name_(name) {
  if (name == "-") {
    file_ = stderr;
    return;
  }
  file_ = std::fopen(name.c_str(), "we");
  if (file_ == nullptr) {
    throw TraceFileError("cannot write the trace to " + name + ": " + std::strerror(errno));
  }
  owned_ = true;
}

TraceFile::~TraceFile() {
  if (owned_ && file_ != nullptr) {
    std::fclose(file_);
  }
}

void TraceFile::failed(int error) {
  const std::string where = name_ == "-" ? "standard error" : name_;
  throw TraceFileError("cannot write the trace to " + where + ": " +
                       (error != 0 ? std::strerror(error) : "the write failed"));
}

void TraceFile::write(const std::string& line) {
  if (file_ == nullptr) {
    return;
  }
  // Cleared so that an older error is not reported as the reason; if it stays 0, failed() uses its
  // general words.
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
      std::fputc('\n', file_) == EOF || std::fflush(file_) != 0) {
    failed(errno);
  }
}

void TraceFile::restart(const std::string& line) {
  if (owned_ && file_ != nullptr) {
    errno = 0;
    if (std::fflush(file_) != 0) {
      failed(errno);
    }
    struct stat info {};
    const int fd = ::fileno(file_);
    // Both steps are needed: truncating leaves the position where it was, and the next line would
    // follow a gap of zero bytes.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        (::ftruncate(fd, 0) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)) {
      failed(errno);
    }
  }
  write(line);
}

void TraceFile::close() {
  if (!owned_ || file_ == nullptr) {
    return;
  }
  std::FILE* file = file_;
  // Cleared before closing, since fclose gives up the stream even when it fails; the destructor
  // then does not close it twice, and later writes do nothing.
  file_ = nullptr;
  errno = 0;
  if (std::fclose(file) != 0) {
    failed(errno);
  }
}

}  // namespace simulator

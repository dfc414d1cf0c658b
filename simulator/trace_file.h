// Where the trace goes: a file, or standard error for "-". A line that cannot be written (a
// full disk, a closed pipe) stops the run: the trace would be cut without a word otherwise.
#pragma once

#include <cstdio>
#include <string>

#include "device/failure.h"

namespace simulator {

// The trace could not be opened or written; what() says which and why.
class TraceFileError : public device::Failure {
 public:
  explicit TraceFileError(const std::string& what) : device::Failure(what) {}
};

class TraceFile {
 public:
  // Opens (creates or truncates) the file now; throws TraceFileError with the system's reason.
  explicit TraceFile(const std::string& name);
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Writes the line and a line end, and passes them on at once; throws TraceFileError.
  void write(const std::string& line);
  // The trace begins again with the line given: a file is emptied first (a pipe, a terminal or
  // standard error cannot be, and has the line after what it has). Throws TraceFileError.
  void restart(const std::string& line);
  // Flushes and closes a file; throws TraceFileError when what was written did not reach it.
  void close();

 private:
  [[noreturn]] void failed(int error);

  std::string name_;
  std::FILE* file_ = nullptr;
  bool owned_ = false;
};

}  // namespace simulator

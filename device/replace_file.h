// Files written whole and put in place at once, such as pictures of the display: the bytes go
// to a temporary file beside the final one, which is renamed over it only when all of them are
// written. A failure at any point (no such directory, no permission, a full disk) leaves what
// was at the path as it was, and no temporary file behind.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace device {

// A file that cannot be made or written. what() is "PATH: reason".
class FileError : public std::runtime_error {
 public:
  FileError(std::string path, std::string reason);
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

class ReplacingFile {
 public:
  // Makes the temporary file now, so that a path that cannot be written is known before
  // anything is written to it. Only a regular file is replaced (a link to one replaces the file
  // it names); a directory or a device at the path is refused. Throws FileError.
  explicit ReplacingFile(std::string path);
  ~ReplacingFile();  // removes the temporary file unless it was committed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Writes the bytes into the temporary file and renames it over the path; once only. Throws
  // FileError, after which the temporary file is gone and the path as it was.
  void commit(std::span<const std::uint8_t> bytes);

  const std::string& path() const { return path_; }

 private:
  void discard();

  std::string path_;    // as given, for messages
  std::string target_;  // the file that is replaced (links followed)
  std::string temporary_;
  int fd_ = -1;
};

// The whole file in one step: ReplacingFile(path).commit(bytes).
void replaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace device

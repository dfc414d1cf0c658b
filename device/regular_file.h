// Reading a file the user names, bounded: only a regular file is read, and only up to a limit
// for its kind. A directory, a FIFO, a device or a socket is refused at once (opening one does
// not wait for a FIFO's writer, nor make a terminal the controlling one), and a file larger
// than its limit before a byte of it is read.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device {

// The most that is read of one kind of file.
struct ReadLimit {
  std::size_t bytes;
  const char* what;  // "a source", as a message names what is limited
};

// A program file, read whole to append resources to it or to find those appended: the note
// pad's sanitizer build is 62 MB, and 1 GiB leaves room for any pen application's program file
// while bounding what is read.
inline constexpr ReadLimit kProgramLimit{std::size_t{1} << 30, "a program"};

// What a file that is not a regular one is, for a message: "a directory", "a FIFO", ...
const char* fileKindOf(mode_t mode);

// An open file, and what it takes to read it as a regular file.
class RegularFile {
 public:
  explicit RegularFile(const std::string& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // The size of the regular file; nothing, with why set, for anything else or none.
  std::optional<std::size_t> regularSize(std::string& why) const;
  // Up to most bytes from the start, fewer at the end of the file; room is made for the
  // expected number and one more (a file that has grown), and more only as they come.
  std::optional<std::vector<std::uint8_t>> read(std::size_t expected, std::size_t most,
                                                std::string& why) const;

 private:
  int fd_;
};

// The file's bytes; nothing, with why set, when it is not a regular file, is larger than
// limit.bytes (also when it grows past it while it is read) or cannot be read.
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::string& path, ReadLimit limit,
                                                         std::string& why);

// Whether two paths name one file: the same file on disk when both exist (through links, and
// ./x as x), else the same path once made absolute and normal.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace device

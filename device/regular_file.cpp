/*
 * Opens a file without waiting, asks the open descriptor what it is, and reads it in a loop up to
 * a bound. readRegularFile ties the steps together: open, check kind and size, read, then check
 * the size again. Kind, size and bytes come from one descriptor, so a path switched meanwhile
 * cannot mix two files. The reason for a refusal goes into why.
 */
#include "device/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace device {

namespace {

std::string mebibytes(std::size_t bytes) {
  return std::to_string(bytes) + " bytes (" + std::to_string(bytes >> 20) + " MiB)";
}

}  // namespace

const char* fileKindOf(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "a directory";
  }
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "a device";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return "not a regular file";
}

RegularFile::RegularFile(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}

RegularFile::~RegularFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

std::optional<std::size_t> RegularFile::regularSize(std::string& why) const {
  struct stat info {};
  // A failed open is reported here: errno still holds its cause, so no other call may come between
  // the constructor and this one.
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    why = std::string("it is ") + fileKindOf(info.st_mode) + ", not a regular file";
    return std::nullopt;
  }
  return static_cast<std::size_t>(info.st_size);
}

std::optional<std::vector<std::uint8_t>> RegularFile::read(std::size_t expected, std::size_t most,
                                                           std::string& why) const {
  // The extra byte lets the end be seen without growing: for 100 bytes the buffer is 101, the
  // first read can give 100 and the next, with room for 1, gives 0.
  std::vector<std::uint8_t> bytes(std::min(expected + 1, most));
  std::size_t done = 0;
  while (done < most) {
    // done is below most here, so the buffer does grow; a read with no room would return 0 and
    // pass for the end.
    if (done == bytes.size()) {
      bytes.resize(std::min(most, bytes.size() * 2));
    }
    const ssize_t n = ::read(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      why = std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
    // Inode numbers are unique only within one device, so both must match.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  std::error_code ec;
  const auto normal = [&](const std::string& p) {
    return std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
  };
  return normal(a) == normal(b);
}

std::optional<std::vector<std::uint8_t>> readRegularFile(const std::string& path, ReadLimit limit,
                                                         std::string& why) {
  const RegularFile file(path);
  const auto size = file.regularSize(why);
  if (!size) {
    return std::nullopt;
  }
  const auto tooLarge = [&](const std::string& what) {
    why = what + "; " + limit.what + " is at most " + mebibytes(limit.bytes);
    return std::nullopt;
  };
  if (*size > limit.bytes) {
    return tooLarge("it is " + std::to_string(*size) + " bytes");
  }
  // One byte more than the limit shows a file that grew while it was read.
  auto bytes = file.read(*size, limit.bytes + 1, why);
  if (bytes && bytes->size() > limit.bytes) {
    return tooLarge("it grew past " + std::to_string(limit.bytes) + " bytes while it was read");
  }
  return bytes;
}

}  // namespace device

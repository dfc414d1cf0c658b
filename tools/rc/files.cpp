#include "tools/rc/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rc {

namespace {

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// What a file that is not a regular one is, for a message.
const char* kindOf(mode_t mode) {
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

std::string mebibytes(std::size_t bytes) {
  return std::to_string(bytes) + " bytes (" + std::to_string(bytes >> 20) + " MiB)";
}

// An open regular file and its size. Opening does not wait for a FIFO's writer, nor make a
// terminal the controlling one.
class Descriptor {
 public:
  explicit Descriptor(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  // The size of the regular file; nothing, with why set, for anything else.
  std::optional<std::size_t> regularSize(std::string& why) const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
      why = std::strerror(errno);
      return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
      why = std::string("it is ") + kindOf(info.st_mode) + ", not a regular file";
      return std::nullopt;
    }
    return static_cast<std::size_t>(info.st_size);
  }

  // Up to most bytes from the start, fewer at the end of the file; room is made for the
  // expected number and one more (a file that has grown), and more only as they come.
  std::optional<std::vector<std::uint8_t>> read(std::size_t expected, std::size_t most,
                                                std::string& why) const {
    std::vector<std::uint8_t> bytes(std::min(expected + 1, most));
    std::size_t done = 0;
    while (done < most) {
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

 private:
  int fd_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, ReadLimit limit,
                                                  std::string& why) {
  const Descriptor file(path);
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

bool holds(const std::string& path, std::span<const std::uint8_t> bytes) {
  const Descriptor file(path);
  std::string why;
  const auto size = file.regularSize(why);
  if (!size || *size != bytes.size()) {
    return false;
  }
  const auto existing = file.read(bytes.size(), bytes.size() + 1, why);
  return existing && std::equal(existing->begin(), existing->end(), bytes.begin(), bytes.end());
}

std::optional<std::string> notWritable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
    return std::nullopt;  // a regular file, or none yet (or one writing will say why not)
  }
  return std::string("it is ") + kindOf(info.st_mode) +
         ", not a regular file, and writing would replace it with one";
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  std::error_code ec;
  const auto normal = [&](const std::string& p) {
    return std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
  };
  return normal(a) == normal(b);
}

bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& why,
               const std::string& keepModeOf) {
  namespace fs = std::filesystem;
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  {
    File f(std::fopen(temporary.c_str(), "wb"));
    if (!f) {
      why = std::strerror(errno);
      return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    const int error = errno;
    const bool closed = std::fclose(f.release()) == 0;
    if (!written || !closed) {
      why = std::strerror(written ? errno : error);
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code ec;
  if (!keepModeOf.empty()) {
    const fs::perms mode = fs::status(keepModeOf, ec).permissions();
    if (!ec) {
      fs::permissions(temporary, mode, ec);
    }
    if (ec) {
      why = ec.message();
      std::remove(temporary.c_str());
      return false;
    }
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    why = ec.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace rc

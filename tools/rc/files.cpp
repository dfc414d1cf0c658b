/*
 * Compares a file with given bytes and replaces a file in one step. The two checks, holds and
 * notWritable, only look at a path, while writeFile changes the disk. Its failures come back as
 * text in why, and once its temporary is open, each failure path removes it.
 */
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

#include "device/regular_file.h"

namespace rc {

namespace {

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

}  // namespace

bool holds(const std::string& path, std::span<const std::uint8_t> bytes) {
  const device::RegularFile file(path);
  std::string why;
  const auto size = file.regularSize(why);
  if (!size || *size != bytes.size()) {
    return false;
  }
  const auto existing = file.read(bytes.size(), bytes.size() + 1, why);
  // The four-iterator std::equal compares lengths too, so a file that changed size after the check
  // above gives false.
  return existing && std::equal(existing->begin(), existing->end(), bytes.begin(), bytes.end());
}

std::optional<std::string> notWritable(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link is judged by what it points at.
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
    return std::nullopt;  // a regular file, or none yet (or one writing will say why not)
  }
  return std::string("it is ") + device::fileKindOf(info.st_mode) +
         ", not a regular file, and writing would replace it with one";
}

bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& why,
               const std::string& keepModeOf) {
  namespace fs = std::filesystem;
  // The process ID keeps two runs at once from sharing a temporary, and the same directory keeps
  // the rename within one file system.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  {
    File f(std::fopen(temporary.c_str(), "wb"));
    if (!f) {
      why = std::strerror(errno);
      return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    // Saved now because fclose may overwrite errno.
    const int error = errno;
    // release() stops Closer from closing the file again. fclose flushes buffered bytes, so a full
    // disk may show only here.
    const bool closed = std::fclose(f.release()) == 0;
    if (!written || !closed) {
      why = std::strerror(written ? errno : error);
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code ec;
  // The mode is set before the rename, so the target does not appear with the wrong permissions.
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

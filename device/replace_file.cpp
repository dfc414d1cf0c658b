/*
 * Replaces a file in one step: the bytes go to a temporary file beside the target, which is then
 * renamed over it. The constructor finds the target and creates the temporary, commit() writes,
 * closes and renames, and discard() removes what is left after a failure or an unused object.
 * Until the rename the old file stays as it was.
 */
#include "device/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace device {

namespace fs = std::filesystem;

FileError::FileError(std::string path, std::string reason)
    : std::runtime_error(path + ": " + reason),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

namespace {

std::string because(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// The permissions a new file gets: everyone may read and write, less the process's mask.
mode_t newFileMode() {
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666U & ~static_cast<unsigned>(mask));
}

}  // namespace

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)), target_(path_) {
  std::error_code ec;
  // Renaming onto a link would replace the link itself, so the file it leads to becomes the
  // target.
  if (fs::is_symlink(fs::symlink_status(target_, ec))) {
    target_ = fs::weakly_canonical(target_, ec).string();
    if (ec) {
      throw FileError(path_, because("cannot follow the link", ec.value()));
    }
  }
  const fs::file_status status = fs::status(target_, ec);
  if (fs::is_directory(status)) {
    throw FileError(path_, because("cannot create the file", EISDIR));
  }
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    throw FileError(path_, "cannot create the file: it exists and is not a regular file");
  }
  const fs::path target(target_);
  // A rename works only within one file system, hence the same directory: "out/a.png" gives
  // "out/.a.png.XXXXXX" and "a.png" gives "./.a.png.XXXXXX".
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    throw FileError(path_, because("cannot create the file", errno));
  }
  temporary_ = pattern;
  // mkostemp lets only the owner in, so the usual mode is set. No destructor runs when a
  // constructor throws, so discard() is called here, after errno is saved from its calls.
  if (::fchmod(fd_, newFileMode()) != 0) {
    const int error = errno;
    discard();
    throw FileError(path_, because("cannot create the file", error));
  }
}

ReplacingFile::~ReplacingFile() {
  discard();
}

void ReplacingFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

void ReplacingFile::commit(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) {
    throw FileError(path_, "the file was already written");
  }
  const auto fail = [this](const char* what, int error) {
    discard();
    throw FileError(path_, because(what, error));
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      fail("cannot write the file", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  const int fd = fd_;
  // Cleared first so that discard() does not close the descriptor again. A write error may show
  // only at close, so that is checked before the rename.
  fd_ = -1;
  if (::close(fd) != 0) {
    fail("cannot write the file", errno);
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail("cannot put the file in place", errno);
  }
  // The temporary name is gone after the rename, so the destructor must not unlink it.
  temporary_.clear();
}

void replaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  ReplacingFile(path).commit(bytes);
}

}  // namespace device

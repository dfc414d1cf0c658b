/*
 * Keeps the first state of files about to be written and puts it back on request. beforeWrite must
 * run before the program touches the file; it stores the bytes and permissions, or the absence, in
 * originals_, and notes in unkept_ what it could not store. restore hands the stored entries to
 * putBack and leaves them in place, so it can be called again after another run.
 */
#include "simulator/file_keeper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "machine/host_fd.h"

namespace simulator {

namespace {

namespace fs = std::filesystem;

// The permission bits of st_mode with set-user-ID, set-group-ID and sticky; the mask drops the
// file type.
constexpr mode_t kPermissions = 07777;

// error is passed by value, so errno is captured before the strings are built, which might change
// it.
[[noreturn]] void cannot(const char* what, const machine::DriveEntry& file, int error) {
  throw fs::filesystem_error(what, fs::path(file.path().dos() + " (" + file.hostPath() + ")"),
                             std::error_code(error, std::generic_category()));
}

// Reads the whole file open at fd into bytes; false (errno set) when it cannot.
bool readAll(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return false;
    }
    if (n == 0) {
      return true;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    // The size from fstat is checked earlier, but a file can grow while it is read, so the limit
    // is applied to the bytes received too.
    if (bytes.size() > FileKeeper::kMaxBytes) {
      errno = EFBIG;
      return false;
    }
  }
}

}  // namespace

void FileKeeper::beforeWrite(const machine::DriveEntry& file) {
  const std::string shown = file.path().dos() + " (" + file.hostPath() + ")";
  // The first call decides: a later one would see the program's own changes and must not replace
  // the original.
  if (originals_.count(file.path()) != 0 || unkept_.count(shown) != 0) {
    return;
  }
  // O_NONBLOCK: a FIFO that took the file's place opens without waiting, and is not kept.
  const machine::HostFd fd(file.open(O_RDONLY | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    // Absence is a state to restore as well: the empty bytes tell putBack to remove the file.
    // Other errors leave the content unknown.
    if (errno == ENOENT) {
      originals_.emplace(file.path(), Original{file, std::nullopt, 0});
    } else {
      unkept_.insert(shown);
    }
    return;
  }
  struct stat info {};
  std::string bytes;
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uintmax_t>(info.st_size) > kMaxBytes || !readAll(fd.get(), bytes)) {
    unkept_.insert(shown);
    return;
  }
  originals_.emplace(file.path(), Original{file, std::move(bytes), info.st_mode & kPermissions});
}

void FileKeeper::restore() const {
  for (const auto& [path, original] : originals_) {
    putBack(original);
  }
}

void FileKeeper::putBack(const Original& original) const {
  const machine::DriveEntry& file = original.file;
  if (!original.bytes) {
    // ENOENT is fine here, as the program may have deleted its own file already.
    if (::unlinkat(file.directory(), file.name().c_str(), 0) != 0 && errno != ENOENT) {
      cannot("cannot be removed again", file, errno);
    }
    return;
  }
  // The program may have made the file read-only: its owner may write it again for as long as
  // it takes to put it back.
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK;
  // O_CREAT brings back a file the program deleted, and O_TRUNC drops a longer content before the
  // old bytes are written.
  machine::HostFd fd(file.open(flags, original.permissions));
  // Owner write is added for the second open: kept permissions of 0444 become 0644 until fchmod
  // below sets 0444 again.
  if (!fd && errno == EACCES &&
      ::fchmodat(file.directory(), file.name().c_str(), original.permissions | S_IWUSR,
                 AT_SYMLINK_NOFOLLOW) == 0) {
    fd = machine::HostFd(file.open(flags, original.permissions));
  }
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0) {
    cannot("cannot be written again as it was", file, errno);
  }
  // A failed type test sets no errno, so EINVAL is given explicitly.
  if (!S_ISREG(info.st_mode)) {
    cannot("cannot be written again as it was", file, EINVAL);
  }
  // fchmod comes last and is needed even for a new file, because the umask may have cut the mode
  // given to open.
  if (!machine::writeAll(fd.get(), *original.bytes) || ::fchmod(fd.get(), original.permissions) != 0) {
    cannot("cannot be written again as it was", file, errno);
  }
}

}  // namespace simulator

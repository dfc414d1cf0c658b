#include "machine/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/console.h"

namespace machine {

namespace {

// O_NONBLOCK: opening a FIFO that appeared after the check does not wait for its other end;
// take() refuses it and clears the flag for the files it keeps.
constexpr int kHostFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The DOS code for why the host refused to open or create a file in its directory, which has
// been reached: a missing file is a file not found. A name that has become a link since it was
// reached (ELOOP) is a path not found, as a link out of the drive is.
std::uint16_t openError(int error) {
  return dosErrorOf(error, dos_error::kFileNotFound);
}

// Whether a file's read-only attribute is set: DOS keeps it as an attribute that binds every
// program, so the file's owner write bit stands for it, whoever runs the simulator.
bool readOnly(const struct stat& info) {
  return (info.st_mode & S_IWUSR) == 0;
}

// A directory, or a FIFO or socket of the host, which DOS does not open: reading one could wait
// for ever for its other end. The host's devices are opened as they are (/dev/full is a full
// disk).
bool notAFile(const struct stat& info) {
  return S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

}  // namespace

DosFiles::~DosFiles() {
  for (Slot& s : slots_) {
    release(s);
  }
}

void DosFiles::reset(Console& console) {
  for (Slot& s : slots_) {
    release(s);
  }
  console_ = &console;
  slots_[0].kind = Kind::ConsoleIn;
  slots_[1].kind = Kind::ConsoleOut;
  slots_[2].kind = Kind::ConsoleOut;
  slots_[3].kind = Kind::Unattached;
  slots_[4].kind = Kind::Unattached;
  for (std::size_t i = 0; i < kFirstFileHandle; ++i) {
    slots_[i].access = 2;
  }
}

void DosFiles::closeFiles() {
  for (Slot& s : slots_) {
    if (s.opened) {
      release(s);
    }
  }
}

std::size_t DosFiles::openFiles() const {
  std::size_t n = 0;
  for (const Slot& s : slots_) {
    n += s.opened ? 1 : 0;
  }
  return n;
}

DosFiles::Slot* DosFiles::slot(std::uint16_t handle) {
  if (handle >= kHandles || slots_[handle].kind == Kind::Closed) {
    return nullptr;
  }
  return &slots_[handle];
}

std::size_t DosFiles::freeHandle() const {
  for (std::size_t i = 0; i < kHandles; ++i) {
    if (slots_[i].kind == Kind::Closed) {
      return i;
    }
  }
  return kHandles;
}

DosResult DosFiles::take(std::size_t handle, int fd, std::uint8_t access) {
  struct stat info {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || notAFile(info) || flags == -1 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return {dos_error::kAccessDenied, 0};
  }
  slots_[handle] = Slot{Kind::File, fd, access, true};
  return {0, static_cast<std::uint32_t>(handle)};
}

void DosFiles::release(Slot& s) {
  if (s.fd >= 0) {
    ::close(s.fd);
  }
  s = Slot{};
}

DosResult DosFiles::create(const DriveEntry& file, std::uint16_t attributes,
                           const BeforeWrite& beforeWrite) {
  if ((attributes & (kVolumeLabel | kDirectory)) != 0) {
    return {dos_error::kAccessDenied, 0};
  }
  struct stat info {};
  const bool exists = file.status(info);
  if (exists && (notAFile(info) || (S_ISREG(info.st_mode) && readOnly(info)))) {
    return {dos_error::kAccessDenied, 0};
  }
  const std::size_t handle = freeHandle();
  if (handle == kHandles) {
    return {dos_error::kTooManyOpenFiles, 0};
  }
  if (beforeWrite) {
    beforeWrite(file);
  }
  const bool makeReadOnly = (attributes & kReadOnly) != 0;
  const int fd = file.open(O_RDWR | O_CREAT | O_TRUNC | kHostFlags, makeReadOnly ? 0444 : 0666);
  if (fd < 0) {
    return {openError(errno), 0};
  }
  if (makeReadOnly && exists && S_ISREG(info.st_mode)) {
    ::fchmod(fd, info.st_mode & 07555);
  }
  return take(handle, fd, 2);
}

DosResult DosFiles::open(const DriveEntry& file, std::uint8_t mode,
                         const BeforeWrite& beforeWrite) {
  const std::uint8_t access = mode & 0x07;
  if (access > 2) {
    return {dos_error::kBadAccessCode, 0};
  }
  struct stat info {};
  if (file.status(info)) {
    if (notAFile(info) || (access != 0 && S_ISREG(info.st_mode) && readOnly(info))) {
      return {dos_error::kAccessDenied, 0};
    }
  }
  const std::size_t handle = freeHandle();
  if (handle == kHandles) {
    return {dos_error::kTooManyOpenFiles, 0};
  }
  if (access != 0 && beforeWrite) {
    beforeWrite(file);
  }
  const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  const int fd = file.open(flags | kHostFlags);
  if (fd < 0) {
    return {openError(errno), 0};
  }
  return take(handle, fd, access);
}

DosResult DosFiles::openDevice(DosDevice device, std::uint8_t mode) {
  const std::uint8_t access = mode & 0x07;
  if (access > 2) {
    return {dos_error::kBadAccessCode, 0};
  }
  Kind kind = Kind::Unattached;
  switch (device) {
    case DosDevice::Console:
      kind = Kind::ConsoleOut;
      break;
    case DosDevice::Null:
      kind = Kind::Null;
      break;
    case DosDevice::Serial:
    case DosDevice::Printer:
      break;
    case DosDevice::None:
    case DosDevice::Clock:
      return {dos_error::kAccessDenied, 0};
  }
  const std::size_t handle = freeHandle();
  if (handle == kHandles) {
    return {dos_error::kTooManyOpenFiles, 0};
  }
  slots_[handle] = Slot{kind, -1, access, true};
  return {0, static_cast<std::uint32_t>(handle)};
}

DosResult DosFiles::close(std::uint16_t handle) {
  Slot* s = slot(handle);
  if (s == nullptr) {
    return {dos_error::kBadHandle, 0};
  }
  const int fd = s->fd;
  s->fd = -1;
  release(*s);
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
    return {dos_error::kGeneralFailure, 0};
  }
  return {};
}

DosResult DosFiles::read(std::uint16_t handle, std::span<std::uint8_t> into) {
  Slot* s = slot(handle);
  if (s == nullptr) {
    return {dos_error::kBadHandle, 0};
  }
  if (s->kind != Kind::File) {
    return {0, 0};  // the console's input and the ports give no input
  }
  if (s->access == 1) {
    return {dos_error::kAccessDenied, 0};
  }
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n = ::read(s->fd, into.data() + done, into.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      if (done > 0) {
        break;
      }
      return {errno == EISDIR ? dos_error::kAccessDenied : dos_error::kReadFault, 0};
    }
    if (n == 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return {0, static_cast<std::uint32_t>(done)};
}

DosResult DosFiles::write(std::uint16_t handle, std::span<const std::uint8_t> from) {
  Slot* s = slot(handle);
  if (s == nullptr) {
    return {dos_error::kBadHandle, 0};
  }
  switch (s->kind) {
    case Kind::ConsoleOut:
      console_->write(std::string_view(reinterpret_cast<const char*>(from.data()), from.size()));
      return {0, static_cast<std::uint32_t>(from.size())};
    case Kind::Null:
      return {0, static_cast<std::uint32_t>(from.size())};
    case Kind::ConsoleIn:
      return {0, 0};
    case Kind::Unattached:
      return {dos_error::kWriteFault, 0};
    case Kind::File:
    case Kind::Closed:
      break;
  }
  if (s->access == 0) {
    return {dos_error::kAccessDenied, 0};
  }
  if (from.empty()) {
    const off_t at = ::lseek(s->fd, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(s->fd, at) != 0) {
      return {dos_error::kWriteFault, 0};
    }
    return {};
  }
  std::size_t done = 0;
  while (done < from.size()) {
    const ssize_t n = ::write(s->fd, from.data() + done, from.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      // A full disk, or a file as large as it may grow: DOS writes what fits and says no more.
      if (done > 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
        break;
      }
      return {dos_error::kWriteFault, 0};
    }
    if (n == 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return {0, static_cast<std::uint32_t>(done)};
}

DosResult DosFiles::seek(std::uint16_t handle, std::int32_t offset, std::uint8_t origin) {
  Slot* s = slot(handle);
  if (s == nullptr) {
    return {dos_error::kBadHandle, 0};
  }
  if (origin > 2) {
    return {dos_error::kBadFunction, 0};
  }
  if (s->kind != Kind::File) {
    return {0, 0};  // a device has no position
  }
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  const off_t before = ::lseek(s->fd, 0, SEEK_CUR);
  const off_t at = ::lseek(s->fd, offset, whence);
  if (at < 0 || at > static_cast<off_t>(0xFFFFFFFFLL)) {
    // Before the start, or past what a DOS position can say: the position stays where it was.
    if (at >= 0 && before >= 0) {
      ::lseek(s->fd, before, SEEK_SET);
    }
    return {dos_error::kSeekError, 0};
  }
  return {0, static_cast<std::uint32_t>(at)};
}

}  // namespace machine

/*
 * Provides the C library's file calls on top of INT 21h. Each routine that calls DOS loads a
 * register set and reads the carry flag afterwards; a set flag becomes an errno value and a result
 * of -1. Most calls go through one helper, while lseek issues its own because DX carries part of a
 * number there, not a pointer.
 */
#include "machine/crt_io.h"

#include <cerrno>

#include "machine/crt.h"
#include "machine/dos_files.h"

namespace crt {

namespace {

constexpr int kKnownFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_EXCL | O_BINARY;

// INT 21h with AH = function, BX = handle, CX = count and DS:DX = where; false (errno set) when
// DOS reports an error.
bool dos(REGS& r, std::uint8_t function, FarPtr<const void> where = nullptr) {
  SREGS s{};
  r.h.ah = function;
  r.x.dx = where.offset();
  s.ds = where.segment();
  // The same registers serve as input and output, so after a failure the caller still finds DOS's
  // error code in AX; open relies on this.
  intdosx(&r, &r, &s);
  if (r.x.cflag != 0) {
    errnoValue() = errnoFromDos(r.x.ax);
    return false;
  }
  return true;
}

bool closeHandle(int handle) {
  REGS r{};
  r.x.bx = static_cast<std::uint16_t>(handle);
  return dos(r, 0x3E);
}

}  // namespace

int errnoFromDos(std::uint16_t dosError) {
  return machine::dos_error::errnoOf(dosError);
}

int open(FarPtr<const char> path, int flags, int permission) {
  const int access = flags & 0x3;
  if ((flags & ~kKnownFlags) != 0 || access == 0x3) {
    errnoValue() = EINVAL;
    return -1;
  }
  REGS r{};
  r.h.al = static_cast<std::uint8_t>(access);
  // Opening is tried before creating because function 3Ch empties a file that already exists.
  if (dos(r, 0x3D, path.as<const void>())) {
    const int handle = r.x.ax;
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
      closeHandle(handle);
      // errno is set after the close, since a failing close would overwrite it.
      errnoValue() = EEXIST;
      return -1;
    }
    if ((flags & O_TRUNC) != 0) {
      // Writing 0 bytes is how DOS cuts a file at its position, here the start.
      REGS t{};
      t.x.bx = static_cast<std::uint16_t>(handle);
      t.x.cx = 0;
      if (!dos(t, 0x40)) {
        const int error = errnoValue();
        closeHandle(handle);
        errnoValue() = error;
        return -1;
      }
    }
    return handle;
  }
  // Only code 2 leads on to creation. A path not found (code 3) also gives ENOENT but ends here,
  // with errno already set by the failed open.
  if (r.x.ax != machine::dos_error::kFileNotFound || (flags & O_CREAT) == 0) {
    return -1;
  }
  REGS c{};
  c.x.cx = (permission & S_IWRITE) != 0 ? 0 : machine::DosFiles::kReadOnly;
  if (!dos(c, 0x3C, path.as<const void>())) {
    return -1;
  }
  return c.x.ax;
}

int read(int handle, FarPtr<void> buffer, std::uint16_t count) {
  REGS r{};
  r.x.bx = static_cast<std::uint16_t>(handle);
  r.x.cx = count;
  return dos(r, 0x3F, buffer) ? r.x.ax : -1;
}

int write(int handle, FarPtr<const void> buffer, std::uint16_t count) {
  if (count == 0) {
    return 0;  // DOS would take a write of 0 bytes as "cut the file here"
  }
  REGS r{};
  r.x.bx = static_cast<std::uint16_t>(handle);
  r.x.cx = count;
  return dos(r, 0x40, buffer) ? r.x.ax : -1;
}

int close(int handle) {
  return closeHandle(handle) ? 0 : -1;
}

std::int32_t lseek(int handle, std::int32_t offset, int origin) {
  if (origin < 0 || origin > 2) {
    errnoValue() = EINVAL;
    return -1;
  }
  REGS r{};
  r.h.al = static_cast<std::uint8_t>(origin);
  r.x.bx = static_cast<std::uint16_t>(handle);
  // The offset travels as two halves: -2 is FFFFFFFEh, so CX gets FFFFh and DX gets FFFEh.
  r.x.cx = static_cast<std::uint16_t>(static_cast<std::uint32_t>(offset) >> 16);
  SREGS s{};
  r.h.ah = 0x42;
  r.x.dx = static_cast<std::uint16_t>(offset);
  intdosx(&r, &r, &s);
  if (r.x.cflag != 0) {
    errnoValue() = errnoFromDos(r.x.ax);
    return -1;
  }
  return static_cast<std::int32_t>((std::uint32_t{r.x.dx} << 16) | r.x.ax);
}

std::int32_t filelength(int handle) {
  // A move of 0 from the current position only reports it, so that it can be restored after the
  // seek to the end.
  const std::int32_t here = lseek(handle, 0, 1);
  if (here == -1) {
    return -1;
  }
  const std::int32_t end = lseek(handle, 0, 2);
  if (end == -1 || lseek(handle, here, 0) == -1) {
    return -1;
  }
  return end;
}

}  // namespace crt

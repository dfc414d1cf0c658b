// The low-level file routines of the DOS C library. A file is known by its DOS handle (files get
// 5 and up; 0 to 4 are the standard devices), and every routine works through the DOS file
// functions 3Ch to 42h, as a DOS C library does. A routine that fails answers -1 and sets errno
// (crt::errnoValue()) to the C library's number for DOS's error code: the numbers strerror
// describes (2 no such file, 13 permission denied, ...).
//
// Every file is binary: bytes go in and out unchanged; there is no text mode (O_TEXT) and no
// O_APPEND, and open refuses flags it does not know. Paths are DOS paths, through the machine's
// drive map: with a drive letter on that drive, without one on C:.
#pragma once

#include <cstdint>

#include "machine/far_ptr.h"

#ifdef __EMSCRIPTEN__
// The web build's C++ library includes the host's <fcntl.h> with <atomic>, before this header
// or after it: it is included here first, once, and its O_ names give way to the DOS C
// library's.
#include <fcntl.h>
#include <sys/stat.h>
#undef O_RDONLY
#undef O_WRONLY
#undef O_RDWR
#undef O_CREAT
#undef O_TRUNC
#undef O_EXCL
#elif defined(O_RDONLY)
#error \
    "machine/crt_io.h gives the DOS C library's O_ names: do not include the host's <fcntl.h> too"
#endif
// The host's <sys/stat.h> may define S_IREAD and S_IWRITE (its old names for the owner's
// permissions); here they are the DOS C library's.
#undef S_IREAD
#undef S_IWRITE

namespace crt {

using machine::FarPtr;

// Flags of open: one access mode, and any of the others.
inline constexpr int O_RDONLY = 0x0000;
inline constexpr int O_WRONLY = 0x0001;
inline constexpr int O_RDWR = 0x0002;
inline constexpr int O_CREAT = 0x0100;   // create the file when it does not exist
inline constexpr int O_TRUNC = 0x0200;   // cut an existing file to length 0
inline constexpr int O_EXCL = 0x0400;    // with O_CREAT: fail when the file exists
inline constexpr int O_BINARY = 0x8000;  // binary mode (every file is)

// The permission argument of open, for a file that O_CREAT creates: without S_IWRITE the file
// gets the read-only attribute.
inline constexpr int S_IWRITE = 0x0080;
inline constexpr int S_IREAD = 0x0100;

// The handle, or -1.
int open(FarPtr<const char> path, int flags, int permission = 0);
// The number of bytes read (0 at the end of the file), or -1.
int read(int handle, FarPtr<void> buffer, std::uint16_t count);
// The number of bytes written (fewer than count when the disk is full), or -1. Writing 0 bytes
// writes nothing and changes nothing.
int write(int handle, FarPtr<const void> buffer, std::uint16_t count);
// 0, or -1.
int close(int handle);
// Moves the file's position by offset from origin (SEEK_SET 0, SEEK_CUR 1, SEEK_END 2); the new
// position, or -1.
std::int32_t lseek(int handle, std::int32_t offset, int origin);
// The file's length in bytes, or -1; its position is left where it was.
std::int32_t filelength(int handle);

// The errno value for a DOS error code.
int errnoFromDos(std::uint16_t dosError);

}  // namespace crt

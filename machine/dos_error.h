// The error codes of DOS's file functions, which DOS reports in AX with the carry flag set.
#pragma once

#include <cerrno>
#include <cstdint>

namespace machine::dos_error {

inline constexpr std::uint16_t kBadFunction = 0x01;  // also: an origin of 42h that is not 0-2
inline constexpr std::uint16_t kFileNotFound = 0x02;
inline constexpr std::uint16_t kPathNotFound = 0x03;
inline constexpr std::uint16_t kTooManyOpenFiles = 0x04;
inline constexpr std::uint16_t kAccessDenied = 0x05;
inline constexpr std::uint16_t kBadHandle = 0x06;
inline constexpr std::uint16_t kNoMemory = 0x08;
inline constexpr std::uint16_t kBadAccessCode = 0x0C;
inline constexpr std::uint16_t kSeekError = 0x19;
inline constexpr std::uint16_t kWriteFault = 0x1D;
inline constexpr std::uint16_t kReadFault = 0x1E;
inline constexpr std::uint16_t kGeneralFailure = 0x1F;

// The C library's errno number for a code: the number strerror describes.
inline int errnoOf(std::uint16_t code) {
  switch (code) {
    case kFileNotFound:
    case kPathNotFound:
      return ENOENT;
    case kTooManyOpenFiles:
      return EMFILE;
    case kAccessDenied:
      return EACCES;
    case kBadHandle:
      return EBADF;
    case kNoMemory:
      return ENOMEM;
    case kBadFunction:
    case kBadAccessCode:
    case kSeekError:
      return EINVAL;
    default:
      return EIO;
  }
}

}  // namespace machine::dos_error

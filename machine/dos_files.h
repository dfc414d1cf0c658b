// The files DOS has open for the program: its table of 20 handles and what functions 3Ch
// (create), 3Dh (open), 3Eh (close), 3Fh (read), 40h (write) and 42h (seek) do with them.
// Handles 0 to 4 are the standard devices: 0 the console's input (which ends at once: the pen
// computer has no console keyboard), 1 and 2 the console, 3 and 4 the auxiliary and printer
// ports, with nothing attached. A file handle holds a host file; paths here are host paths (the
// drive map has been applied).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace machine {

class Console;

// What a DOS file function gives back: its value (a handle, a count, a position), or the DOS
// error code, which DOS reports in AX with the carry flag set.
struct DosResult {
  std::uint16_t error = 0;
  std::uint32_t value = 0;
};

// DOS error codes of the file functions.
namespace dos_error {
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
}  // namespace dos_error

class DosFiles {
 public:
  static constexpr std::size_t kHandles = 20;
  static constexpr std::uint16_t kFirstFileHandle = 5;

  // Attributes of function 3Ch.
  static constexpr std::uint16_t kReadOnly = 0x01;
  static constexpr std::uint16_t kVolumeLabel = 0x08;
  static constexpr std::uint16_t kDirectory = 0x10;

  DosFiles() = default;
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // Power on: the standard devices, writing to the console, and no file open.
  void reset(Console& console);
  // A process ends: every handle that holds a file is closed, the standard devices stay.
  void closeFiles();
  // The handles that hold a file now.
  std::size_t openFiles() const;

  // 3Ch: creates the file, or cuts an existing one to length 0; open for reading and writing.
  // The read-only attribute makes the file read-only for later opens.
  DosResult create(const std::string& hostPath, std::uint16_t attributes);
  // 3Dh: access 0 read, 1 write, 2 both (the sharing and inheritance bits are ignored).
  DosResult open(const std::string& hostPath, std::uint8_t mode);
  DosResult close(std::uint16_t handle);
  DosResult read(std::uint16_t handle, std::span<std::uint8_t> into);
  // Writing 0 bytes cuts the file at its current position, as DOS does. A full disk writes
  // fewer bytes than asked, without an error.
  DosResult write(std::uint16_t handle, std::span<const std::uint8_t> from);
  // origin 0: from the start, 1: from the current position, 2: from the end.
  DosResult seek(std::uint16_t handle, std::int32_t offset, std::uint8_t origin);

 private:
  enum class Kind : std::uint8_t { Closed, ConsoleIn, ConsoleOut, Unattached, File };
  struct Slot {
    Kind kind = Kind::Closed;
    int fd = -1;
    std::uint8_t access = 0;  // 0 read, 1 write, 2 both
  };

  Slot* slot(std::uint16_t handle);
  // The lowest free handle, or kHandles when every one is in use.
  std::size_t freeHandle() const;
  DosResult take(std::size_t handle, int fd, std::uint8_t access);
  void release(Slot& s);

  Slot slots_[kHandles];
  Console* console_ = nullptr;
};

}  // namespace machine

// The files DOS has open for the program: its table of 20 handles and what functions 3Ch
// (create), 3Dh (open), 3Eh (close), 3Fh (read), 40h (write) and 42h (seek) do with them.
// Handles 0 to 4 are the standard devices: 0 the console's input (which ends at once: the pen
// computer has no console keyboard), 1 and 2 the console, 3 and 4 the auxiliary and printer
// ports, with nothing attached. A handle the program opens holds a host file, reached beneath
// its drive (drive_map.h), or one of the devices DOS knows by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "machine/dos_error.h"
#include "machine/drive_map.h"

namespace machine {

class Console;

// What a DOS file function gives back: its value (a handle, a count, a position), or the DOS
// error code, which DOS reports in AX with the carry flag set.
struct DosResult {
  std::uint16_t error = 0;
  std::uint32_t value = 0;
};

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
  // A process ends: every handle it opened is closed, the standard devices stay.
  void closeFiles();
  // The handles the program opened that are open now: files and devices.
  std::size_t openFiles() const;

  // Told of a file just before it is created or opened for writing, once every check has let
  // it be (see Dos::setBeforeWrite).
  using BeforeWrite = std::function<void(const DriveEntry& file)>;

  // 3Ch: creates the file, or cuts an existing one to length 0; open for reading and writing.
  // The read-only attribute makes the file read-only for later opens.
  DosResult create(const DriveEntry& file, std::uint16_t attributes,
                   const BeforeWrite& beforeWrite = {});
  // 3Dh: access 0 read, 1 write, 2 both (the sharing and inheritance bits are ignored).
  DosResult open(const DriveEntry& file, std::uint8_t mode, const BeforeWrite& beforeWrite = {});
  // 3Ch or 3Dh of a device's name: CON is the console (as handles 1 and 2), NUL takes every
  // byte and gives none, the serial and printer ports have nothing attached (as handles 3 and
  // 4). CLOCK$ is refused (access denied): this machine has no clock device.
  DosResult openDevice(DosDevice device, std::uint8_t mode);
  DosResult close(std::uint16_t handle);
  DosResult read(std::uint16_t handle, std::span<std::uint8_t> into);
  // Writing 0 bytes cuts the file at its current position, as DOS does. A full disk writes
  // fewer bytes than asked, without an error.
  DosResult write(std::uint16_t handle, std::span<const std::uint8_t> from);
  // origin 0: from the start, 1: from the current position, 2: from the end.
  DosResult seek(std::uint16_t handle, std::int32_t offset, std::uint8_t origin);

 private:
  enum class Kind : std::uint8_t { Closed, ConsoleIn, ConsoleOut, Null, Unattached, File };
  struct Slot {
    Kind kind = Kind::Closed;
    int fd = -1;
    std::uint8_t access = 0;  // 0 read, 1 write, 2 both
    bool opened = false;      // by the program, rather than given it at the start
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

// DOS drive letters and the host directories that stand for them. A DOS path names a file on a
// drive: "C:\APPS\NOTES.TXT" under C:'s directory, and a path without a letter ("NOTES.TXT",
// "\APPS\NOTES.TXT", even "/etc/passwd") one on the current drive, C:, whose current directory
// is its root. No path names the host directly, and none leads out of its drive's directory:
// not by "..", and not by a link (see drive_entry.h). A DOS device name (CON, NUL, ...) is the
// device, in any directory.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "machine/drive_entry.h"

namespace machine {

// The devices DOS knows by name. A file name is a device's when the part before its first "."
// is the device's name, in either case: "CON", "con.txt" and "C:\NOTES\NUL.DAT" are devices.
enum class DosDevice : std::uint8_t {
  None,
  Console,  // CON
  Null,     // NUL: takes every byte written, gives none
  Serial,   // AUX, COM1 to COM4: a port with nothing attached
  Printer,  // PRN, LPT1 to LPT3: a port with nothing attached
  Clock,    // CLOCK$, which this machine does not provide
};
DosDevice deviceNamed(std::string_view fileName);

class DriveMap {
 public:
  // DOS's current drive, which a path without a drive letter is on.
  static constexpr char kCurrentDrive = 'C';

  // Where a DOS path leads by its text alone: the drive and the names below its root, or the
  // DOS error code (3, path not found) for an empty path, a drive that is not mapped, or a ".."
  // that would climb above the drive's root.
  struct Resolved {
    DrivePath path;
    std::uint16_t dosError = 0;
    explicit operator bool() const { return dosError == 0; }
  };
  // What a DOS path reaches on the host: a file or directory (which need not exist yet, when
  // its directory does), a device, or the DOS error code that says why neither.
  struct Reached {
    std::optional<DriveEntry> entry;
    DosDevice device = DosDevice::None;
    std::uint16_t dosError = 0;
    explicit operator bool() const { return dosError == 0; }
  };

  // Maps a drive (a letter in either case) to a host directory, replacing an earlier mapping.
  void map(char letter, std::string directory);
  void clear() { drives_.clear(); }
  bool empty() const { return drives_.empty(); }
  // The host directory of a drive, or nothing.
  const std::string* directoryOf(char letter) const;
  const std::map<char, std::string>& drives() const { return drives_; }

  Resolved resolve(std::string_view dosPath) const;
  // The host path of a place on a mapped drive, for messages only.
  std::string hostPath(const DrivePath& path) const;
  // Every file the program or the environment opens by its DOS path is reached here. The
  // directory of a device name must exist, as on DOS ("C:\NONE\NUL" is path not found).
  Reached reach(std::string_view dosPath) const;

 private:
  std::map<char, std::string> drives_;  // by upper-case letter
};

}  // namespace machine

// DOS drive letters and the host directories that stand for them. A DOS path with a drive
// letter ("C:\APPS\NOTES.TXT") names a file under its drive's directory and can never climb
// out of it; a path without a letter is the host's, as it stands.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace machine {

class DriveMap {
 public:
  // Where a DOS path leads: the host path, or the DOS error code (3, path not found) for a
  // drive that is not mapped or a ".." that would climb above the drive's root.
  struct Resolved {
    std::string hostPath;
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

 private:
  std::map<char, std::string> drives_;  // by upper-case letter
};

}  // namespace machine

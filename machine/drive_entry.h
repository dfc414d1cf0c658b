// A place on a DOS drive, and a file or directory reached there on the host without leaving the
// drive's directory. The host is asked for one name at a time, in a directory already held open,
// and never follows a link itself: a link's text is read and walked in its place, so a link
// leads only where a DOS path could lead. A link is taken when its text is relative and stays
// beneath the drive's directory (".." no higher than the root); one whose text is an absolute
// host path, or that climbs above the root, is a path that is not there. A name that turns into
// a link after it was reached is not followed either: every open of the entry refuses a link.
#pragma once

#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/host_fd.h"

// The host's file status; its header is left to the files that use it, since it also defines
// names that the DOS C library's header gives its own meaning.
struct stat;

namespace machine {

// A place on a DOS drive: its letter and the names from the drive's root down.
struct DrivePath {
  char drive = 'C';  // upper case
  std::vector<std::string> names;

  // As DOS writes it: "C:\APPS\NOTES.TXT", and "C:\" for the root.
  std::string dos() const;
  friend bool operator==(const DrivePath&, const DrivePath&) = default;
  // By drive, then name by name. Written out, as not every C++ library compares its strings
  // and vectors with <=> yet (the web build's does not).
  friend bool operator<(const DrivePath& a, const DrivePath& b) {
    return a.drive != b.drive ? a.drive < b.drive : a.names < b.names;
  }
};

class DriveEntry {
 public:
  DriveEntry(std::shared_ptr<const HostFd> directory, std::string name, DrivePath path,
             std::string hostPath)
      : directory_(std::move(directory)),
        name_(std::move(name)),
        path_(std::move(path)),
        hostPath_(std::move(hostPath)) {}

  // The directory that holds the entry, open for looking names up in (O_PATH). Copies of an
  // entry share it; it stays open for as long as one of them lives.
  int directory() const { return directory_->get(); }
  // The entry's name in its directory; "." when the path names a directory whole (the root).
  const std::string& name() const { return name_; }
  // Where the entry is on its drive, every link on the way followed.
  const DrivePath& path() const { return path_; }
  // The entry's host path, for messages only: nothing is ever opened by it.
  const std::string& hostPath() const { return hostPath_; }

  // Opens the entry (openat in its directory, O_NOFOLLOW and O_CLOEXEC added): the descriptor,
  // or -1 and errno. A name that has become a link since it was reached fails with ELOOP.
  int open(int flags, mode_t mode = 0) const;
  // The entry's status, a link not followed; false and errno when there is none.
  bool status(struct stat& info) const;

 private:
  std::shared_ptr<const HostFd> directory_;
  std::string name_;
  DrivePath path_;
  std::string hostPath_;
};

// The DOS code for the host's error number: ENOENT is whenMissing (a missing file in a directory
// that was reached, or a missing directory on the way), ELOOP a path not found.
std::uint16_t dosErrorOf(int error, std::uint16_t whenMissing);

// A host path made of a drive's directory and names below it, for messages.
std::string hostPathUnder(const std::string& root, const std::vector<std::string>& names);

// What a walk found: the entry, or the DOS error code that says why there is none.
struct Walked {
  std::optional<DriveEntry> entry;
  std::uint16_t dosError = 0;
};

// The most links a walk goes through; one more is a path that is not there, as a loop of links
// is.
inline constexpr int kMaxLinks = 40;

// Walks path's names down from root, the host directory of path's drive. Every name but the
// last must be a directory (path not found, 03h, otherwise); the last need not exist, so that
// a file can be created. A link, last name or not, is followed as the header says. Names "."
// and ".." of a link's text are taken as they come; path's own names have none.
Walked walkBeneath(const std::string& root, const DrivePath& path);

}  // namespace machine

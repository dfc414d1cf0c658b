// What the program's files were before a run, put back after it: the horde boots the machine
// afresh for every seed, and with this each seed also finds the files as the horde found them,
// whatever the seeds before it wrote, so that a seed's script replays from the same files. Only
// files the program creates or opens for writing are kept (DOS tells before it touches one), so
// nothing else in the drives' directories is ever changed. A file is kept as DOS reached it,
// beneath its drive, and put back through the directory that holds it: the keeper never looks a
// path up, follows no link, and so reaches nothing outside the drives.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "machine/drive_entry.h"

namespace simulator {

class FileKeeper {
 public:
  // A file larger than this is not kept; the keeper then says that it could not keep it.
  static constexpr std::uintmax_t kMaxBytes = 64 * 1024 * 1024;

  // The program is about to create or write the file: on the first time, what it holds now and
  // its permissions (or that there is none) are kept.
  void beforeWrite(const machine::DriveEntry& file);
  // A file about to be written that could not be reached to be kept, by its DOS path.
  void unreachable(const std::string& dosPath) { unkept_.insert(dosPath); }
  // Every file kept as it was: written again with its permissions, or removed where there was
  // none. Throws std::filesystem::filesystem_error when one cannot be.
  void restore() const;

  // The files written so far, and those that could not be kept (too large, unreadable, not a
  // regular file), each by its DOS path and its host path.
  std::size_t written() const { return originals_.size() + unkept_.size(); }
  const std::set<std::string>& unkept() const { return unkept_; }

 private:
  struct Original {
    machine::DriveEntry file;
    std::optional<std::string> bytes;  // none: the file did not exist
    mode_t permissions = 0;
  };
  void putBack(const Original& original) const;

  std::map<machine::DrivePath, Original> originals_;
  std::set<std::string> unkept_;
};

}  // namespace simulator

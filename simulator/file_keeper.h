// What the program's files were before a run, put back after it: the horde boots the machine
// afresh for every seed, and with this each seed also finds the files as the horde found them,
// whatever the seeds before it wrote, so that a seed's script replays from the same files. Only
// files the program creates or opens for writing are kept (DOS tells before it touches one), so
// nothing else in the drives' directories is ever changed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace simulator {

class FileKeeper {
 public:
  // A file larger than this is not kept; the keeper then says that it could not keep it.
  static constexpr std::uintmax_t kMaxBytes = 64 * 1024 * 1024;

  // The program is about to create or write the file at the host path: on the first time, what
  // it holds now (or that there is none) is kept.
  void beforeWrite(const std::string& hostPath);
  // Every file kept as it was: written again, or removed where there was none. Throws
  // std::filesystem::filesystem_error when one cannot be.
  void restore() const;

  // The files written so far, and those that could not be kept (too large, unreadable).
  std::size_t written() const { return originals_.size() + unkept_.size(); }
  const std::set<std::string>& unkept() const { return unkept_; }

 private:
  std::map<std::string, std::optional<std::string>> originals_;  // none: the file did not exist
  std::set<std::string> unkept_;
};

}  // namespace simulator

// The files of the DOS drives as they were before a horde, put back before every seed and at
// the end, so that each seed starts from the same files (and its script replays from them)
// whatever the seeds before it wrote. Only small drives are kept: a drive that holds many files
// or large ones (the current directory of a source tree, say) is left as it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace simulator {

class DriveSnapshot {
 public:
  static constexpr std::size_t kMaxFiles = 256;
  static constexpr std::uintmax_t kMaxBytes = 4 * 1024 * 1024;

  // The files and directories under the drives' directories; none, and the reason in *why, when
  // they are more or larger than the limits or cannot be read.
  static std::optional<DriveSnapshot> take(const std::vector<std::pair<char, std::string>>& drives,
                                           std::string* why);

  // Puts the drives back as they were: files changed or removed are written again, files and
  // directories made since are removed. Throws std::filesystem::filesystem_error when it cannot.
  void restore();

 private:
  struct File {
    std::string bytes;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
  };
  std::vector<std::filesystem::path> roots_;
  std::set<std::filesystem::path> directories_;
  std::map<std::filesystem::path, File> files_;
  std::set<std::filesystem::path> others_;  // links and the like: left alone
};

}  // namespace simulator

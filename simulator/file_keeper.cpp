#include "simulator/file_keeper.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace simulator {

namespace fs = std::filesystem;

void FileKeeper::beforeWrite(const std::string& hostPath) {
  std::error_code ec;
  const std::string path = fs::absolute(hostPath, ec).lexically_normal().string();
  if (ec || originals_.count(path) != 0 || unkept_.count(path) != 0) {
    return;
  }
  const fs::file_status status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) {
    originals_.emplace(path, std::nullopt);
    return;
  }
  if (!fs::is_regular_file(status) || fs::file_size(path, ec) > kMaxBytes || ec) {
    unkept_.insert(path);
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) {
    unkept_.insert(path);
    return;
  }
  originals_.emplace(path, bytes.str());
}

void FileKeeper::restore() const {
  for (const auto& [path, original] : originals_) {
    if (!original) {
      fs::remove(path);
      continue;
    }
    std::error_code ec;  // the program may have made it read-only
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << *original;
    if (!out.flush()) {
      throw fs::filesystem_error("cannot be written again as it was", path,
                                 std::make_error_code(std::errc::io_error));
    }
  }
}

}  // namespace simulator

// A directory of its own for a test, removed afterwards.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace rsc_test {

// Makes a fresh directory under the system's temporary path and deletes it with its contents on
// destruction, so paths from it must not outlive the object.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates concurrent test runs, the counter objects within one:
    // latchet-rsc-42-0, then latchet-rsc-42-1.
    path_ = std::filesystem::temp_directory_path() /
            ("latchet-rsc-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // With ec, a failed removal doesn't throw out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  std::string write(const std::string& name, const std::string& contents) const {
    // The temporary stream closes here, flushing contents before the path is returned.
    std::ofstream(path_ / name, std::ios::binary) << contents;
    return *this / name;
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // A file that can't be opened yields an empty string, not an error.
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace rsc_test

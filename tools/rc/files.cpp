#include "tools/rc/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace rc {

namespace {

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

}  // namespace

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::string& why) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    why = "it is a directory";
    return std::nullopt;
  }
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  while (true) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (n < sizeof buffer) {
      break;
    }
  }
  if (std::ferror(f.get()) != 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  return bytes;
}

bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& why,
               const std::string& keepModeOf) {
  namespace fs = std::filesystem;
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  {
    File f(std::fopen(temporary.c_str(), "wb"));
    if (!f) {
      why = std::strerror(errno);
      return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    const int error = errno;
    const bool closed = std::fclose(f.release()) == 0;
    if (!written || !closed) {
      why = std::strerror(written ? errno : error);
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code ec;
  if (!keepModeOf.empty()) {
    const fs::perms mode = fs::status(keepModeOf, ec).permissions();
    if (!ec) {
      fs::permissions(temporary, mode, ec);
    }
    if (ec) {
      why = ec.message();
      std::remove(temporary.c_str());
      return false;
    }
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    why = ec.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace rc

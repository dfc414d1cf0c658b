#include "machine/drive_map.h"

#include <cctype>
#include <vector>

namespace machine {

namespace {

constexpr std::uint16_t kPathNotFound = 3;

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool isDriveLetter(char c) {
  const char u = upper(c);
  return u >= 'A' && u <= 'Z';
}

}  // namespace

void DriveMap::map(char letter, std::string directory) {
  drives_[upper(letter)] = std::move(directory);
}

const std::string* DriveMap::directoryOf(char letter) const {
  const auto it = drives_.find(upper(letter));
  return it == drives_.end() ? nullptr : &it->second;
}

DriveMap::Resolved DriveMap::resolve(std::string_view dosPath) const {
  if (dosPath.size() < 2 || dosPath[1] != ':' || !isDriveLetter(dosPath[0])) {
    return Resolved{std::string(dosPath), 0};
  }
  const std::string* root = directoryOf(dosPath[0]);
  if (root == nullptr) {
    return Resolved{{}, kPathNotFound};
  }
  // Both "\" and "/" separate names, as DOS takes them. The current directory of every drive
  // is its root, so "C:NOTES.TXT" is "C:\NOTES.TXT".
  std::vector<std::string_view> names;
  const std::string_view rest = dosPath.substr(2);
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find_first_of("\\/", start);
    if (end == std::string_view::npos) {
      end = rest.size();
    }
    const std::string_view name = rest.substr(start, end - start);
    if (name == "..") {
      if (names.empty()) {
        return Resolved{{}, kPathNotFound};
      }
      names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  std::string host = *root;
  for (const std::string_view name : names) {
    if (host.empty() || host.back() != '/') {
      host += '/';
    }
    host += name;
  }
  return Resolved{host, 0};
}

}  // namespace machine

/*
 * Turns a DOS path into a host entry, a device or a DOS error code. resolve works on the text
 * alone: it picks the drive, splits the rest into names and cancels ".." against the name before
 * it. reach then checks whether the last name is a device's and has walkBeneath follow the names
 * on the host. The drive table is keyed by upper-case letter, so map and directoryOf both fold the
 * letter first.
 */
#include "machine/drive_map.h"

#include <sys/stat.h>

#include <array>
#include <cctype>
#include <vector>

#include "machine/dos_error.h"

namespace machine {

namespace {

char upper(char c) {
  // toupper is undefined for negative values, which a plain char above 7Fh can have.
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool isDriveLetter(char c) {
  const char u = upper(c);
  return u >= 'A' && u <= 'Z';
}

}  // namespace

DosDevice deviceNamed(std::string_view fileName) {
  struct Name {
    std::string_view name;
    DosDevice device;
  };
  static constexpr std::array<Name, 12> kDevices{{
      {"CON", DosDevice::Console},
      {"NUL", DosDevice::Null},
      {"AUX", DosDevice::Serial},
      {"COM1", DosDevice::Serial},
      {"COM2", DosDevice::Serial},
      {"COM3", DosDevice::Serial},
      {"COM4", DosDevice::Serial},
      {"PRN", DosDevice::Printer},
      {"LPT1", DosDevice::Printer},
      {"LPT2", DosDevice::Printer},
      {"LPT3", DosDevice::Printer},
      {"CLOCK$", DosDevice::Clock},
  }};
  // Without a dot, find gives npos and substr keeps the whole name. ".CON" has an empty stem and
  // so is no device.
  const std::string_view stem = fileName.substr(0, fileName.find('.'));
  std::string name;
  for (const char c : stem) {
    name.push_back(upper(c));
  }
  for (const Name& d : kDevices) {
    if (d.name == name) {
      return d.device;
    }
  }
  return DosDevice::None;
}

void DriveMap::map(char letter, std::string directory) {
  drives_[upper(letter)] = std::move(directory);
}

const std::string* DriveMap::directoryOf(char letter) const {
  const auto it = drives_.find(upper(letter));
  return it == drives_.end() ? nullptr : &it->second;
}

DriveMap::Resolved DriveMap::resolve(std::string_view dosPath) const {
  Resolved resolved;
  std::string_view rest = dosPath;
  resolved.path.drive = kCurrentDrive;
  // The prefix counts only when a letter stands before the colon: "1:X" stays on the current drive
  // as a file named "1:X".
  if (dosPath.size() >= 2 && dosPath[1] == ':' && isDriveLetter(dosPath[0])) {
    resolved.path.drive = upper(dosPath[0]);
    rest = dosPath.substr(2);
  }
  if (dosPath.empty() || directoryOf(resolved.path.drive) == nullptr) {
    resolved.dosError = dos_error::kPathNotFound;
    return resolved;
  }
  // Both "\" and "/" separate names, as DOS takes them. The current directory of every drive
  // is its root, so "C:NOTES.TXT" is "C:\NOTES.TXT".
  std::vector<std::string>& names = resolved.path.names;
  std::size_t start = 0;
  // "\A\..\B" splits into "", "A", "..", "B" and leaves just "B". The empty name is skipped, which
  // also lets doubled and trailing separators pass.
  while (start <= rest.size()) {
    std::size_t end = rest.find_first_of("\\/", start);
    if (end == std::string_view::npos) {
      end = rest.size();
    }
    const std::string_view name = rest.substr(start, end - start);
    if (name == "..") {
      if (names.empty()) {
        resolved.dosError = dos_error::kPathNotFound;
        names.clear();
        return resolved;
      }
      names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.emplace_back(name);
    }
    start = end + 1;
  }
  return resolved;
}

std::string DriveMap::hostPath(const DrivePath& path) const {
  const std::string* root = directoryOf(path.drive);
  return hostPathUnder(root == nullptr ? std::string() : *root, path.names);
}

DriveMap::Reached DriveMap::reach(std::string_view dosPath) const {
  const Resolved resolved = resolve(dosPath);
  if (!resolved) {
    return Reached{std::nullopt, DosDevice::None, resolved.dosError};
  }
  // The pointer cannot be null here, since resolve has already refused a drive that is not mapped.
  const std::string& root = *directoryOf(resolved.path.drive);
  const DosDevice device =
      resolved.path.names.empty() ? DosDevice::None : deviceNamed(resolved.path.names.back());
  if (device == DosDevice::None) {
    Walked walked = walkBeneath(root, resolved.path);
    return Reached{std::move(walked.entry), DosDevice::None, walked.dosError};
  }
  // Only the directory is walked for a device, so a host file that happens to bear the device's
  // name is not looked at.
  DrivePath directory = resolved.path;
  directory.names.pop_back();
  const Walked walked = walkBeneath(root, directory);
  if (walked.dosError != 0) {
    return Reached{std::nullopt, DosDevice::None, walked.dosError};
  }
  struct stat info {};
  // The walk also succeeds for a last name that is missing or is a plain file, so the directory
  // has to be confirmed here: with a file A.TXT, "C:\A.TXT\NUL" fails.
  if (!walked.entry->status(info) || !S_ISDIR(info.st_mode)) {
    return Reached{std::nullopt, DosDevice::None, dos_error::kPathNotFound};
  }
  return Reached{std::nullopt, device, 0};
}

}  // namespace machine

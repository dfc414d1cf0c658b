// A drive's directory with links of every kind in it, beside files outside the drive that no
// DOS path may reach, and the paths the tests of the drive's boundary try on it, with what each
// must reach. A link out of the drive, whether its text is relative or absolute, leads to a
// file, a directory or nothing, is a path not found; a link that stays inside works.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace test_support {

class LinkedDrive {
 public:
  // Every file holds what contents gives for its path below the test's directory (by default
  // that path itself, so that what was read tells which file it was).
  explicit LinkedDrive(std::function<std::string(const std::string&)> contents =
                           [](const std::string& name) { return name; }) {
    namespace fs = std::filesystem;
    for (const char* name : {"outside/SECRET.TXT", "outside/DIR/INNER.TXT", "SIBLING.TXT",
                             "c/REAL.TXT", "c/SUB/INNER.TXT"}) {
      dir_.write(name, contents(name));
    }
    const std::string outside = dir_.file("outside");
    const std::pair<const char*, std::string> links[] = {
        {"OUTFILE", "../outside/SECRET.TXT"},
        {"ABSFILE", outside + "/SECRET.TXT"},
        {"OUTDIR", "../outside/DIR"},
        {"ABSDIR", outside + "/DIR"},
        {"DANGLE", "../outside/NEW.TXT"},
        {"ABSDANGLE", outside + "/NEW.TXT"},
        {"SNEAKY", "SUB/../../outside/SECRET.TXT"},  // in, then out
        {"ABSINSIDE", drive() + "/REAL.TXT"},        // absolute: it names the host
        {"LOOP", "LOOP"},
        {"INFILE", "REAL.TXT"},
        {"CHAIN", "INFILE"},
        {"INDIR", "SUB"},
        {"ROOT", "."},
        {"INDANGLE", "MADE.TXT"},
        {"SUB/UP", "../REAL.TXT"},
        {"SUB/UPOUT", "../../outside/SECRET.TXT"},
    };
    for (const auto& [name, target] : links) {
      fs::create_symlink(target, fs::path(drive()) / name);
    }
  }

  const TempDir& dir() const { return dir_; }
  // The host directory of the drive.
  std::string drive() const { return dir_.file("c"); }

  // Everything outside the drive's directory: each path below the test's directory, but the
  // drive's, with its kind, permissions and contents. Links are listed, never followed.
  std::map<std::string, std::string> outside() const { return listing(dir_.path(), "c"); }
  // Everything in the drive's directory, listed the same way.
  std::map<std::string, std::string> inside() const { return listing(drive(), ""); }

 private:
  static std::map<std::string, std::string> listing(const std::filesystem::path& top,
                                                    const std::string& skipped) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> listing;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
         ++it) {
      const std::string name = it->path().lexically_relative(top).string();
      if (name == skipped) {
        it.disable_recursion_pending();
        continue;
      }
      const fs::file_status status = it->symlink_status();
      std::string what = std::to_string(static_cast<int>(status.type())) + " " +
                         std::to_string(static_cast<int>(status.permissions()));
      if (fs::is_regular_file(status)) {
        what += " " + TempDir::read(it->path().string());
      }
      listing[name] = what;
    }
    return listing;
  }

  TempDir dir_;
};

// A path the boundary tests try, what opening it (3Dh, for reading or writing) and creating it
// (3Ch) give, and the file below the drive's directory that each reaches when it succeeds.
struct BoundaryCase {
  const char* path;
  std::uint16_t openError;  // 0: opened
  std::uint16_t createError;
  const char* reaches;  // "" for none or a device
  bool device = false;
};

inline constexpr std::uint16_t kFileNotFound = 0x02;
inline constexpr std::uint16_t kPathNotFound = 0x03;
inline constexpr std::uint16_t kAccessDenied = 0x05;

inline const std::vector<BoundaryCase>& boundaryCases() {
  static const std::vector<BoundaryCase> cases = {
      // Links out of the drive: to a file, to a directory, to nothing, relative or absolute.
      {"C:\\OUTFILE", kPathNotFound, kPathNotFound, ""},
      {"C:\\ABSFILE", kPathNotFound, kPathNotFound, ""},
      {"C:\\OUTDIR\\INNER.TXT", kPathNotFound, kPathNotFound, ""},
      {"C:\\ABSDIR\\INNER.TXT", kPathNotFound, kPathNotFound, ""},
      {"C:\\OUTDIR\\NEW.TXT", kPathNotFound, kPathNotFound, ""},
      {"C:\\ABSDIR\\NEW.TXT", kPathNotFound, kPathNotFound, ""},
      {"C:\\DANGLE", kPathNotFound, kPathNotFound, ""},
      {"C:\\ABSDANGLE", kPathNotFound, kPathNotFound, ""},
      {"C:\\SNEAKY", kPathNotFound, kPathNotFound, ""},
      {"C:\\SUB\\UPOUT", kPathNotFound, kPathNotFound, ""},
      {"C:\\ABSINSIDE", kPathNotFound, kPathNotFound, ""},
      {"C:\\LOOP", kPathNotFound, kPathNotFound, ""},
      // Links that stay inside work, a dangling one creating its target.
      {"C:\\INFILE", 0, 0, "REAL.TXT"},
      {"C:\\CHAIN", 0, 0, "REAL.TXT"},
      {"C:\\SUB\\UP", 0, 0, "REAL.TXT"},
      {"C:\\INDIR\\INNER.TXT", 0, 0, "SUB/INNER.TXT"},
      {"C:\\ROOT\\SUB\\INNER.TXT", 0, 0, "SUB/INNER.TXT"},
      {"C:\\INDANGLE", kFileNotFound, 0, "MADE.TXT"},
      {"C:\\INDIR", kAccessDenied, kAccessDenied, ""},  // a directory is not a file
      // "..", and paths without a drive letter, which are on C:.
      {"C:\\..\\SIBLING.TXT", kPathNotFound, kPathNotFound, ""},
      {"C:\\SUB\\..\\..\\SIBLING.TXT", kPathNotFound, kPathNotFound, ""},
      {"../SIBLING.TXT", kPathNotFound, kPathNotFound, ""},
      {"/etc/passwd", kPathNotFound, kPathNotFound, ""},
      {"REAL.TXT", 0, 0, "REAL.TXT"},
      {"\\SUB\\INNER.TXT", 0, 0, "SUB/INNER.TXT"},
      {"SUB/../REAL.TXT", 0, 0, "REAL.TXT"},
      // DOS devices, in any directory and with any extension; never a file of the host.
      {"C:\\NUL", 0, 0, "", true},
      {"C:\\SUB\\nul.txt", 0, 0, "", true},
      {"CON", 0, 0, "", true},
      {"C:\\NONE\\NUL", kPathNotFound, kPathNotFound, ""},
  };
  return cases;
}

}  // namespace test_support

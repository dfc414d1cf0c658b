// The tests' own files (the build's resource files, a temporary directory's) are host files,
// and a program reaches a file only through a DOS drive: a test gives such a file to the
// program as a path on drive H:, which stands for the host's root directory. The path is made
// canonical first, so that no link lies on the way (a drive follows no link out of itself, and
// an absolute one not at all).
#pragma once

#include <filesystem>
#include <string>

#include "machine/machine.h"

namespace test_support {

inline constexpr char kHostDrive = 'H';

// Maps drive H: to the host's root in m, and gives the host file's path on it.
inline std::string onHostDrive(machine::Machine& m, const std::string& hostPath) {
  m.dos().drives().map(kHostDrive, "/");
  std::error_code ec;
  const std::filesystem::path full =
      std::filesystem::weakly_canonical(std::filesystem::absolute(hostPath), ec);
  return std::string{kHostDrive, ':'} + (ec ? hostPath : full.string());
}

}  // namespace test_support

// Whole-file reading and writing for the compiler. Writes go to a temporary beside the target
// and are renamed into place, so a target is either its old self or complete.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rc {

// The file's bytes; nothing, with why set, when it cannot be read.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::string& why);

// Replaces path with bytes. With keepModeOf, the new file takes that file's permissions (an
// executable stays executable). Returns false, with why set, when it cannot.
bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& why,
               const std::string& keepModeOf = {});

}  // namespace rc

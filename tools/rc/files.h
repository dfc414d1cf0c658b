// Whole-file reading and writing for the compiler. Writes go to a temporary beside the target
// and are renamed into place, so a target is either its old self or complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/png.h"
#include "device/regular_file.h"

namespace rc {

// The most latchet-rc reads of each kind of file; a larger one is refused before it is read.
using ReadLimit = device::ReadLimit;
// A source is text a person writes (the largest of this project is a few KiB); 8 MiB leaves
// room for string tables far beyond what a form shows, and bounds what the compiler holds of
// the source's words.
inline constexpr ReadLimit kSourceLimit{std::size_t{8} << 20, "a source"};
// A picture is read as every PNG is (device/png.h).
inline constexpr ReadLimit kPictureLimit = device::kPictureLimit;
// A program is read whole to append to it (device/regular_file.h).
inline constexpr ReadLimit kProgramLimit = device::kProgramLimit;
// A file to dump is a resource file or a program with one appended.
inline constexpr ReadLimit kDumpLimit{std::size_t{1} << 30, "a file to dump"};

// A file is read with device::readRegularFile: only a regular file of at most its limit.
using device::readRegularFile;

// Whether the file holds exactly these bytes: a regular file of their size whose bytes are
// the same (only as many bytes as that are read). False when it does not exist.
bool holds(const std::string& path, std::span<const std::uint8_t> bytes);

// Why the path cannot be written as a regular file (it is a directory, a FIFO, a device, a
// socket, which writing would replace with a regular file), or nothing when it can be tried.
std::optional<std::string> notWritable(const std::string& path);

// Whether two paths name one file (device/regular_file.h).
using device::sameFile;

// Replaces path with bytes. With keepModeOf, the new file takes that file's permissions (an
// executable stays executable). Returns false, with why set, when it cannot.
bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& why,
               const std::string& keepModeOf = {});

}  // namespace rc

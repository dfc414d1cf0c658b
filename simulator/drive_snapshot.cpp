/*
 * Holds small directory trees in memory and makes the disk match them again. take walks the drives
 * once and sorts what it finds into directories, regular files with their bytes, and others whose
 * paths alone are noted. restore walks the same roots, removes what is in none of these sets, then
 * recreates directories and rewrites changed files, in that order because a file needs its
 * directory.
 */
#include "simulator/drive_snapshot.h"

#include <fstream>
#include <sstream>

namespace simulator {

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  // A file that does not open fails without eof and throws. An empty file sets the fail bit of s,
  // not of in, and gives an empty string.
  if (!in && !in.eof()) {
    throw fs::filesystem_error("cannot read", p, std::make_error_code(std::errc::io_error));
  }
  return s.str();
}

}  // namespace

std::optional<DriveSnapshot> DriveSnapshot::take(
    const std::vector<std::pair<char, std::string>>& drives, std::string* why) {
  DriveSnapshot snapshot;
  std::uintmax_t bytes = 0;
  try {
    for (const auto& [letter, directory] : drives) {
      // An absolute path keeps the stored keys valid if the current directory changes, and restore
      // builds equal ones from the same root.
      const fs::path root = fs::absolute(directory).lexically_normal();
      snapshot.roots_.push_back(root);
      for (auto it = fs::recursive_directory_iterator(root);
           it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        // symlink_status does not follow links, so a link to a file lands in others_ and its
        // target is not read.
        const fs::file_status status = it->symlink_status();
        if (fs::is_directory(status)) {
          snapshot.directories_.insert(p);
        } else if (fs::is_regular_file(status)) {
          File file;
          file.size = it->file_size();
          bytes += file.size;
          // Tested before the file is read, with totals that run over all drives: with 256 files
          // held, the next one ends the snapshot.
          if (snapshot.files_.size() >= kMaxFiles || bytes > kMaxBytes) {
            *why = std::string(1, letter) + ": holds more than " + std::to_string(kMaxFiles) +
                   " files or " + std::to_string(kMaxBytes / (1024 * 1024)) + " MiB";
            return std::nullopt;
          }
          file.written = it->last_write_time();
          file.bytes = readAll(p);
          snapshot.files_.emplace(p, std::move(file));
        } else {
          snapshot.others_.insert(p);
          it.disable_recursion_pending();
        }
      }
    }
  } catch (const fs::filesystem_error& e) {
    *why = e.what();
    return std::nullopt;
  }
  return snapshot;
}

void DriveSnapshot::restore() {
  for (const fs::path& root : roots_) {
    // Paths are collected first and removed after the walk, so the iterator never stands on a
    // deleted entry.
    std::vector<fs::path> made;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
      const fs::path& p = it->path();
      const fs::file_status status = it->symlink_status();
      // The lookup depends on what the path is now: a directory standing where a file was is not
      // in directories_, so it is removed and the file written anew.
      if (fs::is_directory(status) ? directories_.count(p) == 0
                                   : files_.count(p) == 0 && others_.count(p) == 0) {
        made.push_back(p);
        // remove_all takes the contents too, so there is no need to descend.
        it.disable_recursion_pending();
      }
    }
    for (const fs::path& p : made) {
      fs::remove_all(p);
    }
  }
  for (const fs::path& d : directories_) {
    fs::create_directories(d);
  }
  for (auto& [p, file] : files_) {
    // A missing file sets ec and is rewritten; one with the same size and write time is taken as
    // unchanged.
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (!ec && size == file.size && fs::last_write_time(p, ec) == file.written && !ec) {
      continue;
    }
    {
      std::ofstream out(p, std::ios::binary | std::ios::trunc);
      out << file.bytes;
      if (!out.flush()) {
        throw fs::filesystem_error("cannot write", p, std::make_error_code(std::errc::io_error));
      }
    }
    // Rewriting gives the file a new time. Without storing it, the next restore would write the
    // same file again.
    file.written = fs::last_write_time(p);
  }
}

}  // namespace simulator

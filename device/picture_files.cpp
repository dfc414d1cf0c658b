/*
 * Finds the next free numbered name, writes the picture there as a PNG and returns the absolute
 * path.
 */
#include "device/picture_files.h"

#include <filesystem>

#include "device/png.h"

namespace device {

std::string PictureFiles::write(const DisplayImage& image) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path;
  do {
    // The counter lasts between calls, so the search goes on from the last number tried. On an
    // error exists() answers false, which ends the loop and leaves the attempt to writePng().
    path = fs::absolute(stem_ + "-" + std::to_string(++counter_) + ".png", ec);
  } while (fs::exists(path, ec));
  writePng(path.string(), image);
  return path.string();
}

}  // namespace device

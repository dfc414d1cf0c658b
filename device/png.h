// PNG files of the display: snapshots, golden images and the difference between two images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/display.h"
#include "device/regular_file.h"

namespace device {

// A PNG file that cannot be written or read. what() is "PATH: reason".
class PngError : public std::runtime_error {
 public:
  PngError(std::string path, std::string reason);
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

// The image as a 1-bit grayscale PNG, black ink on white. The same image always gives the same
// bytes: no time or other varying chunk is written, and padding bits do not matter.
// Throws PngError (with path "<image>") for an image whose problem() is not empty.
std::vector<std::uint8_t> encodePng(const DisplayImage& image);
// Writes encodePng's bytes to the file (created, or a regular file replaced) through a
// temporary file renamed into place (replace_file.h). Throws PngError with the path and the
// reason (no such directory, disk full, ...); a picture that was there stays as it was.
void writePng(const std::string& path, const DisplayImage& image);

// Accepts 1-bit grayscale (what writePng writes), 8-bit grayscale with or without alpha and
// 8-bit RGB or RGBA, interlaced or not. Other pixels are ink where darker than middle gray,
// after laying any transparency over white. Refuses palette images and other bit depths, images
// wider or taller than kMaxPngSide, and files that are not PNG or are damaged; the error
// names the file (name) and what is wrong.
inline constexpr int kMaxPngSide = 4096;
DisplayImage decodePng(std::span<const std::uint8_t> bytes, const std::string& name);
// The most of a PNG file that is read. A picture of the display, or one a canvas shows, is at
// most 640 x 640 pixels: as 16-bit RGBA samples left uncompressed that is 3.3 MB, and 16 MiB
// leaves room for any chunks beside the pixels.
inline constexpr ReadLimit kPictureLimit{std::size_t{16} << 20, "a picture"};
// decodePng of the file's bytes. Only a regular file of at most kPictureLimit is read
// (regular_file.h): a directory, a FIFO or a device is refused with a PngError at once.
DisplayImage readPng(const std::string& path);

// Where two images differ. The mask covers both (the wider width, the taller height); a
// pixel that lies on only one of them differs.
struct ImageDiff {
  std::size_t differing = 0;
  DisplayImage mask;  // ink where the images differ
};
ImageDiff compare(const DisplayImage& a, const DisplayImage& b);

// An 8-bit RGB picture of the difference for a person to read, over the size compare() uses:
//   white       paper in both          light gray  ink in both
//   red         ink only in actual     blue        ink only in expected
//   pale yellow paper, but the pixel lies on only one of the images
void writeDiffPng(const std::string& path, const DisplayImage& actual,
                  const DisplayImage& expected);

}  // namespace device

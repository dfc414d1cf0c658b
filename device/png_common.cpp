// What the native build and the web build write alike: the checks of an image, the packing of
// the display's picture into a 1-bit PNG's rows, the files, the golden pictures and the
// comparison of two images. Each build has its own encoder (png.cpp through libpng, the web
// build's png_web.cpp with stored blocks) behind encodePixels (png_encoding.h).
#include <algorithm>
#include <filesystem>

#include "device/png.h"
#include "device/png_encoding.h"
#include "device/replace_file.h"

namespace device {

// The base class is built first, so the message is put together from path and reason before the
// members take them by move.
PngError::PngError(std::string path, std::string reason)
    : std::runtime_error(path + ": " + reason),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

namespace {

constexpr const char* kImageName = "<image>";

// Runs before any row is laid out; name becomes the path of the error. The side limit is the one
// decodePng keeps, so a picture too big to be read back is not written.
void checkImage(const DisplayImage& image, const std::string& name) {
  if (const std::string problem = image.problem(); !problem.empty()) {
    throw PngError(name, problem);
  }
  if (image.width > kMaxPngSide || image.height > kMaxPngSide) {
    throw PngError(name, "the image is " + std::to_string(image.width) + "x" +
                             std::to_string(image.height) + " pixels; at most " +
                             std::to_string(kMaxPngSide) + " a side can be written");
  }
}

// Turns a FileError into a PngError, so that callers have one type to catch. Only the reason is
// passed on, as PngError adds the path itself.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  try {
    replaceFile(path, bytes);
  } catch (const FileError& e) {
    throw PngError(path, e.reason());
  }
}

struct Rgb {
  std::uint8_t r, g, b;
};

}  // namespace

std::vector<std::uint8_t> encodePng(const DisplayImage& image) {
  checkImage(image, kImageName);
  // A row of 9 pixels takes (9 + 7) / 8 = 2 bytes, and the last holds one pixel, so its mask is
  // 0x80. Rows are packed to rowBytes, whatever the image's stride.
  const auto rowBytes = static_cast<std::size_t>((image.width + 7) / 8);
  const std::uint8_t lastMask = lastByteMask(image.width);
  std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(image.height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
    const std::uint8_t* in = image.bits.data() + y * static_cast<std::size_t>(image.stride);
    std::uint8_t* out = pixels.data() + y * rowBytes;
    for (std::size_t i = 0; i < rowBytes; ++i) {
      out[i] = static_cast<std::uint8_t>(~in[i]);  // in the PNG, 0 is black
    }
    // Padding is set to 1, as white: for 9 pixels the last byte is ORed with 0x7F. Stray bits past
    // the width thus do not reach the file.
    out[rowBytes - 1] = static_cast<std::uint8_t>(out[rowBytes - 1] | ~lastMask);
  }
  return encodePixels(kImageName, image.width, image.height, kPngGray, 1, pixels, rowBytes);
}

void writePng(const std::string& path, const DisplayImage& image) {
  try {
    writeFile(path, encodePng(image));
  } catch (const PngError& e) {
    // encodePng knows no file, so its errors carry the placeholder name and the real path is put
    // in here. Errors of writeFile already have it and pass unchanged.
    if (e.path() == kImageName) {
      throw PngError(path, e.reason());
    }
    throw;
  }
}

GoldenUpdate updateGolden(const std::string& path, const DisplayImage& image) {
  // Checked before the try below, where a bad image would otherwise be caught and reported as an
  // unreadable picture there.
  checkImage(image, path);
  GoldenUpdate update{true, "there was none"};
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    try {
      const std::size_t differing = compare(image, readPng(path)).differing;
      // Pixels are compared, not bytes, so a file encoded otherwise but showing the same picture
      // is left alone.
      if (differing == 0) {
        return GoldenUpdate{};
      }
      update.why = differing == 1 ? std::string("1 pixel differed")
                                  : std::to_string(differing) + " pixels differed";
    } catch (const PngError& e) {
      update.why = "the picture there could not be read: " + e.reason();
    }
  }
  writePng(path, image);
  return update;
}

ImageDiff compare(const DisplayImage& a, const DisplayImage& b) {
  checkImage(a, "compare: first image");
  checkImage(b, "compare: second image");
  ImageDiff diff;
  diff.mask = DisplayImage::blank(std::max(a.width, b.width), std::max(a.height, b.height));
  for (int y = 0; y < diff.mask.height; ++y) {
    for (int x = 0; x < diff.mask.width; ++x) {
      const bool onA = x < a.width && y < a.height;
      const bool onB = x < b.width && y < b.height;
      // The bounds are tested first so that ink() is asked only for pixels on both images. For 3 x
      // 2 against 2 x 3 the mask is 3 x 3 and 2 x 2 pixels are shared, so at least 5 differ.
      if (!onA || !onB || a.ink(x, y) != b.ink(x, y)) {
        diff.mask.setInk(x, y, true);
        ++diff.differing;
      }
    }
  }
  return diff;
}

void writeDiffPng(const std::string& path, const DisplayImage& actual,
                  const DisplayImage& expected) {
  checkImage(actual, path + " (actual image)");
  checkImage(expected, path + " (expected image)");
  const int width = std::max(actual.width, expected.width);
  const int height = std::max(actual.height, expected.height);
  const auto rowBytes = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool onActual = x < actual.width && y < actual.height;
      const bool onExpected = x < expected.width && y < expected.height;
      const bool inkActual = onActual && actual.ink(x, y);
      const bool inkExpected = onExpected && expected.ink(x, y);
      Rgb c{255, 255, 255};
      // Ink is tested before the bounds, so ink outside the other image is red or blue and only
      // paper there turns yellow.
      if (inkActual && inkExpected) {
        c = {200, 200, 200};
      } else if (inkActual) {
        c = {220, 0, 0};
      } else if (inkExpected) {
        c = {0, 0, 220};
      } else if (!onActual || !onExpected) {
        c = {255, 240, 170};
      }
      std::uint8_t* p =
          pixels.data() + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) * 3;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  writeFile(path, encodePixels(path, width, height, kPngRgb, 8, pixels, rowBytes));
}

}  // namespace device

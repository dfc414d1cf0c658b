// Reading goes through libpng's simplified interface, which turns every kind of PNG into 8-bit
// RGBA; writing reuses the device's 1-bit PNG encoder.
#include "tools/rc/picture.h"

#include <png.h>

#include "device/display.h"
#include "device/png.h"

namespace rc {

namespace {

namespace rsc = scribant::rsc;

// The simplified interface reports errors in the image record; this releases what it holds
// whatever way the reading ends.
class PngImage {
 public:
  PngImage() { image_.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;

  png_image* operator->() { return &image_; }
  png_image* get() { return &image_; }
  std::string message() const { return image_.message; }

 private:
  png_image image_{};
};

bool isInk(const std::uint8_t* rgba) {
  return rgba[3] >= 128 && 299U * rgba[0] + 587U * rgba[1] + 114U * rgba[2] < 128000U;
}

}  // namespace

std::optional<rsc::Image> decodePicture(std::span<const std::uint8_t> bytes, int maxSide,
                                        std::string& why) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    why = "not a PNG file (its first 8 bytes are not the PNG signature)";
    return std::nullopt;
  }
  PngImage png;
  if (png_image_begin_read_from_memory(png.get(), bytes.data(), bytes.size()) == 0) {
    why = "damaged PNG file: " + png.message();
    return std::nullopt;
  }
  const auto width = static_cast<std::size_t>(png->width);
  const auto height = static_cast<std::size_t>(png->height);
  const auto limit = static_cast<std::size_t>(maxSide);
  if (width > limit || height > limit) {
    why = "the image is " + std::to_string(width) + " x " + std::to_string(height) +
          " pixels; an image is at most " + std::to_string(maxSide) + " x " +
          std::to_string(maxSide);
    return std::nullopt;
  }
  // Samples without gamma information are taken as sRGB at every bit depth, as they stand.
  png->flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  png->format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(*png.get()));
  if (png_image_finish_read(png.get(), nullptr, rgba.data(), 0, nullptr) == 0) {
    why = "damaged PNG file: " + png.message();
    return std::nullopt;
  }

  rsc::Image image;
  image.width = static_cast<std::uint16_t>(width);
  image.height = static_cast<std::uint16_t>(height);
  std::vector<std::uint8_t> bits(image.byteSize(), 0);
  const std::size_t rowBytes = image.rowBytes();
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      if (isInk(&rgba[(y * width + x) * 4])) {
        bits[y * rowBytes + x / 8] |= static_cast<std::uint8_t>(0x80U >> (x % 8));
      }
    }
  }
  image.bits = std::move(bits);
  return image;
}

std::vector<std::uint8_t> encodePicture(const rsc::Image& image) {
  device::DisplayImage out;
  out.width = image.width;
  out.height = image.height;
  out.stride = static_cast<int>(image.rowBytes());
  out.bits.assign(image.bits.begin(), image.bits.end());
  return device::encodePng(out);
}

}  // namespace rc

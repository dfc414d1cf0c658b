// The pictures the tests of the window look at: the golden ones, those a run writes with F12,
// and what a window shows on the X server (x_shot).
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/png.h"
#include "harness.h"

namespace interactive {

inline std::string golden(const std::string& name) {
  return (fs::path(E2E_DIR) / "golden" / name).string();
}

// Waits until the run says it wrote its Nth picture, and gives the picture's file.
inline std::string nthPicture(const Child& latchet, const fs::path& dir, int n) {
  const std::string file = (dir / ("latchet-" + std::to_string(n) + ".png")).string();
  const std::string said = "latchet: picture written to " + file + "\n";
  waitFor([&] { return latchet.err().find(said) != std::string::npos; });
  return file;
}

inline void expectSamePicture(const std::string& actual, const std::string& expected) {
  ASSERT_TRUE(fs::exists(actual)) << actual;
  const device::ImageDiff diff =
      device::compare(device::readPng(actual), device::readPng(expected));
  EXPECT_EQ(diff.differing, 0U) << actual << " differs from " << expected;
}

// An RGB picture of the screen, as x_shot writes it: 0xRRGGBB a pixel.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// The picture x_shot wrote; empty (and a failure added) when it cannot be read.
inline Screenshot readScreenshot(const std::string& path) {
  Screenshot shot;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
    return shot;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
    return shot;
  }
  shot.width = static_cast<int>(image.width);
  shot.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    shot.pixels.push_back(static_cast<std::uint32_t>(rgb[i]) << 16 |
                          static_cast<std::uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
  }
  return shot;
}

// What the window shows now, through x_shot into the file.
inline Screenshot shoot(const XServer& x, const std::string& window, const fs::path& file) {
  if (runCommand({X_SHOT, window, file.string()}, x.env(), file.parent_path()).status != 0) {
    ADD_FAILURE() << "x_shot could not read window " << window;
    return {};
  }
  return readScreenshot(file.string());
}

}  // namespace interactive

// The PNG encoder of a build, beneath png.h: the native build's through libpng (png.cpp), the
// web build's with its image data stored rather than compressed (web/png_web.cpp). What both
// builds do alike around it is in png_common.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace device {

// The colour types of a PNG's header that pictures are written in.
inline constexpr int kPngGray = 0;
inline constexpr int kPngRgb = 2;

// The bits of a row's last byte that hold pixels, for a 1-bit row of width pixels.
inline std::uint8_t lastByteMask(int width) {
  return static_cast<std::uint8_t>(0xFF00U >> ((width - 1) % 8 + 1));
}

// The PNG of height rows of pixels, rowBytes each as the PNG holds them (no filter byte), of the
// colour type and bit depth given. Throws PngError (with name as its path) when it cannot be
// encoded.
std::vector<std::uint8_t> encodePixels(const std::string& name, int width, int height,
                                       int colorType, int bitDepth,
                                       std::vector<std::uint8_t>& pixels, std::size_t rowBytes);

}  // namespace device

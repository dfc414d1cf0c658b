// PNG pictures in the web build, which has no libpng: the pictures are written as the native
// build writes them (png_common.cpp: the display 1-bit grayscale, black ink on white, no
// varying chunk) with their image data stored rather than compressed, which every PNG reader
// reads. Pictures are not read here: a script's check lines, which compare the display with a
// golden picture, are for the native build, and say so (an update of the golden pictures
// writes each, as none can be read to compare with).
#include <algorithm>

#include <zlib.h>

#include "device/png.h"
#include "device/png_encoding.h"

namespace device {

namespace {

constexpr const char* kNotRead =
    "PNG pictures are not read in the web build (check lines are for the native simulator)";

void putBig(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> static_cast<unsigned>(shift)));
  }
}

void chunk(std::vector<std::uint8_t>& out, const char (&type)[5],
           std::span<const std::uint8_t> data) {
  putBig(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const std::span<const std::uint8_t> typed = std::span(out).subspan(start);
  putBig(out, static_cast<std::uint32_t>(
                  crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// The zlib stream of the bytes in stored blocks, with its Adler-32.
std::vector<std::uint8_t> stored(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out{0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t length = std::min<std::size_t>(bytes.size() - at, 65535);
    const bool last = at + length == bytes.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8U));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8U));
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < bytes.size());
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : bytes) {
    a = (a + byte) % 65521U;
    b = (b + a) % 65521U;
  }
  putBig(out, (b << 16U) | a);
  return out;
}

}  // namespace

std::vector<std::uint8_t> encodePixels(const std::string&, int width, int height, int colorType,
                                       int bitDepth, std::vector<std::uint8_t>& pixels,
                                       std::size_t rowBytes) {
  // Each row begun with its filter type, 0: none.
  std::vector<std::uint8_t> rows;
  rows.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    rows.push_back(0);
    const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
    rows.insert(rows.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
  }
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  putBig(header, static_cast<std::uint32_t>(width));
  putBig(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth),
                               static_cast<std::uint8_t>(colorType), 0, 0, 0});
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", stored(rows));
  chunk(out, "IEND", {});
  return out;
}

DisplayImage decodePng(std::span<const std::uint8_t>, const std::string& name) {
  throw PngError(name, kNotRead);
}

DisplayImage readPng(const std::string& path) {
  throw PngError(path, kNotRead);
}

}  // namespace device

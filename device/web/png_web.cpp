// PNG pictures in the web build, which has no libpng: the display is written as the native
// build writes it (1-bit grayscale, black ink on white, no varying chunk) with its image data
// stored rather than compressed, which every PNG reader reads. Pictures are not read here: a
// script's check lines, which compare the display with a golden picture, are for the native
// build, and say so.
#include <algorithm>
#include <fstream>

#include <zlib.h>

#include "device/png.h"
#include "device/replace_file.h"

namespace device {

PngError::PngError(std::string path, std::string reason)
    : std::runtime_error(path + ": " + reason),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

namespace {

constexpr const char* kImageName = "<image>";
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

// A PNG of rows already filtered (each begun with its filter byte 0).
std::vector<std::uint8_t> encode(int width, int height, std::uint8_t bitDepth,
                                 std::uint8_t colorType, std::span<const std::uint8_t> rows) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  putBig(header, static_cast<std::uint32_t>(width));
  putBig(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {bitDepth, colorType, 0, 0, 0});
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", stored(rows));
  chunk(out, "IEND", {});
  return out;
}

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

}  // namespace

std::vector<std::uint8_t> encodePng(const DisplayImage& image) {
  checkImage(image, kImageName);
  const auto rowBytes = static_cast<std::size_t>((image.width + 7) / 8);
  const auto lastMask = static_cast<std::uint8_t>(0xFF00U >> ((image.width - 1) % 8 + 1));
  std::vector<std::uint8_t> rows;
  rows.reserve((rowBytes + 1) * static_cast<std::size_t>(image.height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
    const std::uint8_t* in = image.bits.data() + y * static_cast<std::size_t>(image.stride);
    rows.push_back(0);
    for (std::size_t i = 0; i < rowBytes; ++i) {
      rows.push_back(static_cast<std::uint8_t>(~in[i]));  // in the PNG, 0 is black
    }
    rows.back() = static_cast<std::uint8_t>(rows.back() | ~lastMask);
  }
  return encode(image.width, image.height, 1, 0, rows);
}

void writePng(const std::string& path, const DisplayImage& image) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = encodePng(image);
  } catch (const PngError& e) {
    throw PngError(path, e.reason());
  }
  try {
    replaceFile(path, bytes);
  } catch (const FileError& e) {
    throw PngError(path, e.reason());
  }
}

// No picture is read here to compare with, so an update writes every golden picture.
GoldenUpdate updateGolden(const std::string& path, const DisplayImage& image) {
  writePng(path, image);
  return GoldenUpdate{true, "the web build reads no picture to compare with"};
}

DisplayImage decodePng(std::span<const std::uint8_t>, const std::string& name) {
  throw PngError(name, kNotRead);
}

DisplayImage readPng(const std::string& path) {
  throw PngError(path, kNotRead);
}

// Only a check line compares pictures, and it has none to compare with here.
ImageDiff compare(const DisplayImage&, const DisplayImage&) {
  throw PngError("compare", kNotRead);
}

void writeDiffPng(const std::string& path, const DisplayImage&, const DisplayImage&) {
  throw PngError(path, "pictures of a difference are not written in the web build");
}

}  // namespace device

// PNG files of every kind, made for the tests with libpng: a colour type, a bit depth, a palette
// with transparency, interlacing. Rows are given as samples (one value a sample, as wide as
// the bit depth says); the maker packs them.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace rsc_test {

struct PngSpec {
  int width = 0, height = 0;
  int colorType = PNG_COLOR_TYPE_GRAY;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;           // for PNG_COLOR_TYPE_PALETTE
  std::vector<std::uint8_t> alphas;         // the palette's tRNS entries
  std::vector<std::vector<unsigned>> rows;  // samples, row by row
};

namespace detail {

inline void onWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
inline void onFlush(png_structp) {}

// Packs samples into the bytes of a row.
inline std::vector<std::uint8_t> packRow(const std::vector<unsigned>& samples, int bitDepth) {
  std::vector<std::uint8_t> out;
  if (bitDepth == 16) {
    for (const unsigned s : samples) {
      out.push_back(static_cast<std::uint8_t>(s >> 8));
      out.push_back(static_cast<std::uint8_t>(s));
    }
    return out;
  }
  const auto depth = static_cast<unsigned>(bitDepth);
  unsigned acc = 0, used = 0;
  for (const unsigned s : samples) {
    acc = (acc << depth) | (s & ((1U << depth) - 1));
    used += depth;
    if (used == 8) {
      out.push_back(static_cast<std::uint8_t>(acc));
      acc = used = 0;
    }
  }
  if (used != 0) {
    out.push_back(static_cast<std::uint8_t>(acc << (8 - used)));
  }
  return out;
}

// Holds nothing that needs destroying: libpng may jump out of it.
inline bool write(png_structp png, png_infop info, const PngSpec& spec,
                  std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width),
               static_cast<png_uint_32>(spec.height), spec.bitDepth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty()) {
    png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
  }
  if (!spec.alphas.empty()) {
    png_set_tRNS(png, info, spec.alphas.data(), static_cast<int>(spec.alphas.size()), nullptr);
  }
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  return true;
}

}  // namespace detail

inline std::vector<std::uint8_t> makePng(const PngSpec& spec) {
  std::vector<std::vector<std::uint8_t>> packed;
  std::vector<png_bytep> rows;
  for (const auto& r : spec.rows) {
    packed.push_back(detail::packRow(r, spec.bitDepth));
  }
  for (auto& r : packed) {
    rows.push_back(r.data());
  }
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, detail::onWrite, detail::onFlush);
  const bool ok = detail::write(png, info, spec, rows);
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    throw std::runtime_error("the test's PNG could not be made");
  }
  return out;
}

}  // namespace rsc_test

// The native build's PNG encoder and decoder, through libpng (what both builds share is in
// png_common.cpp). libpng reports errors by a long jump, so each call into it is made from a
// function that holds nothing but the two libpng handles; everything else (buffers, messages)
// lives in a context object owned by the caller.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "device/png.h"
#include "device/png_encoding.h"

namespace device {

namespace {

constexpr int kCompressionLevel = 6;

// --- writing ---

struct WriteContext {
  int width = 0;
  int height = 0;
  int colorType = 0;
  int bitDepth = 0;
  std::vector<png_bytep> rows;
  std::vector<std::uint8_t> out;
  std::string error;
};

void onError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  error->assign(message);
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* ctx = static_cast<WriteContext*>(png_get_io_ptr(png));
  try {
    ctx->out.insert(ctx->out.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

void onFlush(png_structp) {}

bool encodeRows(WriteContext& ctx) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx.error, onError, onWarning);
  if (png == nullptr) {
    ctx.error = "cannot start the PNG encoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    ctx.error = "cannot start the PNG encoder";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &ctx, onWrite, onFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(ctx.width), static_cast<png_uint_32>(ctx.height),
               ctx.bitDepth, ctx.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Every setting that shapes the compressed bytes is given here rather than left to the
  // library's defaults, which differ between its versions and with the image: the same pixels
  // then always give the same file, and golden pictures can be compared byte for byte.
  // zlib's default level: the most costs three times as long for a display's picture and makes
  // it only a few per cent smaller. No row filter: a 1-bit picture gains nothing from one, and
  // the choice among filters is a heuristic of the library's version.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, kCompressionLevel);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_set_compression_mem_level(png, 8);
  png_set_compression_window_bits(png, 15);
  png_write_info(png, info);
  png_write_image(png, ctx.rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

static_assert(kPngGray == PNG_COLOR_TYPE_GRAY && kPngRgb == PNG_COLOR_TYPE_RGB);

std::vector<std::uint8_t> encodePixels(const std::string& name, int width, int height,
                                       int colorType, int bitDepth,
                                       std::vector<std::uint8_t>& pixels, std::size_t rowBytes) {
  WriteContext ctx;
  ctx.width = width;
  ctx.height = height;
  ctx.colorType = colorType;
  ctx.bitDepth = bitDepth;
  ctx.rows.reserve(static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    ctx.rows.push_back(pixels.data() + y * rowBytes);
  }
  if (!encodeRows(ctx)) {
    throw PngError(name, "cannot encode: " + ctx.error);
  }
  return std::move(ctx.out);
}

namespace {

// --- reading ---

struct ReadContext {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  std::string error;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int colorType = 0;
  int bitDepth = 0;
  bool refused = false;  // a sound PNG of a kind that is not accepted
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
};

void onRead(png_structp png, png_bytep data, png_size_t length) {
  auto* ctx = static_cast<ReadContext*>(png_get_io_ptr(png));
  if (length > ctx->bytes.size() - ctx->at) {
    png_error(png, "the file ends early (truncated)");
  }
  std::memcpy(data, ctx->bytes.data() + ctx->at, length);
  ctx->at += length;
}

bool accepted(int colorType, int bitDepth) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
      return bitDepth == 1 || bitDepth == 8;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return bitDepth == 8;
    default:
      return false;
  }
}

std::string formatName(int colorType, int bitDepth) {
  const char* kind = "unknown colour type";
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
      kind = "grayscale";
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      kind = "grayscale with alpha";
      break;
    case PNG_COLOR_TYPE_RGB:
      kind = "RGB";
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      kind = "RGBA";
      break;
    case PNG_COLOR_TYPE_PALETTE:
      kind = "palette";
      break;
    default:
      break;
  }
  return std::to_string(bitDepth) + "-bit " + kind;
}

bool decodeRows(ReadContext& ctx) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx.error, onError, onWarning);
  if (png == nullptr) {
    ctx.error = "cannot start the PNG decoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    ctx.error = "cannot start the PNG decoder";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &ctx, onRead);
  png_read_info(png, info);
  int interlace = 0;
  png_get_IHDR(png, info, &ctx.width, &ctx.height, &ctx.bitDepth, &ctx.colorType, &interlace,
               nullptr, nullptr);
  if (ctx.width > kMaxPngSide || ctx.height > kMaxPngSide) {
    ctx.refused = true;
    ctx.error = "the image is " + std::to_string(ctx.width) + "x" + std::to_string(ctx.height) +
                " pixels; at most " + std::to_string(kMaxPngSide) + " a side can be read";
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (!accepted(ctx.colorType, ctx.bitDepth)) {
    ctx.refused = true;
    ctx.error = formatName(ctx.colorType, ctx.bitDepth) +
                " images are not accepted (only 1-bit or 8-bit grayscale, 8-bit grayscale "
                "with alpha, 8-bit RGB or RGBA)";
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  ctx.pixels.assign(rowBytes * ctx.height, 0);
  ctx.rows.clear();
  for (std::size_t y = 0; y < ctx.height; ++y) {
    ctx.rows.push_back(ctx.pixels.data() + y * rowBytes);
  }
  png_read_image(png, ctx.rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Whether a pixel of 8-bit channels (gray or RGB, then alpha if any) is ink.
bool darkPixel(const std::uint8_t* p, int channels) {
  unsigned value = 0;
  bool alpha = false;
  switch (channels) {
    case 1:
      value = p[0];
      break;
    case 2:
      value = p[0];
      alpha = true;
      break;
    default:
      value = (299U * p[0] + 587U * p[1] + 114U * p[2]) / 1000U;
      alpha = channels == 4;
      break;
  }
  if (alpha) {
    const unsigned a = p[channels - 1];
    value = (value * a + 255U * (255U - a)) / 255U;  // laid over white
  }
  return value < 128;
}

DisplayImage toImage(const ReadContext& ctx) {
  const int width = static_cast<int>(ctx.width);
  const int height = static_cast<int>(ctx.height);
  DisplayImage image = DisplayImage::blank(width, height);
  const std::size_t rowBytes = ctx.pixels.size() / ctx.height;
  if (ctx.colorType == PNG_COLOR_TYPE_GRAY && ctx.bitDepth == 1) {
    const std::uint8_t lastMask = lastByteMask(width);
    for (std::size_t y = 0; y < ctx.height; ++y) {
      const std::uint8_t* row = ctx.pixels.data() + y * rowBytes;
      std::uint8_t* out = image.bits.data() + y * static_cast<std::size_t>(image.stride);
      for (int i = 0; i < image.stride; ++i) {
        out[i] = static_cast<std::uint8_t>(~row[i]);  // black (0) is ink
      }
      out[image.stride - 1] = static_cast<std::uint8_t>(out[image.stride - 1] & lastMask);
    }
    return image;
  }
  const int channels = static_cast<int>(rowBytes / ctx.width);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = ctx.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      if (darkPixel(row + static_cast<std::size_t>(x * channels), channels)) {
        image.setInk(x, y, true);
      }
    }
  }
  return image;
}

}  // namespace

DisplayImage decodePng(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    throw PngError(name, "not a PNG file (its first 8 bytes are not the PNG signature)");
  }
  ReadContext ctx;
  ctx.bytes = bytes;
  if (!decodeRows(ctx)) {
    throw PngError(name, ctx.refused ? ctx.error : "damaged PNG file: " + ctx.error);
  }
  return toImage(ctx);
}

DisplayImage readPng(const std::string& path) {
  std::string why;
  const auto bytes = readRegularFile(path, kPictureLimit, why);
  if (!bytes) {
    throw PngError(path, "cannot read the file: " + why);
  }
  return decodePng(*bytes, path);
}

}  // namespace device

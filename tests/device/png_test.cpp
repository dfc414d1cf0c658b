// PNG snapshots and golden images: what is written, what is read back, and the difference of
// two images. Written files are also read with libpng's own simple reader, so that the device's
// writer and reader cannot hide each other's faults.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "device/png.h"
#include "temp_dir.h"

namespace {

using device::DisplayImage;
using device::PngError;

// The stride is in bytes and may be larger than the width needs. The same seed gives the same
// bits, so a failure can be repeated.
DisplayImage randomImage(int width, int height, int stride, unsigned seed) {
  DisplayImage image{width, height, stride,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(stride * height))};
  std::mt19937 random(seed);
  for (auto& b : image.bits) {
    b = static_cast<std::uint8_t>(random());  // padding bits get noise too
  }
  return image;
}

// Pixels through libpng's simplified reader, in the given format.
struct Decoded {
  int width = 0;
  int height = 0;
  // Channels are interleaved and rows follow each other without padding, so a pixel's index is (y
  // * width + x) times the channels of the format.
  std::vector<std::uint8_t> pixels;
};
Decoded decodeWithLibpng(const std::string& path, png_uint_32 format) {
  // libpng requires the structure to be zeroed and its version set before the first call on it.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << "libpng cannot read " << path << ": " << image.message;
    // The empty result has width 0, so a caller that asserts the size stops before it indexes the
    // pixels.
    return {};
  }
  // The format has to be set after the header is read and before PNG_IMAGE_SIZE, which works out
  // the buffer size from the format and the two sides.
  image.format = format;
  Decoded out{static_cast<int>(image.width), static_cast<int>(image.height),
              std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 asks libpng for tightly packed rows, the layout that the buffer was sized
  // for.
  if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << "libpng cannot read " << path << ": " << image.message;
  }
  return out;
}

// A PNG of the pixels (in the format's layout) through libpng's simplified writer.
std::vector<std::uint8_t> encodeWithLibpng(int width, int height, png_uint_32 format,
                                           const void* pixels, const void* colormap = nullptr,
                                           int colormapEntries = 0) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  image.colormap_entries = static_cast<png_uint_32>(colormapEntries);
  png_alloc_size_t size = 0;
  // With no buffer, this call only works out how many bytes are needed and puts the number in
  // size. The second call then writes into a buffer of that length.
  EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap), 0);
  std::vector<std::uint8_t> bytes(size);
  EXPECT_NE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, colormap), 0)
      << image.message;
  // The second call sets size to the bytes it really wrote, so anything past them is cut off.
  bytes.resize(size);
  return bytes;
}

// Only PngError is caught. Another kind of exception leaves the function and fails the test, and
// the text returned when nothing is thrown contains none of the phrases the tests look for.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const PngError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(Png, WriteThenReadGivesTheSameBits) {
  const device_test::TempDir dir;
  // Widths that fill their last byte (640, 8) stand beside ones that do not (1, 9, 13, 17). The
  // case 13 wide has a stride of 4 where 2 bytes would do, so spare bytes in a row are covered
  // too.
  struct Case {
    int width, height, stride;
  } cases[] = {{640, 480, 80}, {1, 1, 1}, {8, 2, 1}, {9, 3, 2}, {13, 5, 4}, {17, 1, 3}};
  for (const Case& c : cases) {
    const DisplayImage image = randomImage(c.width, c.height, c.stride, 7);
    const std::string path = dir.file("rt.png");
    device::writePng(path, image);
    const DisplayImage back = device::readPng(path);
    ASSERT_EQ(back.width, c.width);
    ASSERT_EQ(back.height, c.height);
    // The reader packs rows as tightly as whole bytes allow, whatever stride was written: 13
    // pixels written with stride 4 come back with stride 2.
    EXPECT_EQ(back.stride, (c.width + 7) / 8);
    // The original has noise in its padding and may have another stride, so the images are
    // compared pixel by pixel and not by their bytes.
    EXPECT_EQ(device::compare(back, image).differing, 0U) << c.width << "x" << c.height;
    for (int y = 0; y < c.height; ++y) {  // padding comes back clear
      const std::uint8_t last = back.bits[static_cast<std::size_t>((y + 1) * back.stride - 1)];
      // The mask keeps the bits past the width. For 13 pixels, (12 % 8) + 1 = 5 bits of the last
      // byte are used and 0xFF >> 5 = 0x07 leaves the three unused ones. For a width of 8 the
      // shift is 8 and the mask is 0.
      EXPECT_EQ(last & (0xFF >> ((c.width - 1) % 8 + 1)), 0) << c.width;
    }
  }
}

TEST(Png, InkIsBlackOnWhiteInAOneBitGrayFile) {
  const device_test::TempDir dir;
  DisplayImage image = DisplayImage::blank(10, 2);
  image.setInk(0, 0, true);
  image.setInk(9, 1, true);
  const std::string path = dir.file("ink.png");
  device::writePng(path, image);

  const std::vector<std::uint8_t> bytes = device::encodePng(image);
  // The signature takes 8 bytes, the length and type of the IHDR chunk 8 more, and width and
  // height another 8. Bit depth and colour type therefore stand at 24 and 25, and the size is
  // asserted before they are read.
  ASSERT_GT(bytes.size(), 26U);
  EXPECT_EQ(bytes[24], 1);  // IHDR bit depth
  EXPECT_EQ(bytes[25], 0);  // IHDR colour type: grayscale

  // Asking for 8-bit gray makes libpng expand each one-bit sample to 0 or 255.
  const Decoded d = decodeWithLibpng(path, PNG_FORMAT_GRAY);
  ASSERT_EQ(d.width, 10);
  ASSERT_EQ(d.height, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 10; ++x) {
      const std::uint8_t expected = image.ink(x, y) ? 0 : 255;
      EXPECT_EQ(d.pixels[static_cast<std::size_t>(y * 10 + x)], expected) << x << "," << y;
    }
  }
}

TEST(Png, TheSameImageGivesTheSameBytes) {
  // 37 pixels in 5 bytes leave 3 padding bits in each row, the ones that 0x07 flips below. The
  // picture itself stays the same, so the encoder must not let those bits reach the file.
  const DisplayImage a = randomImage(37, 11, 5, 1);
  DisplayImage b = a;
  for (int y = 0; y < b.height; ++y) {  // other noise in the padding bits of each row's end
    auto& last = b.bits[static_cast<std::size_t>(y * b.stride + 4)];
    last = static_cast<std::uint8_t>(last ^ 0x07);
  }
  const std::vector<std::uint8_t> first = device::encodePng(a);
  EXPECT_EQ(device::encodePng(a), first);
  EXPECT_EQ(device::encodePng(b), first);
  const std::string text(first.begin(), first.end());
  // A tIME chunk would carry a time of modification, and the same image could then give other
  // bytes on another day.
  EXPECT_EQ(text.find("tIME"), std::string::npos);
}

// The gray row sets the threshold: 127 is ink and 128 is not. Colours count by brightness, as pure
// green is paper while red and blue are ink; a plain average would give 85 for all three.
// Transparent pixels are seen over white: black with alpha 200 comes to about 55 and is ink, with
// alpha 100 to about 155 and is paper.
TEST(Png, OtherFormatsAreReadByThresholding) {
  const device_test::TempDir dir;
  struct Case {
    const char* name;
    png_uint_32 format;
    std::vector<std::uint8_t> pixels;  // one pixel each, left to right
    std::vector<bool> ink;
  } cases[] = {
      {"gray", PNG_FORMAT_GRAY, {0, 127, 128, 255}, {true, true, false, false}},
      {"gray+alpha", PNG_FORMAT_GA, {0, 255, 0, 0, 0, 200, 0, 100}, {true, false, true, false}},
      {"rgb",
       PNG_FORMAT_RGB,
       {255, 0, 0, 0, 255, 0, 0, 0, 255, 40, 40, 40, 255, 255, 255},
       {true, false, true, true, false}},
      {"rgba",
       PNG_FORMAT_RGBA,
       {0, 0, 0, 255, 0, 0, 0, 0, 10, 10, 10, 200, 10, 10, 10, 100},
       {true, false, true, false}},
  };
  for (const Case& c : cases) {
    // The width is taken from the ink list because the pixel list holds one to four bytes for each
    // pixel, depending on the format.
    const int width = static_cast<int>(c.ink.size());
    const std::string path = dir.file(std::string(c.name) + ".png");
    const auto bytes = encodeWithLibpng(width, 1, c.format, c.pixels.data());
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before readPng opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const DisplayImage image = device::readPng(path);
    ASSERT_EQ(image.width, width) << c.name;
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(image.ink(x, 0), c.ink[static_cast<std::size_t>(x)]) << c.name << " pixel " << x;
    }
  }
}

TEST(Png, UnacceptedOrDamagedFilesAreRefusedWithTheReason) {
  const std::uint8_t gray16[] = {0, 0, 255, 255};
  const std::uint8_t indices[] = {0, 1};
  // Two entries of red, green and blue: black, then white.
  const std::uint8_t colormap[] = {0, 0, 0, 255, 255, 255};
  // One pixel more than the longest side the reader accepts.
  const std::vector<std::uint8_t> wide(4097, 255);
  // The truncated case keeps 40 bytes of this file. The signature and the IHDR chunk take 33, so
  // the cut falls inside the header of the chunk after them.
  const std::vector<std::uint8_t> good = device::encodePng(DisplayImage::blank(64, 64));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string phrase;
  } cases[] = {
      {"16-bit", encodeWithLibpng(2, 1, PNG_FORMAT_LINEAR_Y, gray16),
       "16-bit grayscale images are not accepted"},
      {"palette", encodeWithLibpng(2, 1, PNG_FORMAT_RGB_COLORMAP, indices, colormap, 2),
       "palette images are not accepted"},
      {"wide", encodeWithLibpng(4097, 1, PNG_FORMAT_GRAY, wide.data()),
       "the image is 4097x1 pixels; at most 4096 a side can be read"},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a PNG file"},
      {"empty", {}, "not a PNG file"},
      {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), "truncated"},
  };
  for (const Case& c : cases) {
    // The second argument stands in for a path: the message has to begin with it even though the
    // bytes come from memory.
    const std::string what = errorOf([&] { device::decodePng(c.bytes, c.name); });
    EXPECT_EQ(what.find(std::string(c.name) + ": "), 0U) << what;
    EXPECT_NE(what.find(c.phrase), std::string::npos) << c.name << ": " << what;
  }

  std::vector<std::uint8_t> corrupt = good;
  corrupt[corrupt.size() / 2] ^= 0xFF;  // in the image data: a bad checksum
  EXPECT_NE(errorOf([&] { device::decodePng(corrupt, "corrupt"); }).find("damaged PNG file"),
            std::string::npos);
}

TEST(Png, FileErrorsNameThePathAndTheReason) {
  const device_test::TempDir dir;
  const std::string noDir = dir.file("missing/a.png");
  // The parent directory does not exist, and the writer is expected to report that and not to
  // create it.
  EXPECT_EQ(errorOf([&] { device::writePng(noDir, DisplayImage::blank(4, 4)); }),
            noDir + ": cannot create the file: No such file or directory");
  EXPECT_EQ(errorOf([&] { device::readPng(noDir); }),
            noDir + ": cannot read the file: No such file or directory");
  EXPECT_EQ(errorOf([&] { device::writePng(dir.path().string(), DisplayImage::blank(4, 4)); }),
            dir.path().string() + ": cannot create the file: Is a directory");
  // Not every system has /dev/full. Where it exists it is a device, and the writer must refuse it
  // for that before it tries to write any data.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(errorOf([&] { device::writePng("/dev/full", DisplayImage::blank(640, 480)); }),
              "/dev/full: cannot create the file: it exists and is not a regular file");
  }
}

TEST(Png, AnImageThatIsNotSoundIsRefused) {
  const device_test::TempDir dir;
  const std::string path = dir.file("bad.png");
  // Each case breaks one rule: a side of 0, a stride of 1 byte where 9 pixels need 2, and 2 bytes
  // of data where 3 rows of 1 byte need 3.
  struct Case {
    DisplayImage image;
    std::string phrase;
  } cases[] = {
      {DisplayImage{0, 4, 1, std::vector<std::uint8_t>(4)}, "both sides must be positive"},
      {DisplayImage{9, 2, 1, std::vector<std::uint8_t>(2)}, "cannot hold 9 pixels"},
      {DisplayImage{8, 3, 1, std::vector<std::uint8_t>(2)}, "need 3"},
  };
  for (const Case& c : cases) {
    const std::string what = errorOf([&] { device::writePng(path, c.image); });
    EXPECT_EQ(what.find(path + ": "), 0U) << what;
    EXPECT_NE(what.find(c.phrase), std::string::npos) << what;
    // The cases share one path, and a refused image must leave no file there, not even an empty
    // one.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(Png, CompareFindsTheDifferingPixels) {
  DisplayImage a = DisplayImage::blank(4, 4);
  DisplayImage b = DisplayImage::blank(4, 4);
  a.setInk(1, 1, true);
  a.setInk(2, 2, true);
  b.setInk(2, 2, true);
  b.setInk(3, 3, true);
  const device::ImageDiff diff = device::compare(a, b);
  // Pixel (2,2) is ink in both images and does not count, which leaves (1,1) from a and (3,3) from
  // b.
  EXPECT_EQ(diff.differing, 2U);
  ASSERT_EQ(diff.mask.width, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(diff.mask.ink(x, y), (x == 1 && y == 1) || (x == 3 && y == 3)) << x << "," << y;
    }
  }
  EXPECT_EQ(device::compare(a, a).differing, 0U);

  // Images of other sizes differ wherever only one of them has a pixel.
  const device::ImageDiff sizes =
      device::compare(DisplayImage::blank(4, 4), DisplayImage::blank(5, 3));
  // The mask takes the larger of each side, 5 by 4. The corner (4,3) lies on neither image and
  // still counts: 20 pixels less the 12 shared ones make 8.
  EXPECT_EQ(sizes.mask.width, 5);
  EXPECT_EQ(sizes.mask.height, 4);
  EXPECT_EQ(sizes.differing, 3U + 4U + 1U);  // column 4 of rows 0..2, row 3 of columns 0..3, 4,3
}

TEST(Png, TheDiffPictureShowsWhatDiffersInColour) {
  const device_test::TempDir dir;
  // Each picture is larger in one direction, so the result is 4 by 3 and has places that only one
  // of them, or neither, covers.
  DisplayImage actual = DisplayImage::blank(4, 2);
  DisplayImage expected = DisplayImage::blank(3, 3);
  actual.setInk(0, 0, true);  // in both
  expected.setInk(0, 0, true);
  actual.setInk(1, 0, true);    // only in actual
  expected.setInk(2, 0, true);  // only in expected
  const std::string path = dir.file("diff.png");
  device::writeDiffPng(path, actual, expected);
  const Decoded d = decodeWithLibpng(path, PNG_FORMAT_RGB);
  ASSERT_EQ(d.width, 4);
  ASSERT_EQ(d.height, 3);
  const auto rgb = [&](int x, int y) {
    // Three bytes a pixel and four pixels a row: (0,2) starts at byte 24.
    const auto* p = &d.pixels[static_cast<std::size_t>((y * 4 + x) * 3)];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // Gray is ink in both, red is ink only in the actual picture, blue only in the expected one, and
  // white is paper in both. Places not covered by both pictures get the pale yellow, whatever is
  // drawn there.
  EXPECT_EQ(rgb(0, 0), (std::vector<int>{200, 200, 200}));
  EXPECT_EQ(rgb(1, 0), (std::vector<int>{220, 0, 0}));
  EXPECT_EQ(rgb(2, 0), (std::vector<int>{0, 0, 220}));
  EXPECT_EQ(rgb(1, 1), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(rgb(3, 0), (std::vector<int>{255, 240, 170}));  // only on actual
  EXPECT_EQ(rgb(0, 2), (std::vector<int>{255, 240, 170}));  // only on expected
  EXPECT_EQ(rgb(3, 2), (std::vector<int>{255, 240, 170}));  // on neither

  EXPECT_NE(errorOf([&] {
              device::writeDiffPng(dir.file("x/d.png"), actual, expected);
            }).find("No such file or directory"),
            std::string::npos);
}

}  // namespace

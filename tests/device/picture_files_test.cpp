// The pictures a person asks for: numbered names, never one that is there already.
#include "device/picture_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "device/png.h"
#include "temp_dir.h"

namespace device_test {
namespace {

namespace fs = std::filesystem;
using device::DisplayImage;
using device::PictureFiles;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which matches neither text expected below.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PictureFiles, TakeTheNextFreeNumberAndReplaceNothing) {
  const TempDir dir;
  std::ofstream(dir / "shot-1.png") << "an earlier picture";
  std::ofstream(dir / "shot-3.png") << "another";
  PictureFiles pictures(dir / "shot");
  DisplayImage image = DisplayImage::blank(16, 8);
  image.setInk(3, 2, true);

  // Numbers 1 and 3 are taken, so the first picture fills the gap at 2. The second finds 1, 2 and
  // 3 in use and becomes 4.
  EXPECT_EQ(pictures.write(image), dir / "shot-2.png");
  EXPECT_EQ(pictures.write(image), dir / "shot-4.png");
  EXPECT_EQ(slurp(dir / "shot-1.png"), "an earlier picture");
  EXPECT_EQ(slurp(dir / "shot-3.png"), "another");
  const DisplayImage back = device::readPng(dir / "shot-4.png");
  EXPECT_EQ(device::compare(back, image).differing, 0U);
}

TEST(PictureFiles, APictureThatCannotBeWrittenSaysWhere) {
  const TempDir dir;
  PictureFiles pictures((dir.path() / "no-such-dir" / "shot").string());
  try {
    pictures.write(DisplayImage::blank(8, 8));
    // Without this line a write that threw nothing would pass the test.
    ADD_FAILURE() << "written";
  } catch (const device::PngError& e) {
    // The error names the numbered file that was tried, not the prefix given to the constructor.
    EXPECT_EQ(e.path(), (dir.path() / "no-such-dir" / "shot-1.png").string());
  }
}

}  // namespace
}  // namespace device_test

// The lock form as the build makes it: resources/latchet.rsrc compiled, the generated header of
// its IDs, and the resources appended to a program by the CMake glue.
#include <gtest/gtest.h>

#include <cstdlib>

#include "resources/latchet_ids.h"
#include "scribant/rsc/appended.h"
#include "scribant/rsc/decode.h"
#include "tests/rsc/temp_dir.h"
#include "tools/rc/compiler.h"
#include "tools/rc/files.h"
#include "tools/rc/picture.h"

namespace {

using namespace scribant::rsc;
using rsc_test::TempDir;

static_assert(Latchet_FRM == 0x8002 && Latchet_BTN == 0x8003 && Exit_BTN == 0x8004 &&
              Padlock_CNV == 0x8005);

const std::string kResources = std::string(LATCHET_SOURCE_DIR) + "/resources/";

// The padlock's picture as the compiler reads it from resources/images.
Image padlock() {
  std::string why;
  const auto bytes = rc::readRegularFile(kResources + "images/padlock.png", rc::kPictureLimit, why);
  EXPECT_TRUE(bytes) << why;
  if (!bytes) {
    return {};
  }
  auto image = rc::decodePicture(*bytes, kMaxImageSide, why);
  EXPECT_TRUE(image) << why;
  return image.value_or(Image{});
}

DecodeResult decodeFile(const std::string& path) {
  const std::string bytes = TempDir::read(path);
  return decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void expectLockForm(const ResourceFile& file) {
  ASSERT_EQ(file.forms.size(), 1U);
  EXPECT_TRUE(file.stringTables.empty());
  const Form& f = file.forms[0];
  EXPECT_EQ(f.id, Latchet_FRM);
  EXPECT_EQ(f.symbol, "Latchet_FRM");
  EXPECT_EQ(f.rect, (Rect{0, 0, 640, 480}));
  EXPECT_EQ(f.title, "Latchet");
  EXPECT_EQ(f.frameType, static_cast<std::uint16_t>(FrameType::Bold));
  EXPECT_FALSE(f.modal);
  ASSERT_EQ(f.controls.size(), 2U);

  Control lock = defaultControl(ControlKind::Button);
  lock.id = Latchet_BTN;
  lock.symbol = "Latchet_BTN";
  lock.label = "Lock";
  lock.rect = {220, 160, 200, 80};
  Control exit = defaultControl(ControlKind::Button);
  exit.id = Exit_BTN;
  exit.symbol = "Exit_BTN";
  exit.label = "Exit";
  exit.rect = {260, 320, 120, 40};
  EXPECT_EQ(f.controls[0], lock);
  EXPECT_EQ(f.controls[1], exit);
  EXPECT_EQ(f.controls[0].font, static_cast<std::uint16_t>(Font::Standard));

  // The padlock above the buttons: its picture whole in its rect, ink in its middle row.
  ASSERT_EQ(f.canvases.size(), 1U);
  const Canvas& picture = f.canvases[0];
  EXPECT_EQ(picture.id, Padlock_CNV);
  EXPECT_EQ(picture.rect, (Rect{296, 92, 48, 48}));
  EXPECT_EQ(picture.resourceId, 0);
  EXPECT_EQ(picture.image, padlock());
  EXPECT_EQ(picture.image.width, 48);
  EXPECT_EQ(picture.image.height, 48);
  EXPECT_TRUE(picture.image.ink(24, 28)) << "the padlock's body";
  EXPECT_FALSE(picture.image.ink(0, 0)) << "transparent is paper";
}

TEST(LockForm, SourceCompilesToTheLockForm) {
  const rc::ImageReader images = [](const std::string& name, std::string& why) {
    const auto bytes = rc::readRegularFile(kResources + name, rc::kPictureLimit, why);
    return bytes ? rc::decodePicture(*bytes, kMaxImageSide, why) : std::nullopt;
  };
  const rc::Compiled c = rc::compile(TempDir::read(kResources + "latchet.rsrc"), images);
  ASSERT_TRUE(c.ok());
  expectLockForm(c.file);
}

TEST(LockForm, BuildCompiledTheResourceFile) {
  const DecodeResult d = decodeFile(LATCHET_RSC_FILE);
  ASSERT_TRUE(d.ok()) << d.error().message;
  EXPECT_FALSE(d.block().appended);
  expectLockForm(d.file());
}

// The program still runs with its resources appended, and its own file opens as a resource
// file.
TEST(LockForm, BuildAppendedTheResourcesToTheProgram) {
  const DecodeResult d = decodeFile(LATCHET_PROBE);
  ASSERT_TRUE(d.ok()) << d.error().message;
  EXPECT_TRUE(d.block().appended);
  expectLockForm(d.file());
  EXPECT_EQ(std::system(LATCHET_PROBE), 0);
}

}  // namespace

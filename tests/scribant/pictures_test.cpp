// A form's graphics and canvases: the records FRMINITFORM builds for them (read as the program
// reads them, through FRMGETFORMPTR and the far pointers it finds there), what FRMDRAWFORM
// draws from those records, erasing and disposing of them, loading that fails part way, and
// text through the current pattern.
#include <cstring>

#include "fixture.h"
#include "pixels.h"
#include "raw_call.h"
#include "scribant/errors.h"
#include "scribant/forms/pictures.h"
#include "scribant/gfx/font.h"
#include "scribant/gfx/painter.h"
#include "scribant/screen.h"
#include "tests/scribant_test_pictures.h"
#include "tests/support/golden.h"

namespace scribant_test {
namespace {

namespace errors = scribant::errors;
using machine::FarAddr;
using scribant::gfx::Rect;

constexpr Rect kForm{40, 60, 560, 400};  // Pictures_FRM on the display

// What the source says of the form's graphics (tests/scribant/pictures.rsrc), in form order.
struct SourceGraphic {
  OBJECTID id;
  const char* text;
  SWORD x, y, width, height;
  WORD font;
  BYTE pattern;
};
constexpr SourceGraphic kGraphics[] = {
    {Solid_GFX, "Solid text", 20, 40, 200, 16, 0, 0},
    {Grey_GFX, "Grey text, disabled", 20, 64, 200, 16, 0, 2},
    {Current_GFX, "The current pattern", 20, 88, 200, 16, 1, 1},
    {Large_GFX, "Large and grey", 20, 112, 200, 24, 2, 2},
    {LargeSolid_GFX, "Large and solid", 20, 140, 200, 24, 2, 0},
};

// The display as it would be with nothing but this text on it.
device::DisplayImage textAlone(int x, int y, const std::string& text, WORD font,
                               const PATTERNTYPE& pattern) {
  device::DisplayImage image = device::DisplayImage::blank(640, 480);
  scribant::gfx::Painter painter(scribant::gfx::Surface(image.bits, 640, 480, image.stride));
  scribant::gfx::Pattern p;
  std::memcpy(p.rows.data(), pattern.row, 8);
  painter.text(x, y, text, scribant::gfx::fontById(font), p);
  return image;
}

// How many pixels of the rectangle differ between two pictures.
int differingIn(const device::DisplayImage& a, const device::DisplayImage& b, const Rect& r) {
  int n = 0;
  for (int y = r.y; y < r.bottom(); ++y) {
    for (int x = r.x; x < r.right(); ++x) {
      n += a.ink(x, y) != b.ink(x, y) ? 1 : 0;
    }
  }
  return n;
}

class Pictures : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    ASSERT_NE(open(TEST_PICTURES_RSC), 0);
  }

  std::uint16_t word(FarAddr at, int offset) const {
    return m.memory().read16(at.byteOffset(offset).linear());
  }
  std::uint8_t byte(FarAddr at, int offset) const {
    return m.memory().read8(at.byteOffset(offset).linear());
  }
  FarAddr pointer(FarAddr at, int offset) const {
    return FarAddr(word(at, offset + 2), word(at, offset));
  }
  std::string cString(FarAddr at) const { return m.memory().readCString(at); }

  FarAddr formPtr(WORD window) {
    FarPtr<FORMTYPE> f;
    program([&] { f = FRMGETFORMPTR(window); });
    return f;
  }

  // String index of the form's table, as the environment's table layout gives it.
  std::string staticString(FarAddr table, WORD index) const {
    const WORD count = word(table, 2);
    EXPECT_LT(index, count);
    const std::size_t head = 16 + 2U * count;
    return cString(table.byteOffset(static_cast<std::int32_t>(head + word(table, 16 + 2 * index))));
  }

  // The pictures the compiler made from the PNG files, as the resource file holds them.
  const scribant::rsc::Image& sourceImage(WORD canvasResource, OBJECTID canvas = 0) const {
    const auto found = env->findForm(Pictures_FRM);
    if (canvasResource != 0) {
      return env->findCanvasResource(canvasResource)->image;
    }
    for (const auto& c : found->file->forms[found->index].canvases) {
      if (c.id == canvas) {
        return c.image;
      }
    }
    throw std::logic_error("no such canvas");
  }

  // Empty when the display shows the picture at x, y, clipped to the rectangle (paper in the
  // rectangle where the picture does not reach); else where it does not.
  std::string showsPicture(const device::DisplayImage& shown, const scribant::rsc::Image& picture,
                           int x, int y, const Rect& within) const {
    for (int py = within.y; py < within.bottom(); ++py) {
      for (int px = within.x; px < within.right(); ++px) {
        const int ix = px - x, iy = py - y;
        const bool ink =
            ix >= 0 && iy >= 0 && ix < picture.width && iy < picture.height && picture.ink(ix, iy);
        if (shown.ink(px, py) != ink) {
          return "pixel " + std::to_string(px) + "," + std::to_string(py) + " is " +
                 (ink ? "paper" : "ink");
        }
      }
    }
    return "";
  }

  // The canvas entry of index i (from 0) of a loaded form, in place.
  FarPtr<FRMCANVASTYPE> canvasEntry(FORMID form, WORD i) const {
    return env->form(form)->record->canvas + i;
  }
};

TEST_F(Pictures, TheGraphicEntriesAreBuiltByteForByteInFormOrder) {
  const FarAddr f = formPtr(load(Pictures_FRM));
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(word(f, 14), std::size(kGraphics));  // numGraphics
  const FarAddr graphics = pointer(f, 28);
  const FarAddr strings = pointer(f, 40);
  ASSERT_FALSE(graphics.isNull());
  for (std::size_t i = 0; i < std::size(kGraphics); ++i) {
    SCOPED_TRACE(i);
    const SourceGraphic& g = kGraphics[i];
    const FarAddr e = graphics.byteOffset(static_cast<std::int32_t>(19 * i));
    EXPECT_EQ(word(e, 0), g.id);
    // The title is string 0 and the one control's label string 1; the graphics' texts follow.
    EXPECT_EQ(word(e, 2), 2 + i);
    EXPECT_EQ(staticString(strings, word(e, 2)), g.text);
    EXPECT_EQ(byte(e, 4), 0);  // gfxType: text
    EXPECT_EQ(byte(e, 5), g.pattern);
    EXPECT_EQ(byte(e, 6), 0);  // transferMode
    EXPECT_EQ(word(e, 7), 0);  // frameType
    EXPECT_EQ(word(e, 9), g.font);
    EXPECT_EQ(static_cast<SWORD>(word(e, 11)), g.x);
    EXPECT_EQ(static_cast<SWORD>(word(e, 13)), g.y);
    EXPECT_EQ(static_cast<SWORD>(word(e, 15)), g.width);
    EXPECT_EQ(static_cast<SWORD>(word(e, 17)), g.height);
  }
  EXPECT_EQ(staticString(strings, 0), "Pictures");
  EXPECT_EQ(staticString(strings, 1), "OK");
  EXPECT_EQ(word(strings, 2), 2 + std::size(kGraphics)) << "numStrings";
}

TEST_F(Pictures, EachCanvasEntryPointsAtItsPictureInTheEnvironmentsMemory) {
  const FarAddr f = formPtr(load(Pictures_FRM));
  EXPECT_EQ(word(f, 18), 3);  // numCanvases
  const FarAddr canvases = pointer(f, 36);
  ASSERT_FALSE(canvases.isNull());
  const struct Case {
    OBJECTID id;
    SWORD x, y, width, height;
    WORD resource;  // canvasRscID: 0 for a picture of its own
  } cases[] = {
      {Logo_CNV, 300, 40, 64, 64, 0},
      {Seal_CNV, 380, 48, 80, 80, Seal_CVR},
      {Again_CNV, 300, 120, 64, 64, Seal_CVR},
  };
  std::vector<FarAddr> pictures;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const FarAddr e = canvases.byteOffset(static_cast<std::int32_t>(16 * i));
    EXPECT_EQ(word(e, 0), c.id);
    EXPECT_EQ(static_cast<SWORD>(word(e, 2)), c.x);
    EXPECT_EQ(static_cast<SWORD>(word(e, 4)), c.y);
    EXPECT_EQ(static_cast<SWORD>(word(e, 6)), c.width);
    EXPECT_EQ(static_cast<SWORD>(word(e, 8)), c.height);
    EXPECT_EQ(word(e, 10), c.resource);
    const FarAddr header = pointer(e, 12);
    ASSERT_FALSE(header.isNull());
    pictures.push_back(header);

    const scribant::rsc::Image& image = sourceImage(c.resource, c.id);
    const std::size_t size = (image.width + 7U) / 8U * image.height;
    EXPECT_EQ(word(header, 0), scribant::kCanvasSignature);
    EXPECT_EQ(word(header, 2), 16);  // offsetToBitImage
    EXPECT_EQ(word(header, 4), image.width);
    EXPECT_EQ(word(header, 6), image.height);
    EXPECT_EQ(word(header, 8), size);
    EXPECT_EQ(byte(header, 10), 0);  // orientation
    EXPECT_EQ(byte(header, 11), 0);  // compression
    EXPECT_EQ(byte(header, 12), 1);  // bitPerPixel
    const auto bits = m.memory().bytes(header.byteOffset(16).linear(), size);
    EXPECT_EQ(std::vector<std::uint8_t>(bits.begin(), bits.end()), image.bits);
  }
  EXPECT_EQ(word(pictures[0], 4), 64) << "the logo is 64 pixels wide";
  EXPECT_EQ(word(pictures[1], 4), 48) << "the seal is 48 pixels wide";
  // Two canvases that show one canvas resource have a copy each, so that the program may not
  // change one through the other.
  EXPECT_NE(pictures[1], pictures[2]);
}

TEST_F(Pictures, ACanvasResourceThatNoOpenFileHoldsFailsTheLoad) {
  const std::size_t before = env->heap().blocksInUse();
  WORD window = 0xFFFF;
  program([&] {
    machine::Local<WORD> error(0xFFFF);
    window = FRMINITFORM(Orphan_FRM, error.far());
    EXPECT_EQ(error, errors::kCanvasNotFound);
  });
  EXPECT_EQ(window, 0);
  EXPECT_EQ(env->form(Orphan_FRM), nullptr);
  EXPECT_EQ(env->heap().blocksInUse(), before) << "the blocks taken so far are given back";
}

// Little memory for the environment, so that filling it is quick.
class PicturesInLittleMemory : public Pictures {
 protected:
  scribant::Options options() override {
    scribant::Options o;
    o.residentParagraphs = 0x200;
    return o;
  }
};

// The environment's memory running out at every step of loading: the load fails with its code
// and gives back what it took, until there is room for all of it.
TEST_F(PicturesInLittleMemory, LoadingThatRunsOutOfMemoryGivesBackWhatItTook) {
  std::vector<FarAddr> filler;
  while (const auto block = env->heap().allocate(16)) {
    filler.push_back(*block);
  }
  const std::size_t full = env->heap().blocksInUse();
  std::size_t freed = 0;
  for (; freed < filler.size(); ++freed) {
    WORD code = 0xFFFF;
    program([&] {
      machine::Local<WORD> error(0xFFFF);
      FRMINITFORM(Pictures_FRM, error.far());
      code = error;
    });
    if (code == 0) {
      break;
    }
    ASSERT_EQ(code, errors::kNoMemory) << freed << " paragraphs free";
    ASSERT_EQ(env->heap().blocksInUse(), full - freed) << freed << " paragraphs free";
    ASSERT_EQ(env->form(Pictures_FRM), nullptr);
    env->heap().release(filler.back());  // one paragraph more, next to the others freed
    filler.pop_back();
  }
  ASSERT_NE(env->form(Pictures_FRM), nullptr);
  // The form needs the room of its records and of its three pictures.
  EXPECT_GT(freed, 33U + 19U + 19U);
}

TEST_F(Pictures, DrawingTheFormDrawsEachGraphicInItsFontAndPattern) {
  const PATTERNTYPE stripes{{0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}};
  env->setPattern(stripes);
  show(Pictures_FRM);
  const auto shown = env->displayImage();
  for (const SourceGraphic& g : kGraphics) {
    SCOPED_TRACE(g.text);
    const int x = kForm.x + g.x, y = kForm.y + g.y;
    const PATTERNTYPE pattern = g.pattern == 0   ? scribant::Screen::kSolid
                                : g.pattern == 2 ? scribant::Screen::kGrey
                                                 : stripes;
    const auto alone = textAlone(x, y, g.text, g.font, pattern);
    const Rect area{x, y, scribant::Screen::textWidth(g.text, g.font),
                    scribant::Screen::fontHeight(g.font)};
    EXPECT_GT(inkIn(alone, area), 0);
    EXPECT_EQ(differingIn(shown, alone, area), 0);
  }
  // Grey text is visibly grey: about half the ink of the same text solid, and only where the
  // solid text has ink.
  const SourceGraphic& grey = kGraphics[1];
  const int gx = kForm.x + grey.x, gy = kForm.y + grey.y;
  const auto solid = textAlone(gx, gy, grey.text, 0, scribant::Screen::kSolid);
  const Rect greyArea{gx, gy, scribant::Screen::textWidth(grey.text, 0), 16};
  const int greyInk = inkIn(shown, greyArea), solidInk = inkIn(solid, greyArea);
  EXPECT_GT(greyInk, solidInk / 3);
  EXPECT_LT(greyInk, solidInk * 2 / 3);
}

TEST_F(Pictures, DrawingTheFormDrawsEachCanvasAtItsCornerAsItsPictureIs) {
  show(Pictures_FRM);
  const auto shown = env->displayImage();
  EXPECT_EQ(showsPicture(shown, sourceImage(0, Logo_CNV), 340, 100, Rect{340, 100, 64, 64}), "");
  // A picture smaller than its rect leaves the rest of the rect as the form is: paper.
  EXPECT_EQ(showsPicture(shown, sourceImage(Seal_CVR), 420, 108, Rect{420, 108, 80, 80}), "");
  EXPECT_EQ(showsPicture(shown, sourceImage(Seal_CVR), 340, 180, Rect{340, 180, 64, 64}), "");
}

// The records are the truth: what the program changes in them shows when the form is drawn.
TEST_F(Pictures, WhatIsDrawnFollowsTheRecordsAsTheyAreNow) {
  const WORD window = show(Pictures_FRM);
  const FarPtr<FORMTYPE> record = env->form(Pictures_FRM)->record;
  const auto redraw = [&] {
    program([&] {
      FRMERASEFORM(window);
      FRMDRAWFORM(window, TRUE, TRUE);
    });
    return env->displayImage();
  };
  const struct Case {
    const char* what;
    std::function<void()> change;
    std::function<std::string(const device::DisplayImage&)> check;
  } cases[] = {
      {"a grey graphic made solid", [&] { (record->graphic + 1)->pattern = 0; },
       [&](const device::DisplayImage& shown) {
         const auto& g = kGraphics[1];
         const auto alone =
             textAlone(kForm.x + g.x, kForm.y + g.y, g.text, 0, scribant::Screen::kSolid);
         return differingIn(shown, alone, Rect{kForm.x + g.x, kForm.y + g.y, 200, 16}) == 0
                    ? ""
                    : "not solid";
       }},
      {"a canvas whose rect is smaller than its picture: clipped to the rect",
       [&] {
         canvasEntry(Pictures_FRM, 0)->rect.extent = {20, 10};
       },
       [&](const device::DisplayImage& shown) {
         const std::string inside =
             showsPicture(shown, sourceImage(0, Logo_CNV), 340, 100, Rect{340, 100, 20, 10});
         const int outside =
             inkIn(shown, Rect{360, 100, 44, 64}) + inkIn(shown, Rect{340, 110, 20, 54});
         return inside.empty() && outside == 0 ? "" : "not clipped: " + inside;
       }},
      {"a canvas moved across the form's right edge: clipped to the form",
       [&] {
         canvasEntry(Pictures_FRM, 0)->rect = RECTANGLETYPE{{520, 100}, {64, 64}};
       },
       [&](const device::DisplayImage& shown) {
         const std::string inside =
             showsPicture(shown, sourceImage(0, Logo_CNV), 560, 160, Rect{560, 160, 40, 64});
         const int outside = inkIn(shown, Rect{600, 160, 40, 64});
         return inside.empty() && outside == 0 ? "" : "not clipped: " + inside;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(c.check(redraw()), "");
  }
}

// A canvas whose record the program spoiled is left out; the rest of the form is drawn.
TEST_F(Pictures, ACanvasThatIsNoPictureIsNotDrawn) {
  const WORD window = load(Pictures_FRM);
  const struct Case {
    const char* what;
    std::function<void(FarPtr<FRMCANVASTYPE>)> spoil;
  } cases[] = {
      {"null", [](FarPtr<FRMCANVASTYPE> c) { c->pCanvas = nullptr; }},
      {"4 bits a pixel", [](FarPtr<FRMCANVASTYPE> c) { c->pCanvas->bitPerPixel = 4; }},
      {"compressed", [](FarPtr<FRMCANVASTYPE> c) { c->pCanvas->compression = 1; }},
      {"a size too small", [](FarPtr<FRMCANVASTYPE> c) { c->pCanvas->size = 10; }},
      {"rows past its segment",
       [](FarPtr<FRMCANVASTYPE> c) { c->pCanvas->offsetToBitImage = 0xFFF0; }},
      {"at the end of a segment",
       [](FarPtr<FRMCANVASTYPE> c) { c->pCanvas = FarPtr<RSCCANVASHDR>(0x3000, 0xFFF8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FarPtr<FRMCANVASTYPE> logo = canvasEntry(Pictures_FRM, 0);
    const FRMCANVASTYPE kept = logo.get();
    const RSCCANVASHDR header = kept.pCanvas.get();
    c.spoil(logo);
    program([&] {
      FRMERASEFORM(window);
      FRMDRAWFORM(window, TRUE, TRUE);
    });
    const auto shown = env->displayImage();
    EXPECT_EQ(inkIn(shown, Rect{340, 100, 64, 64}), 0);
    EXPECT_EQ(showsPicture(shown, sourceImage(Seal_CVR), 420, 108, Rect{420, 108, 80, 80}), "");
    kept.pCanvas.set(header);
    logo.set(kept);
  }
}

TEST_F(Pictures, ErasingTheFormErasesItsGraphicsAndCanvasesAndDisposingGivesTheirMemoryBack) {
  const std::size_t before = env->heap().blocksInUse();
  WORD window = show(Pictures_FRM);
  EXPECT_GT(inkIn(env->displayImage(), Rect{340, 100, 64, 64}), 0);
  program([&] { FRMERASEFORM(window); });
  EXPECT_EQ(inkIn(env->displayImage(), kForm), 0);
  program([&] {
    machine::Local<WORD> ref(window);
    machine::Local<WORD> error(0xFFFF);
    FRMDISPOSEFORM(ref.far(), error.far());
    EXPECT_EQ(error, 0);
  });
  EXPECT_EQ(env->heap().blocksInUse(), before);
}

TEST_F(Pictures, AFormWithSolidAndGreyTextAndPicturesLooksAsItShould) {
  show(Pictures_FRM);
  test_support::expectGolden(env->displayImage(),
                             std::filesystem::path(SCRIBANT_TEST_DIR) / "golden" / "pictures.png");
}

// fixtures/forms-1.0.rsc was written by the compiler of version 1.0 of the format, before forms
// held lists, graphics or canvases: its forms load with none, as null arrays, and draw.
TEST_F(Pictures, AFileOfVersion1_0LoadsItsFormsWithoutGraphicsOrCanvases) {
  WORD error = 0xFFFF;
  ASSERT_NE(open(std::string(SCRIBANT_TEST_DIR) + "/fixtures/forms-1.0.rsc", &error), 0);
  ASSERT_EQ(error, 0);
  const struct Case {
    FORMID id;
    WORD controls;
  } cases[] = {{0x2001, 0}, {0x2002, 0}, {0x2003, 0}, {0x2004, 0}, {0x3000, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const WORD window = load(c.id);
    ASSERT_NE(window, 0);
    const FarAddr f = formPtr(window);
    EXPECT_EQ(word(f, 12), c.controls);    // numControls
    EXPECT_EQ(word(f, 14), 0);             // numGraphics
    EXPECT_EQ(word(f, 16), 0);             // numLists
    EXPECT_EQ(word(f, 18), 0);             // numCanvases
    EXPECT_TRUE(pointer(f, 28).isNull());  // graphic
    EXPECT_TRUE(pointer(f, 32).isNull());  // list
    EXPECT_TRUE(pointer(f, 36).isNull());  // canvas
  }
  const WORD panel = show(0x3000);
  EXPECT_GT(inkIn(env->displayImage(), Rect{0, 0, 640, 480}), 0);
  EXPECT_NE(byte(formPtr(panel), 48), 0) << "formVisible";
}

TEST_F(Pictures, TextThroughANullPointerIsNotDrawn) {
  const auto blank = env->displayImage();
  const gate::ServiceSignature* s = gate::findService("WINPATTERNCHARS");
  ASSERT_NE(s, nullptr);
  rawCall(m, *env, *s, {0, 20, 10, 10});
  EXPECT_EQ(differences(blank, env->displayImage()), "");
  EXPECT_TRUE(env->trace().entries().back().hasNote("text is a null pointer"))
      << env->trace().entries().back().line();
}

}  // namespace
}  // namespace scribant_test

// Static texts and pictures in resources: PNG files read by the 1 bit-a-pixel rule, graphics and
// canvases compiled (and their faults reported where they are), stored and read back (and
// refused when damaged), and latchet-rc finding a source's images, naming them in its
// dependency rule and writing them back out with the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "scribant/rsc/decode.h"
#include "scribant/rsc/encode.h"
#include "scribant/rsc/errors.h"
#include "scribant/rsc/format.h"
#include "tests/rsc/block_builder.h"
#include "tests/rsc/png_maker.h"
#include "tests/rsc/temp_dir.h"
#include "tools/rc/cli.h"
#include "tools/rc/compiler.h"
#include "tools/rc/picture.h"

namespace {

using namespace scribant::rsc;
using namespace rsc_test;

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// An empty result means that the compiler reported nothing, which is itself useful when a test
// expected a fault.
std::string errorsOf(const rc::Compiled& c) {
  std::string out;
  for (const auto& d : c.errors) {
    out += rc::formatDiagnostic("src", d) + "\n";
  }
  return out;
}

// A picture from rows of '#' (ink) and '.' (paper).
Image imageOf(const std::vector<std::string>& rows) {
  Image i;
  // The first row sets the width. There must be at least one row, and no row may be longer than
  // the first, or its pixels would land outside their row.
  i.width = static_cast<std::uint16_t>(rows[0].size());
  i.height = static_cast<std::uint16_t>(rows.size());
  // All bits start at 0, which is paper, so only ink has to be set and the padding at the end of
  // each row stays 0. Images are compared by their bytes, so stray padding bits would make equal
  // pictures differ.
  std::vector<std::uint8_t> bits(i.byteSize(), 0);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      if (rows[y][x] == '#') {
        // The leftmost pixel is the highest bit of its byte. In a row 10 wide, x = 9 falls in byte
        // 1 with the mask 0x80 >> 1 = 0x40, and the row "#.#.#.#.#." becomes AA 80.
        bits[y * i.rowBytes() + x / 8] |= static_cast<std::uint8_t>(0x80U >> (x % 8));
      }
    }
  }
  i.bits = std::move(bits);
  return i;
}

// The side limit is the one the compiler works with. On a refusal the result is empty and the
// reason is in why.
std::optional<Image> decoded(const std::vector<std::uint8_t>& png, std::string& why) {
  return rc::decodePicture(png, kMaxImageSide, why);
}

// --- the 1 bit-a-pixel rule

// Ten pixels wide, so that a row takes two bytes with padding.
const std::vector<std::string> kPicture{"#.#.#.#.#.", ".##..##..#", "##########"};

// The picture as a PNG of a colour type and bit depth: ink and paper become the samples given.
PngSpec specOf(int colorType, int bitDepth, std::vector<unsigned> ink,
               std::vector<unsigned> paper) {
  PngSpec s;
  // The size is that of kPicture, whose rows this function turns into samples; a change to the one
  // needs a change to the other.
  s.width = 10;
  s.height = 3;
  s.colorType = colorType;
  s.bitDepth = bitDepth;
  for (const std::string& row : kPicture) {
    std::vector<unsigned> samples;
    for (const char c : row) {
      // Ink and paper hold one number for each channel of the colour type: one for grey or a
      // palette index, two with alpha added to grey, three for colour, four for colour with alpha.
      // A row of a colour picture thus has 30 samples.
      const auto& v = c == '#' ? ink : paper;
      samples.insert(samples.end(), v.begin(), v.end());
    }
    s.rows.push_back(samples);
  }
  return s;
}

// Every spec paints the same ten by three pixels in another PNG encoding, and all must come out as
// one image. Sample values are chosen close to the rule's limits where the encoding allows it.
TEST(Picture, EveryKindOfPngGivesTheSameImage) {
  // Sample 1 is a strong red that counts as ink because its luminance is low, and sample 0 is a
  // near-white that counts as paper. The colours decide, not the index values.
  PngSpec palette = specOf(PNG_COLOR_TYPE_PALETTE, 4, {1}, {0});
  palette.palette = {{250, 250, 250}, {200, 0, 0}};
  PngSpec transparent = specOf(PNG_COLOR_TYPE_PALETTE, 8, {1}, {2});
  transparent.palette = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}};
  transparent.alphas = {255, 255, 0};  // entry 2 is black but transparent: paper
  // Interlacing changes the order in which the pixels are stored, so a reader that took the rows
  // as they come would scramble this picture.
  PngSpec interlaced = specOf(PNG_COLOR_TYPE_RGB, 8, {10, 20, 30}, {200, 210, 220});
  interlaced.interlaced = true;
  // Grey 127 is ink and 128 is paper; the 16-bit greys 0x7E00 and 0x8100 lie on either side of the
  // same middle. Magenta is ink and green is paper, as green carries most of the luminance. Black
  // with an alpha of 128 is ink, and with 127 it is paper.
  const struct Case {
    const char* what;
    PngSpec spec;
  } cases[] = {
      {"1-bit grey", specOf(PNG_COLOR_TYPE_GRAY, 1, {0}, {1})},
      {"2-bit grey", specOf(PNG_COLOR_TYPE_GRAY, 2, {1}, {2})},
      {"8-bit grey at the threshold", specOf(PNG_COLOR_TYPE_GRAY, 8, {127}, {128})},
      {"16-bit grey", specOf(PNG_COLOR_TYPE_GRAY, 16, {0x7E00}, {0x8100})},
      {"grey and alpha", specOf(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0, 255}, {0, 0})},
      {"colour", specOf(PNG_COLOR_TYPE_RGB, 8, {255, 0, 255}, {0, 255, 0})},
      {"colour and alpha", specOf(PNG_COLOR_TYPE_RGB_ALPHA, 8, {0, 0, 0, 128}, {0, 0, 0, 127})},
      {"16-bit colour and alpha",
       specOf(PNG_COLOR_TYPE_RGB_ALPHA, 16, {0, 0, 0, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF})},
      {"a palette", palette},
      {"a palette with transparency", transparent},
      {"interlaced", interlaced},
  };
  for (const Case& c : cases) {
    // The trace adds the case's name to any failure in this round, including those of the
    // comparison below.
    SCOPED_TRACE(c.what);
    std::string why;
    const auto image = decoded(makePng(c.spec), why);
    ASSERT_TRUE(image) << why;
    EXPECT_EQ(*image, imageOf(kPicture));
  }
}

// Luminance weighs green most and blue least: pure colours of the same strength fall on
// different sides of middle grey.
TEST(Picture, InkIsWhatIsDarkerThanMiddleGreyAndOpaque) {
  // The alpha cases are all black, so that only opacity can make them paper: 0 and 127 are paper,
  // 128 is ink. The greys 127 and 128 do the same for brightness with full opacity.
  const struct Case {
    std::vector<unsigned> rgba;
    bool ink;
  } cases[] = {
      {{0, 0, 0, 255}, true},        {{255, 255, 255, 255}, false}, {{127, 127, 127, 255}, true},
      {{128, 128, 128, 255}, false}, {{255, 0, 0, 255}, true},      {{0, 255, 0, 255}, false},
      {{0, 0, 255, 255}, true},      {{0, 0, 0, 0}, false},         {{0, 0, 0, 127}, false},
      {{0, 0, 0, 128}, true},
  };
  for (const Case& c : cases) {
    PngSpec s;
    s.width = s.height = 1;
    s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // One row with one pixel, whose four samples are red, green, blue and alpha.
    s.rows = {c.rgba};
    std::string why;
    const auto image = decoded(makePng(s), why);
    ASSERT_TRUE(image) << why;
    EXPECT_EQ(image->ink(0, 0), c.ink)
        << c.rgba[0] << "," << c.rgba[1] << "," << c.rgba[2] << " alpha " << c.rgba[3];
  }
}

TEST(Picture, WhatIsNotAUsablePngIsRefusedWithTheReason) {
  // The valid picture is the source of the "cut short" case. A PNG's signature and header chunk
  // take 33 bytes, so 40 bytes still look like a PNG and the fault must be found in the data after
  // them.
  const std::vector<std::uint8_t> good = makePng(specOf(PNG_COLOR_TYPE_GRAY, 1, {0}, {1}));
  PngSpec wide;
  // One pixel over the limit of 640 is enough to be refused, even though the picture is only one
  // pixel high. Each side is checked by itself and not the area.
  wide.width = 641;
  wide.height = 1;
  wide.rows = {std::vector<unsigned>(641, 0)};
  PngSpec tall;
  tall.width = 1;
  tall.height = 700;
  tall.rows.assign(700, {0});
  const struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* phrase;
  } cases[] = {
      {"empty", {}, "not a PNG file"},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a PNG file"},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), "damaged PNG"},
      {"too wide", makePng(wide), "641 x 1 pixels; an image is at most 640 x 640"},
      {"too tall", makePng(tall), "1 x 700 pixels"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(decoded(c.bytes, why)) << c.what;
    // The reason is part of the contract, as the compiler puts it into its own diagnostic for the
    // image.
    EXPECT_TRUE(contains(why, c.phrase)) << c.what << ": " << why;
  }
}

TEST(Picture, WrittenOutItReadsBackTheSame) {
  // Ten pixels leave six bits of padding in the second byte of each row, so the way back also has
  // to give clean padding.
  const Image image = imageOf({"#........#.", ".#......#..", "..#....#...", "...####...."});
  const std::vector<std::uint8_t> png = rc::encodePicture(image);
  std::string why;
  const auto back = decoded(png, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(*back, image);
  // Equal bytes for equal images make a repeated dump write identical files.
  EXPECT_EQ(rc::encodePicture(image), png) << "the same image gives the same bytes";
}

// --- the language

// Sources whose images come from a table: a name gives a picture, or the reason it cannot.
struct Images {
  std::map<std::string, Image> pictures;
  // The parameters are those of the compiler's image reader: the name as the source gives it, and
  // a place for the reason. An empty result together with why makes the compiler report a fault at
  // the image's name.
  std::optional<Image> operator()(const std::string& name, std::string& why) const {
    const auto it = pictures.find(name);
    if (it == pictures.end()) {
      why = "cannot read '" + name + "': No such file or directory";
      return std::nullopt;
    }
    return it->second;
  }
};

Images testImages() {
  Images images;
  images.pictures["logo.png"] = imageOf({"####", "#..#", "####"});  // 4 x 3
  // This image is built directly and never passes through decodePicture, which would refuse it for
  // its width. The compiler's own size check is therefore the one that meets it. A row of 641
  // pixels takes 81 bytes.
  images.pictures["huge.png"] = Image{641, 1, std::vector<std::uint8_t>(81, 0)};
  return images;
}

// The source also shows which IDs may repeat: button B, graphic Note and canvas Own all have 0x11
// in the same form, since a graphic or a canvas may share a control's ID. The canvas resource is
// named before it is defined, so names are resolved after the whole source is read.
TEST(PicturesInTheLanguage, GraphicsAndCanvasesCompileWithTheirDefaults) {
  const Images images = testImages();
  const rc::Compiled c = rc::compile(R"(
    form F 0x10 {
      rect 0 0 100 100
      button B 0x11 { rect 0 0 10 10 }
      graphic Note 0x11 { rect 5 6 70 16 text "Hello" }          # a control's ID is free here
      graphic Dim 0x12 { text "Off" rect 5 30 70 16 pattern grey font large }
      graphic Other 0x13 { text "?" rect 5 50 70 16 pattern current }
      canvas Own 0x11 { rect 80 0 4 3 image "logo.png" }
      canvas Shared 0x12 { rect 80 10 10 10 resource Logo }
      canvas ById 0x13 { rect 80 30 4 3 resource 2 }
      canvas Elsewhere 0x14 { rect 80 40 1 1 resource 0x99 }
    }
    canvas Logo 2 { image "logo.png" }
  )",
                                     images);
  ASSERT_TRUE(c.ok()) << errorsOf(c);
  const Form& f = c.file.forms.at(0);
  ASSERT_EQ(f.graphics.size(), 3U);
  // Neither font nor pattern is given here, so this pins the defaults: font 0 and the solid
  // pattern.
  EXPECT_EQ(f.graphics[0], (Graphic{0x11, "Note", {5, 6, 70, 16}, "Hello", 0, kPatternSolid}));
  EXPECT_EQ(f.graphics[1], (Graphic{0x12, "Dim", {5, 30, 70, 16}, "Off", 2, kPatternGrey}));
  EXPECT_EQ(f.graphics[2].pattern, kPatternCurrent);
  ASSERT_EQ(f.canvases.size(), 4U);
  EXPECT_EQ(f.canvases[0], (Canvas{0x11, "Own", {80, 0, 4, 3}, 0, images.pictures.at("logo.png")}));
  // A canvas that shows a resource keeps just the resource's ID. Its own image stays empty,
  // although the resource is in the same source.
  EXPECT_EQ(f.canvases[1], (Canvas{0x12, "Shared", {80, 10, 10, 10}, 2, {}}));
  EXPECT_EQ(f.canvases[2].resourceId, 2);
  EXPECT_EQ(f.canvases[3].resourceId, 0x99) << "a canvas resource of another file";
  ASSERT_EQ(c.file.canvasResources.size(), 1U);
  EXPECT_EQ(c.file.canvasResources[0], (CanvasResource{2, "Logo", images.pictures.at("logo.png")}));
  std::vector<std::string> symbols;
  for (const rc::Symbol& s : c.symbols) {
    symbols.push_back(s.name);
  }
  // Symbols come in source order, each form before its parts. Comparing the whole list shows that
  // graphics and canvases are there and that none is listed twice.
  EXPECT_EQ(symbols, (std::vector<std::string>{"F", "B", "Note", "Dim", "Other", "Own", "Shared",
                                               "ById", "Elsewhere", "Logo"}));
}

TEST(PicturesInTheLanguage, FaultsAreReportedWhereTheyAre) {
  // The column is that of the part at fault. A picture that does not fit is reported at the file
  // name or at the resource, whether the rect comes before or after it and whether the resource is
  // defined earlier or later. The picture 641 wide gets a rect 900 wide, so that only the size
  // limit can be broken.
  const struct Case {
    std::string source;
    const char* at;
    const char* phrase;
  } cases[] = {
      {"form F 1 { rect 0 0 9 9 graphic G 1 { text \"x\" } }", "1:25", "graphic 'G' has no rect"},
      {"form F 1 { rect 0 0 9 9 graphic G 1 { rect 0 0 1 1 } }", "1:25", "graphic 'G' has no text"},
      {"form F 1 { rect 0 0 9 9 graphic G 1 { rect 0 0 1 1 text \"a\\x00b\" } }", "1:57",
       "holds a NUL byte"},
      {"form F 1 { rect 0 0 9 9 graphic G 1 { rect 0 0 1 1 text \"a\" pattern dotted } }", "1:69",
       "unknown pattern 'dotted' (solid, current, grey, gray or a number)"},
      {"form F 1 { rect 0 0 9 9 graphic G 1 { rect 0 0 1 1 text \"a\" pattern 256 } }", "1:69",
       "out of range for pattern (0 to 255)"},
      {"form F 1 { rect 0 0 9 9 graphic G 1 { rect 0 0 1 1 text \"a\" font bold font large } }",
       "1:71", "'font' is given twice in graphic 'G'"},
      {"form F 1 { rect 0 0 9 9 graphic G 0 { rect 0 0 1 1 text \"a\" } }", "1:35",
       "the ID of graphic 'G' must not be 0"},
      {"form F 1 { rect 0 0 9 9\n graphic G 1 { rect 0 0 1 1 text \"a\" }\n"
       " graphic H 1 { rect 0 0 1 1 text \"b\" } }",
       "3:12", "ID 0x0001 is already used by another graphic of this form (at 2:12)"},
      {"form F 1 { rect 0 0 9 9 graphic G 1 { rect 0 0 1 1 text \"a\" label \"b\" } }", "1:61",
       "unknown keyword 'label' in graphic 'G'"},
      {"form F 1 { rect 0 0 9 9 graphic G 1 { rect 0 0 1 1 text \"a\"\n button B 1 { } }", "1:37",
       "the '{' of graphic 'G' is not closed (before 'button')"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { image \"logo.png\" } }", "1:25",
       "canvas 'C' has no rect"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { rect 0 0 9 9 } }", "1:25",
       "canvas 'C' has no picture: give it an image \"FILE.png\" or a resource"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { rect 0 0 9 9 image \"logo.png\" resource 2 } }\n"
       "canvas L 2 { image \"logo.png\" }",
       "1:68", "canvas 'C' has both an image and a resource"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { rect 0 0 9 9 image \"missing.png\" } }", "1:57",
       "the image of canvas 'C': cannot read 'missing.png': No such file or directory"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { rect 0 0 9 9 image logo } }", "1:57",
       "expected the image's file name (a quoted string), found 'logo'"},
      {"form F 1 { rect 0 0 900 9 canvas C 1 { rect 0 0 900 9 image \"huge.png\" } }", "1:61",
       "the image of canvas 'C' is 641 x 1 pixels; an image is at most 640 x 640 pixels"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { rect 0 0 3 3 image \"logo.png\" } }", "1:57",
       "the image of 4 x 3 pixels does not fit the rect of 3 x 3 pixels of canvas 'C'"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { image \"logo.png\" rect 0 0 4 2 } }", "1:44",
       "does not fit the rect of 4 x 2 pixels"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { rect 0 0 3 3 resource L } }\n"
       "canvas L 2 { image \"logo.png\" }",
       "1:60", "the image of 4 x 3 pixels does not fit the rect of 3 x 3 pixels of canvas 'C'"},
      {"canvas L 2 { image \"logo.png\" }\n"
       "form F 1 { rect 0 0 9 9 canvas C 1 { rect 0 0 4 2 resource 2 } }",
       "2:60", "does not fit the rect of 4 x 2 pixels"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { rect 0 0 9 9 resource Nothing } }", "1:60",
       "no canvas resource 'Nothing' in this source (the resource of canvas 'C')"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { rect 0 0 9 9 resource F } }", "1:60",
       "'F' is not a canvas resource"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { rect 0 0 9 9 resource 0 } }", "1:60",
       "the canvas resource of canvas 'C' must not be 0"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { rect 0 0 9 9 resource 70000 } }", "1:60",
       "out of range for the canvas resource of canvas 'C'"},
      {"form F 1 { rect 0 0 9 9 canvas C 1 { rect 0 0 9 9 resource \"L\" } }", "1:60",
       "expected the canvas resource of canvas 'C' (its symbol or ID), found a string"},
      {"form F 1 { rect 0 0 9 9\n canvas C 1 { rect 0 0 9 9 image \"logo.png\" }\n"
       " canvas D 1 { rect 0 0 9 9 image \"logo.png\" } }",
       "3:11", "ID 0x0001 is already used by another canvas of this form (at 2:11)"},
      {"canvas L 2 { }", "1:1", "canvas resource 'L' has no image"},
      {"canvas L 2 { rect 0 0 1 1 image \"logo.png\" }", "1:14",
       "unknown keyword 'rect' in canvas resource 'L'"},
      {"canvas L 0 { image \"logo.png\" }", "1:10", "the ID of canvas resource 'L' must not be 0"},
      {"canvas L 2 { image \"logo.png\" }\ncanvas M 2 { image \"logo.png\" }", "2:10",
       "ID 0x0002 is already used by another canvas resource (at 1:10)"},
      {"canvas L 2 { image \"logo.png\" }\nform L 1 { rect 0 0 1 1 }", "2:6",
       "the symbol 'L' is already defined (at 1:8)"},
  };
  // One table serves all cases, with "logo.png" (4 x 3) and "huge.png" in it. Any other name, such
  // as "missing.png", takes the path of a file that can't be read.
  const Images images = testImages();
  for (const Case& c : cases) {
    const rc::Compiled compiled = rc::compile(c.source, images);
    // Some of these sources break more than one rule, so other diagnostics are allowed beside the
    // expected one.
    EXPECT_TRUE(std::any_of(compiled.errors.begin(), compiled.errors.end(),
                            [&](const rc::Diagnostic& d) {
                              return rc::formatLocation(d.at) == c.at &&
                                     d.message.find(c.phrase) != std::string::npos;
                            }))
        << c.source << "\nexpected " << c.at << ": " << c.phrase << "\n"
        << errorsOf(compiled);
  }
}

TEST(PicturesInTheLanguage, WithoutAnImageReaderAnImageIsAFault) {
  const rc::Compiled c = rc::compile("canvas L 2 { image \"logo.png\" }");
  // Exactly one error: the missing image must not lead to a second complaint that the canvas
  // resource has no image.
  ASSERT_EQ(c.errors.size(), 1U) << errorsOf(c);
  // Column 20 is the opening quote of the file name, the same place at which an unreadable file is
  // reported.
  EXPECT_EQ(c.errors[0].at, (rc::Location{1, 20}));
  EXPECT_TRUE(contains(c.errors[0].message, "cannot be read")) << c.errors[0].message;
}

// --- the format

// A small file whose offsets the damage cases name: a form with a graphic and two canvases (one
// with an image of its own, one showing a canvas resource), and that canvas resource.
struct Pictured {
  Pictured() {
    form.id = 0x10;
    form.symbol = "F";
    form.rect = {0, 0, 100, 100};
    form.graphics = {Graphic{0x11, "G", {1, 2, 3, 4}, "Hi", 1, kPatternGrey}};
    // The first canvas has a picture of 16 x 2, two full bytes a row without padding. The second
    // has the resource ID 0x30 and no picture, so its item ends after its symbol.
    form.canvases = {
        Canvas{0x12, "C", {5, 6, 16, 2}, 0, imageOf({"#...............", ".#.............#"})},
        Canvas{0x13, "D", {7, 8, 9, 10}, 0x30, {}}};
    // Ten pixels take two bytes a row, so this picture has 4 bytes of bits after its 4 bytes of
    // size.
    canvas = {0x30, "L", imageOf({"##########", "#........#"})};
  }

  // As version 1.1 lays it out by default (1.2 adds a checksum to the header, 4 bytes).
  Bytes make(std::uint16_t minor = 1) const {
    // Items of kind 4 are graphics and those of kind 5 are canvases. The extra bytes go after the
    // first canvas only; the offset expected for them is the end of its image.
    std::vector<Item> items{{4, graphicBody(form.graphics[0], graphicExtra)},
                            {5, canvasBody(form.canvases[0], canvasExtra)},
                            {5, canvasBody(form.canvases[1])}};
    // The form (kind 1) comes first and the canvas resource (kind 3) second, which is why kEntry2
    // is the canvas resource's entry in the table.
    return block(1, minor,
                 {{1, form.id, formBody(formFields(form), items)},
                  {3, canvas.id, canvasResourceBody(canvas, canvasResourceExtra)}});
  }
  // The model leaves the extra bytes out, so it is also what a newer file with additions has to
  // decode to.
  ResourceFile file() const { return {{form}, {}, {canvas}}; }

  Form form;
  CanvasResource canvas;
  // They are empty unless a case fills them, and make() puts each at the end of its own body.
  Bytes graphicExtra, canvasExtra, canvasResourceExtra;

  // The offsets build on one another, so a change to any part moves all that follow. Written out,
  // kEntry2 is 28, kItems 67, kGraphic 73, kCanvas 99, kImage 114, kCanvas2 128, kResource 143 and
  // kResourceImage 146.
  static constexpr std::size_t kEntry2 = 16 + 12;
  static constexpr std::size_t kForm = 16 + 2 * 12;
  static constexpr std::size_t kItems = kForm + 4 + 16 + 3 + 2 + 2;  // after fields "F", ""
  // An item starts with a header of 6 bytes, and this is the first byte after it. The graphic's
  // fixed part is ID (2), rect (8), font (2) and pattern (1), which makes 13.
  static constexpr std::size_t kGraphic = kItems + 6;
  static constexpr std::size_t kCanvas = kGraphic + 13 + 3 + 4 + 6;  // fixed, "G", "Hi"
  // The fixed part of a canvas is ID (2), rect (8) and canvas resource ID (2); the symbol comes
  // between it and the image.
  static constexpr std::size_t kImage = kCanvas + 12 + 3;            // fixed, "C"
  static constexpr std::size_t kCanvas2 = kImage + 4 + 2 * 2 + 6;    // size, two rows of 2
  static constexpr std::size_t kResource = kCanvas2 + 12 + 3;        // fixed, "D"
  static constexpr std::size_t kResourceImage = kResource + 3;       // "L"
};

// The encoder is compared with the builder at the current version, while the offsets are checked
// on version 1.1, whose shorter header they assume.
TEST(PicturesInTheFormat, TheyAreStoredAsDocumentedAndReadBack) {
  const Pictured p;
  EXPECT_EQ(encode(p.file()), p.make(format::kMinor));
  const DecodeResult r = decode(p.make());
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.file(), p.file());
  const Bytes b = p.make();
  // These five bytes test the offsets themselves: the low bytes of three IDs and of two widths. If
  // the layout moved, this would fail first and explain the failures in the damage cases.
  EXPECT_EQ(b[Pictured::kGraphic], 0x11);
  EXPECT_EQ(b[Pictured::kCanvas], 0x12);
  EXPECT_EQ(b[Pictured::kImage], 16);
  EXPECT_EQ(b[Pictured::kCanvas2], 0x13);
  EXPECT_EQ(b[Pictured::kResourceImage], 10);
}

TEST(PicturesInTheFormat, DamageIsRefusedWithItsOffset) {
  using P = Pictured;
  const struct Case {
    const char* name;
    // A case either changes bytes in place or fills one of the extras of the model. It can't do
    // both, since a changed model is laid out again and that drops any patched bytes.
    std::function<void(Pictured&, Bytes&)> damage;
    std::size_t offset;
    const char* phrase;
  } cases[] = {
      {"zero graphic ID", [](Pictured&, Bytes& b) { put16(b, P::kGraphic, 0); }, P::kGraphic,
       "graphic 1: a graphic's ID must not be 0"},
      {"graphic text past the item", [](Pictured&, Bytes& b) { put16(b, P::kGraphic + 16, 9); },
       P::kGraphic + 16, "the text of 9 bytes runs past the end"},
      {"bytes after a graphic", [](Pictured& p, Bytes&) { p.graphicExtra = {1}; },
       P::kGraphic + 13 + 3 + 4, "1 bytes follow"},
      {"zero canvas ID", [](Pictured&, Bytes& b) { put16(b, P::kCanvas, 0); }, P::kCanvas,
       "canvas 1: a canvas's ID must not be 0"},
      {"repeated canvas ID", [](Pictured&, Bytes& b) { put16(b, P::kCanvas2, 0x12); }, P::kCanvas2,
       "canvas 2: the form has another canvas with ID 0x0012"},
      {"image of no width", [](Pictured&, Bytes& b) { put16(b, P::kImage, 0); }, P::kImage,
       "an image of 0 x 2 pixels"},
      {"image too wide", [](Pictured&, Bytes& b) { put16(b, P::kImage, 641); }, P::kImage,
       "an image of 641 x 2 pixels (1 to 640 each way)"},
      {"image too tall", [](Pictured&, Bytes& b) { put16(b, P::kImage + 2, 0xFFFF); }, P::kImage,
       "65535 pixels"},
      {"image past the item", [](Pictured&, Bytes& b) { put16(b, P::kImage + 2, 3); }, P::kImage,
       "the image of 16 x 3 pixels runs past the end (4 bytes left, 6 needed)"},
      {"bytes after an image",
       [](Pictured& p, Bytes&) {
         p.canvasExtra = {7, 7};
       },
       P::kImage + 8, "2 bytes follow"},
      {"an image after a canvas resource ID",
       [](Pictured&, Bytes& b) { put16(b, P::kCanvas + 10, 0x30); }, P::kImage, "8 bytes follow"},
      {"zero canvas resource ID", [](Pictured&, Bytes& b) { put16(b, P::kEntry2 + 2, 0); },
       P::kEntry2 + 2, "must not be 0"},
      {"canvas resource image past its end",
       [](Pictured&, Bytes& b) { put16(b, P::kResourceImage + 2, 20); }, P::kResourceImage,
       "runs past the end"},
      {"bytes after a canvas resource", [](Pictured& p, Bytes&) { p.canvasResourceExtra = {0}; },
       P::kResourceImage + 4 + 4, "1 bytes follow"},
  };
  for (const Case& c : cases) {
    Pictured p;
    const Bytes original = p.make();
    Bytes b = original;
    c.damage(p, b);
    // A model that now gives other bytes was changed by the case, so its new layout is what gets
    // decoded. Otherwise b already has the damage.
    if (p.make() != original) {
      b = p.make();
    }
    const DecodeResult r = decode(b);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().kind, DecodeErrorKind::Damaged) << c.name;
    EXPECT_EQ(r.error().offset, c.offset) << c.name << ": " << r.error().message;
    EXPECT_TRUE(contains(r.error().message, c.phrase)) << c.name << ": " << r.error().message;
  }
  // Two canvas resources with one ID.
  Pictured p;
  // The same body is used twice, so the repeated ID is the only thing wrong with this file.
  const Bytes one = canvasResourceBody(p.canvas);
  const DecodeResult twice = decode(block(1, format::kMinor, {{3, 0x30, one}, {3, 0x30, one}}));
  ASSERT_FALSE(twice.ok());
  EXPECT_TRUE(contains(twice.error().message, "a second canvas resource with ID 0x0030"))
      << twice.error().message;
}

// A file written before graphics and canvases existed reads as it did; a newer file's
// additions to them are skipped.
TEST(PicturesInTheFormat, OlderFilesLoadAndNewerAdditionsAreSkipped) {
  Form old;
  old.id = 0x10;
  old.symbol = "Old";
  old.rect = {0, 0, 10, 10};
  Control c = defaultControl(ControlKind::Button);
  c.id = 1;
  c.symbol = "B";
  old.controls = {c};
  // Version 1.0, with a body that holds only the control.
  const DecodeResult r = decode(block(1, 0, {{1, old.id, formBody(old)}}));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.file(), (ResourceFile{{old}, {}, {}}));
  EXPECT_EQ(r.block().minor, 0);

  Pictured p;
  // Each of the three gets a different number of added bytes, so the skipping has to follow the
  // stored sizes and not a fixed step.
  p.graphicExtra = {1, 2};
  p.canvasExtra = {3};
  p.canvasResourceExtra = {4, 5, 6};
  const DecodeResult newer = decode(p.make(format::kMinor + 1));
  ASSERT_TRUE(newer.ok()) << newer.error().message;
  // The additions leave nothing behind: the result equals the model that never had them.
  EXPECT_EQ(newer.file(), Pictured().file());
}

TEST(PicturesInTheFormat, ModelsThatCannotBeStoredAreRefused) {
  const struct Case {
    const char* name;
    // A plain function pointer is enough, as none of the lambdas captures anything.
    void (*change)(Pictured&);
    const char* phrase;
  } cases[] = {
      {"zero graphic ID", [](Pictured& p) { p.form.graphics[0].id = 0; }, "graphic 1"},
      {"repeated canvas ID", [](Pictured& p) { p.form.canvases[1].id = 0x12; },
       "another canvas with ID 0x0012"},
      {"image of no height", [](Pictured& p) { p.form.canvases[0].image.height = 0; },
       "an image of 16 x 0 pixels"},
      {"image too wide",
       [](Pictured& p) {
         // 81 bytes are right for a row of 641 pixels, so the width is the only fault in this
         // image.
         p.canvas.image = Image{641, 1, Bytes(81)};
       },
       "width and height are 1 to 640"},
      {"bits that do not match the size",
       [](Pictured& p) {
         // The bits are replaced by a copy that is one byte short: 3 bytes where 10 x 2 pixels
         // need 4.
         Image& i = p.canvas.image;
         i.bits = Bytes(i.bits.begin(), i.bits.end() - 1);
       },
       "the image has 3 bytes, not the 4"},
      {"an image beside a canvas resource",
       [](Pictured& p) { p.form.canvases[1].image = imageOf({"#"}); }, "has no image of its own"},
      {"zero canvas resource ID", [](Pictured& p) { p.canvas.id = 0; }, "must not be 0"},
  };
  for (const Case& c : cases) {
    // A fresh model for each case, so that exactly one thing is wrong with it.
    Pictured p;
    c.change(p);
    try {
      encode(p.file());
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const FormatError& e) {
      EXPECT_TRUE(contains(e.what(), c.phrase)) << c.name << ": " << e.what();
    }
  }
}

// A picture that several canvases show as their own is stored once, as a picture resource
// (kind 4) that their items (kind 6) name; a picture shown once stays in its canvas. Pictures
// are told apart by their pixels, and read back, the canvases share the one copy.
TEST(PicturesInTheFormat, APictureShownByManyCanvasesIsStoredOnce) {
  const Image p = imageOf({"#..#", ".##."});
  const Image q = imageOf({"###"});
  Form a;
  a.id = 1;
  a.symbol = "A";
  // P1 and P2 have equal pixels from two separate calls, so only a comparison by content can find
  // them to be one picture. Q is shown once, and R has no picture but the canvas resource 0x30.
  a.canvases = {Canvas{1, "P1", {0, 0, 4, 2}, 0, p}, Canvas{2, "Q", {0, 0, 3, 1}, 0, q},
                Canvas{3, "P2", {9, 9, 4, 2}, 0, imageOf({"#..#", ".##."})},  // a copy
                Canvas{4, "R", {0, 0, 9, 9}, 0x30, {}}};
  Form b;
  b.id = 2;
  b.symbol = "B";
  b.canvases = {Canvas{1, "P3", {1, 1, 4, 2}, 0, p}};
  // Its pixels are those of p as well, yet it is stored in full and does not count as one of the
  // canvases that share.
  const CanvasResource same{0x30, "Same_CVR", p};  // a canvas resource keeps its own
  const ResourceFile file{{a, b}, {}, {same}};

  // The second argument has one number for each canvas: the ID of the stored picture it names, or
  // 0 for a canvas stored as kind 5. It must be as long as the form's list of canvases.
  const auto items = [](const Form& f, const std::vector<std::uint16_t>& pictures) {
    std::vector<Item> out;
    for (std::size_t i = 0; i < f.canvases.size(); ++i) {
      out.push_back(pictures[i] != 0 ? Item{6, pictureCanvasBody(f.canvases[i], pictures[i])}
                                     : Item{5, canvasBody(f.canvases[i])});
    }
    return formBody(formFields(f), out);
  };
  // The shared picture gets ID 1 and stands after all other resources. In the first form P1 and P2
  // name it, while Q and R stay as they are; in the second form P3 names the same one, so sharing
  // goes across forms.
  const Bytes expected = block(1, format::kMinor,
                               {{1, a.id, items(a, {1, 0, 1, 0})},
                                {1, b.id, items(b, {1})},
                                {3, same.id, canvasResourceBody(same)},
                                {4, 1, imageBytes(p)}});
  const Bytes stored = encode(file);
  EXPECT_EQ(stored, expected);

  const DecodeResult r = decode(stored);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.file(), file);
  // The count covers the shared pictures alone; Q's picture and the canvas resource are not in it.
  EXPECT_EQ(r.block().pictures, 1U);
  const auto& first = r.file().forms[0].canvases;
  // Equal pixels would not be enough here: sameAs asks whether the canvases hold the one copy. The
  // last check shows that it can also say no, as the canvas resource has equal pixels in bits of
  // its own.
  EXPECT_TRUE(first[0].image.bits.sameAs(first[2].image.bits));
  EXPECT_TRUE(first[0].image.bits.sameAs(r.file().forms[1].canvases[0].image.bits));
  EXPECT_FALSE(first[0].image.bits.sameAs(r.file().canvasResources[0].image.bits));
}

// Twenty thousand canvases of one full-size picture: a file of well under a MiB, not of a GiB,
// and read back the picture is held once.
TEST(PicturesInTheFormat, TwentyThousandCanvasesOfOnePictureTakeItsBytesOnce) {
  Image big;
  big.width = kMaxImageSide;
  big.height = kMaxImageSide;
  // At 80 bytes a row the picture takes 51200 bytes. Stored in each of the 20000 canvases it would
  // come to about a thousand million.
  big.bits = Bytes(big.byteSize(), 0x5A);
  ResourceFile file;
  // Ten forms with 2000 canvases each, whose IDs start again at 1 in every form because they need
  // to differ only within it.
  for (std::uint16_t f = 1; f <= 10; ++f) {
    Form form;
    form.id = f;
    for (std::uint16_t c = 1; c <= 2000; ++c) {
      form.canvases.push_back(Canvas{c, "", {0, 0, 640, 640}, 0, big});
    }
    file.forms.push_back(std::move(form));
  }
  const Bytes stored = encode(file);
  // The bound allows the picture once and 32 bytes for each canvas, 691200 bytes in all, so a
  // second copy for each form would already come close to it.
  EXPECT_LT(stored.size(), big.byteSize() + 20000 * 32);
  const DecodeResult r = decode(stored);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.file(), file);
  for (const Form& f : r.file().forms) {
    for (const Canvas& c : f.canvases) {
      // An assertion that stops at the first failure, as thousands of canvases would otherwise
      // each report the same fault.
      ASSERT_TRUE(c.image.bits.sameAs(r.file().forms[0].canvases[0].image.bits));
    }
  }
}

// The table holds at most 65535 resources: pictures past the room left in it stay in each
// canvas that shows them.
TEST(PicturesInTheFormat, PicturesPastAFullTableStayInTheirCanvases) {
  const Image p = imageOf({"#."});
  const Image q = imageOf({".#"});
  ResourceFile file;
  Form f;
  f.id = 1;
  // Both pictures are shown twice, so each would be stored as a shared one if there were room.
  f.canvases = {Canvas{1, "", {0, 0, 2, 1}, 0, p}, Canvas{2, "", {0, 0, 2, 1}, 0, p},
                Canvas{3, "", {0, 0, 2, 1}, 0, q}, Canvas{4, "", {0, 0, 2, 1}, 0, q}};
  file.forms = {f};
  // With the form these make 65534 resources, which leaves room for exactly one picture.
  for (std::uint16_t i = 1; i <= 65533; ++i) {
    file.stringTables.push_back(StringTable{i, "", {}});
  }
  const Bytes stored = encode(file);
  // The number of resources is a 16-bit value at offset 14 of the header, low byte first.
  EXPECT_EQ(stored[14] | stored[15] << 8, 65535);  // the table is full: one picture in it
  const DecodeResult r = decode(stored);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.block().pictures, 1U);
  // The canvases read back alike whether their picture was shared or their own, so running out of
  // room costs space and no content.
  EXPECT_EQ(r.file(), file);
}

TEST(PicturesInTheFormat, DamageToSharedPicturesIsRefusedWithItsOffset) {
  const Image p = imageOf({"#..#", ".##."});
  const Canvas c{7, "C", {0, 0, 4, 2}, 0, {}};
  Form f;
  f.id = 1;
  f.symbol = "F";
  // The block: header 20, two entries, the form (its fields' size, fields of 16 + "F" + "",
  // the item count, the item's header), then the canvas's ID, rect, picture ID and "C".
  constexpr std::size_t kEntry2 = 20 + 12;
  // The item's contents start at 77. After the ID (2) and the rect (8) comes the picture ID at 87,
  // and the symbol "C" with its length ends the item at 92.
  constexpr std::size_t kItem = 20 + 24 + 4 + 21 + 2 + 6;
  constexpr std::size_t kPictureId = kItem + 10;
  // The form ends here and the first picture begins here when the table has two entries. The cut
  // picture and the byte left over after the canvas are therefore both reported at 92.
  constexpr std::size_t kPictureEnd = kItem + 15;
  struct Case {
    const char* name;
    // Each case builds its whole file with the fault in it instead of patching a good one, so
    // nothing has to be sealed again. The cut picture claims 4 x 3 pixels, which need 3 bytes, and
    // has 1.
    std::vector<Resource> resources;
    std::size_t offset;
    const char* phrase;
  } cases[] = {
      {"no such picture",
       {{1, 1, formBody(formFields(f), {{6, pictureCanvasBody(c, 2)}})}, {4, 1, imageBytes(p)}},
       kPictureId,
       "canvas 1 (ID 0x0007): the file has no picture with ID 0x0002"},
      {"a picture of ID 0",
       {{1, 1, formBody(formFields(f), {{6, pictureCanvasBody(c, 1)}})}, {4, 0, imageBytes(p)}},
       kEntry2 + 2,
       "a resource's ID must not be 0"},
      {"two pictures of one ID",
       {{1, 1, formBody(formFields(f), {{6, pictureCanvasBody(c, 1)}})},
        {4, 1, imageBytes(p)},
        {4, 1, imageBytes(p)}},
       kEntry2 + 12 + 2,
       "a second picture with ID 0x0001"},
      {"a picture past its end",
       {{1, 1, formBody(formFields(f), {{6, pictureCanvasBody(c, 1)}})},
        {4, 1, Bytes{4, 0, 3, 0, 0x90}}},
       kPictureEnd,
       "picture 0x0001: the image of 4 x 3 pixels runs past the end"},
      {"bytes after a picture canvas",
       {{1, 1, formBody(formFields(f), {{6, pictureCanvasBody(c, 1, {9})}})},
        {4, 1, imageBytes(p)}},
       kPictureEnd,
       "1 bytes follow"},
  };
  for (const Case& k : cases) {
    // Kinds 4 and 6 are read here at the current version, whose header of 20 bytes the offsets
    // count on.
    const DecodeResult r = decode(block(1, format::kMinor, k.resources));
    ASSERT_FALSE(r.ok()) << k.name;
    EXPECT_EQ(r.error().kind, DecodeErrorKind::Damaged) << k.name;
    EXPECT_EQ(r.error().offset, k.offset) << k.name << ": " << r.error().message;
    EXPECT_TRUE(contains(r.error().message, k.phrase)) << k.name << ": " << r.error().message;
  }
}

// --- latchet-rc

struct Outcome {
  // The tests below see 0 for success, 1 for a fault in the source or its images, and 2 for a
  // wrong command line.
  int status;
  std::string out, err;
};

// The tool runs inside the test process with its two streams caught in strings, so messages can be
// compared without starting a program.
Outcome run(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = rc::run(args, out, err);
  return {status, out.str(), err.str()};
}

std::vector<std::uint8_t> bytesOf(const std::string& s) {
  return {s.begin(), s.end()};
}

constexpr const char* kPicturedSource =
    "form F 0x10 {\n"
    "  rect 0 0 100 100\n"
    "  canvas Logo_CNV 0x11 { rect 0 0 10 3 image \"art/logo.png\" }\n"
    "  canvas Shared_CNV 0x12 { rect 20 0 10 3 resource Mark_CVR }\n"
    "}\n"
    "canvas Mark_CVR 0x30 { image \"mark.png\" }\n";

// A source in a directory of its own, with its pictures beside it.
void writePicturedSource(const TempDir& dir) {
  dir.write("src/pictured.rsrc", kPicturedSource);
  // The same picture is written in two encodings, so both images must decode to kPicture. Its 10 x
  // 3 pixels fill the first canvas's rect exactly.
  dir.write("src/art/logo.png", makePng(specOf(PNG_COLOR_TYPE_GRAY, 1, {0}, {1})));
  dir.write("src/mark.png", makePng(specOf(PNG_COLOR_TYPE_RGB, 8, {0, 0, 0}, {255, 255, 255})));
}

TEST(PicturesInTheCompiler, ImagesAreFoundBesideTheSourceAndNamedInTheDependencyRule) {
  TempDir dir;
  writePicturedSource(dir);
  // Source and outputs are in different directories, so the images are found only if their names
  // are taken relative to the source, not to the output or the working directory.
  const Outcome r =
      run({dir / "src/pictured.rsrc", "-o", dir / "out.rsc", "--depfile", dir / "out.rsc.d"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bytes = TempDir::read(dir / "out.rsc");
  const DecodeResult d = decode(bytesOf(bytes));
  ASSERT_TRUE(d.ok()) << d.error().message;
  EXPECT_EQ(d.file().forms[0].canvases[0].image, imageOf(kPicture));
  EXPECT_EQ(d.file().canvasResources[0].image, imageOf(kPicture));
  EXPECT_EQ(d.file().forms[0].canvases[1].resourceId, 0x30);
  // The rule lists the source first and then the images in the order in which it names them. A
  // build tool thus compiles again when a picture changes, even if the source does not.
  EXPECT_EQ(TempDir::read(dir / "out.rsc.d"),
            (dir / "out.rsc") + ": \\\n  " + (dir / "src/pictured.rsrc") + " \\\n  " +
                (dir / "src/art/logo.png") + " \\\n  " + (dir / "src/mark.png") + "\n");
}

TEST(PicturesInTheCompiler, AnImageThatCannotBeReadIsReportedAtTheSourceAndNothingIsWritten) {
  TempDir dir;
  writePicturedSource(dir);
  // This replaces a good picture with text. The first canvas's image can still be read, so the
  // failure comes after part of the source has been accepted.
  dir.write("src/mark.png", "not a picture");
  const Outcome r = run({dir / "src/pictured.rsrc", "-o", dir / "out.rsc"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.err, dir / "src/pictured.rsrc" +
                                  ":6:30: error: the image of canvas "
                                  "resource 'Mark_CVR': '" +
                                  dir / "src/mark.png" + "': not a PNG file"))
      << r.err;
  // Not even the part that compiled may be left behind, as a build would take the file for a
  // finished one.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.rsc"));
}

TEST(PicturesInTheCompiler, TheDumpWritesThePicturesAndCompilesBackToTheSameFile) {
  TempDir dir;
  writePicturedSource(dir);
  ASSERT_EQ(run({dir / "src/pictured.rsrc", "-o", dir / "out.rsc"}).status, 0);

  // Without a directory for them, the dump says that the pictures were not written.
  const Outcome plain = run({"--dump", dir / "out.rsc"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_TRUE(contains(plain.out, "image \"Logo_CNV.png\"  # 10 x 3 pixels, not written"))
      << plain.out;
  // The canvas names its resource by ID in the dump, not by the symbol Mark_CVR that the source
  // used.
  EXPECT_TRUE(contains(plain.out, "resource 0x0030")) << plain.out;

  const Outcome dumped = run({"--dump", dir / "out.rsc", "--images", dir / "back"});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  EXPECT_TRUE(contains(dumped.out, "image \"" + dir / "back/Logo_CNV.png\"  # 10 x 3 pixels\n"))
      << dumped.out;
  EXPECT_TRUE(std::filesystem::exists(dir / "back/Mark_CVR.png"));
  // The dump refers to the pictures by the path given with "--images", so it can be compiled from
  // another place than the first source.
  dir.write("again.rsrc", dumped.out);
  const Outcome again = run({dir / "again.rsrc", "-o", dir / "again.rsc"});
  ASSERT_EQ(again.status, 0) << again.err << dumped.out;
  // The comparison is byte for byte, which is stricter than equal models: nothing in the stored
  // file may depend on how the source was written.
  EXPECT_EQ(TempDir::read(dir / "again.rsc"), TempDir::read(dir / "out.rsc"));
}

// Names that come from a resource file never lead out of the directory the pictures go to.
TEST(PicturesInTheCompiler, PicturesOfInvalidSymbolsAreNamedByTheirIds) {
  TempDir dir;
  ResourceFile file;
  // The first symbol is not a valid name, and the other two are the same. The file is encoded
  // directly from a model, since the compiler would refuse a symbol defined twice.
  file.canvasResources = {CanvasResource{0x30, "../../escape", imageOf({"#"})},
                          CanvasResource{0x31, "Same", imageOf({"#"})},
                          CanvasResource{0x32, "Same", imageOf({"."})}};
  dir.write("odd.rsc", encode(file));
  const Outcome r = run({"--dump", dir / "odd.rsc", "--images", dir / "pics"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "pics")) {
    written.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order. Sorted by bytes, "Same-2.png" comes before
  // "Same.png" because '-' is lower than '.'.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"Same-2.png", "Same.png", "canvas-0x0030.png"}));
  // Taken literally from the pictures' directory, "../../escape" would lead to the parent of the
  // temporary directory, so that is where the test looks.
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.png"));
}

TEST(PicturesInTheCompiler, BadUsageOfTheNewOptions) {
  // The named files need not exist. Each line is refused for its arguments alone, which is status
  // 2, before a missing file could matter.
  const struct Case {
    std::vector<std::string> args;
    const char* phrase;
  } cases[] = {
      {{"x.rsrc", "-o", "x.rsc", "--images", "d"}, "'--images' goes with '--dump'"},
      {{"--dump", "x.rsc", "--depfile", "d"}, "no other arguments but '--images'"},
      {{"x.rsrc", "--append", "p", "--depfile", "d"}, "'--depfile' needs -o or --header"},
      {{"x.rsrc", "-o", "x.rsc", "--depfile"}, "'--depfile' needs a file name"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.phrase;
    EXPECT_TRUE(contains(r.err, c.phrase)) << r.err;
  }
}

}  // namespace

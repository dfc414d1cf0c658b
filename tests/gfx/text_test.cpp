// The built-in fonts and drawing text.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "canvas.h"
#include "scribant/gfx/painter.h"
#include "tools/fontgen/psf.h"

namespace {

using gfx_test::Canvas;
using scribant::gfx::Font;
using scribant::gfx::fontById;
using scribant::gfx::kGrey;
using scribant::gfx::kSolid;
using scribant::gfx::Painter;
using scribant::gfx::textWidth;

struct BuiltIn {
  std::uint16_t id;
  const char* file;
  int width, height;
};
const BuiltIn kBuiltIns[] = {
    {0, LATCHET_STANDARD_FONT_FILE, 8, 16},
    {1, LATCHET_BOLD_FONT_FILE, 8, 16},
    {2, LATCHET_LARGE_FONT_FILE, 12, 24},
};

TEST(Fonts, ByIdAndUnknownIdsFallBackToStandard) {
  EXPECT_EQ(fontById(0).name, "Lat15-Terminus16");
  EXPECT_EQ(fontById(1).name, "Lat15-TerminusBold16");
  EXPECT_EQ(fontById(2).name, "Lat15-Terminus24x12");
  const std::uint16_t unknown[] = {3, 7, 0x8000, 0xFFFF};
  for (const std::uint16_t id : unknown) {
    // Addresses are compared, so the fallback must be the very same Font object and not an equal
    // copy.
    EXPECT_EQ(&fontById(id), &fontById(0)) << id;
  }
  EXPECT_NE(&fontById(1), &fontById(0));
  for (const BuiltIn& b : kBuiltIns) {
    EXPECT_EQ(fontById(b.id).width, b.width);
    EXPECT_EQ(fontById(b.id).height, b.height);
    // Storage covers all 256 byte values, including those the font has no glyph of its own for.
    EXPECT_EQ(fontById(b.id).glyphs.size(),
              256U * static_cast<std::size_t>(fontById(b.id).glyphBytes()));
  }
}

// Every character of every built-in font against the console font it was made from: the glyph
// the unicode table gives the Latin-1 code point, else the font's replacement glyph.
TEST(Fonts, GlyphsAreTheConsoleFontsLatin1Glyphs) {
  for (const BuiltIn& b : kBuiltIns) {
    SCOPED_TRACE(b.file);
    const fontgen::PsfFont psf = fontgen::loadPsf(b.file);
    const Font& font = fontById(b.id);
    ASSERT_EQ(psf.width, font.width);
    ASSERT_EQ(psf.height, font.height);
    const auto replacement = psf.glyphFor(0xFFFD);
    // This has to stop the test, since the replacement is dereferenced for each unmapped character
    // below.
    ASSERT_TRUE(replacement.has_value());
    int mapped = 0;
    for (int c = 0; c < 256; ++c) {
      const auto ch = static_cast<std::uint8_t>(c);
      const auto g = psf.glyphFor(static_cast<char32_t>(c));
      EXPECT_EQ(font.hasGlyph(ch), g.has_value()) << c;
      mapped += g.has_value() ? 1 : 0;
      const auto bits = psf.glyph(g.value_or(*replacement));
      for (int y = 0; y < font.height; ++y) {
        for (int x = 0; x < font.width; ++x) {
          // Rows are packed with the leftmost pixel in the highest bit: x = 9 reads the row's
          // second byte with mask 0x40.
          const bool want = (bits[static_cast<std::size_t>(y * psf.rowBytes + x / 8)] &
                             (0x80U >> static_cast<unsigned>(x % 8))) != 0;
          ASSERT_EQ(font.bit(ch, x, y), want) << "char " << c << " at " << x << "," << y;
        }
      }
      // Coordinates just outside the cell must read as no ink rather than as a neighbouring
      // glyph's bits.
      EXPECT_FALSE(font.bit(ch, font.width, 0));
      EXPECT_FALSE(font.bit(ch, 0, font.height));
      EXPECT_FALSE(font.bit(ch, -1, 0));
    }
    // The printable Latin-1 characters: 0x20..0x7E and 0xA0..0xFF.
    EXPECT_EQ(mapped, 95 + 96);
  }
}

// Counts the set pixels of a glyph, so that a blank one can be told from a visible one.
int inkIn(const Font& f, std::uint8_t ch) {
  int n = 0;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      n += f.bit(ch, x, y) ? 1 : 0;
    }
  }
  return n;
}

TEST(Fonts, CharactersTheFontLacksShowTheVisibleReplacementGlyph) {
  for (const BuiltIn& b : kBuiltIns) {
    const Font& f = fontById(b.id);
    EXPECT_GT(inkIn(f, 0x01), 0);
    // The space is a real glyph without ink, so a missing character cannot be mistaken for it.
    EXPECT_EQ(inkIn(f, ' '), 0);
    const std::uint8_t missing[] = {0x00, 0x01, 0x0A, 0x1F, 0x7F, 0x80, 0x9F};
    for (const std::uint8_t ch : missing) {
      EXPECT_FALSE(f.hasGlyph(ch));
      EXPECT_TRUE(std::equal(f.replacement.begin(), f.replacement.end(), f.glyph(ch).begin()))
          << int{ch};
    }
    // These include both ends of the two printable ranges, 0x20 to 0x7E and 0xA0 to 0xFF.
    const std::uint8_t present[] = {0x20, 0x41, 0x7E, 0xA0, 0xE9, 0xFF};
    for (const std::uint8_t ch : present) {
      EXPECT_TRUE(f.hasGlyph(ch)) << int{ch};
    }
    // Letters differ from the replacement and from each other.
    EXPECT_FALSE(std::equal(f.replacement.begin(), f.replacement.end(), f.glyph('A').begin()));
    EXPECT_FALSE(std::equal(f.glyph('A').begin(), f.glyph('A').end(), f.glyph('B').begin()));
  }
}

TEST(Fonts, TextWidthIsCellsTimesWidth) {
  EXPECT_EQ(textWidth(fontById(0), ""), 0);
  EXPECT_EQ(textWidth(fontById(0), "Lock"), 32);
  EXPECT_EQ(textWidth(fontById(2), "Lock"), 48);
  // The explicit length keeps the embedded NUL, which takes a cell like any other character: 3 * 8
  // = 24.
  EXPECT_EQ(textWidth(fontById(0), std::string("a\0b", 3)), 24);
}

// The pixel a glyph of `text` drawn at (x0, y0) puts at (x, y), or nullopt outside every cell.
std::optional<bool> glyphPixel(const Font& f, std::string_view text, int x0, int y0, int x, int y) {
  // The order of these tests matters: with y0 = INT_MAX, y < y0 already decides, so y0 + f.height
  // is not evaluated and cannot overflow. The same holds for x0 near INT_MAX.
  if (y < y0 || y >= y0 + f.height || x < x0 || x >= x0 + textWidth(f, text)) {
    return std::nullopt;
  }
  // With x0 = 3 and 8-pixel cells, x = 20 is 17 pixels in: cell 2, column 1.
  const auto cell = static_cast<std::size_t>((x - x0) / f.width);
  return f.bit(static_cast<std::uint8_t>(text[cell]), (x - x0) % f.width, y - y0);
}

TEST(Text, DrawsTheGlyphsTransparentlyInThePattern) {
  const std::string text = "Ag\xE9\x01 ";  // a letter, a descender, Latin-1, a missing character
  struct Case {
    std::uint16_t font;
    int x, y;
    bool inkBackground;
    bool grey;
  } cases[] = {{0, 3, 2, false, false},
               {1, 0, 0, false, true},
               {2, 5, 1, false, false},
               {0, 9, 3, true, false},
               {2, 2, 2, true, true}};
  for (const Case& c : cases) {
    const Font& f = fontById(c.font);
    // Large enough for all the cases: five 12-pixel cells from x = 5 end at 65, and 24 rows from y
    // = 2 end at 26. Clipping is left to the next test.
    Canvas canvas(80, 30);
    // A background of ink stripes, so that leaving pixels untouched shows.
    auto background = [&](int x, int y) { return c.inkBackground && ((x + y) % 3 == 0); };
    canvas.setEach(background);
    Painter p(canvas.surface());
    p.text(c.x, c.y, text, f, c.grey ? kGrey : kSolid);
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        const auto g = glyphPixel(f, text, c.x, c.y, x, y);
        const bool ink = g.value_or(false) && (!c.grey || kGrey.bit(x, y));
        // Drawing may only add ink: blank glyph pixels and the gaps of the grey pattern keep the
        // background.
        ASSERT_EQ(canvas.pixel(x, y), background(x, y) || ink)
            << "font " << c.font << " at " << x << "," << y << "\n"
            << canvas.picture();
      }
    }
    ASSERT_TRUE(canvas.outsideUntouched());
  }
}

TEST(Text, IsClippedToTheClipRectangleAndTheSurface) {
  const Font& f = fontById(0);
  const std::string text = "WMWMWMWMWM";
  // The first three positions cross an edge of the clip; the extreme ones must draw nothing and
  // not wrap round into view. From x = -13, the first visible column, 2, is the last column of the
  // second character.
  struct Case {
    int x, y;
  } cases[] = {{-13, -5},         {70, 20},     {-4, 25},     {INT_MIN, 0},
               {INT_MAX - 10, 0}, {0, INT_MIN}, {0, INT_MAX}, {INT_MIN + 5, INT_MAX - 3}};
  // Covers columns 2 to 71 and rows 1 to 27, short of the canvas on each side, so text stopped
  // only by the surface would fail.
  const scribant::gfx::Rect clip{2, 1, 70, 27};
  for (const Case& c : cases) {
    Canvas canvas(77, 30);
    Painter p(canvas.surface());
    p.setClip(clip);
    p.text(c.x, c.y, text, f);
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        const bool want =
            clip.contains(x, y) && glyphPixel(f, text, c.x, c.y, x, y).value_or(false);
        ASSERT_EQ(canvas.pixel(x, y), want) << c.x << "," << c.y << " at " << x << "," << y;
      }
    }
    ASSERT_TRUE(canvas.outsideUntouched());
  }
}

}  // namespace

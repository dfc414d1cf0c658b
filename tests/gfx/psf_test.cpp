// Reading console fonts: PSF1 and PSF2, their unicode tables, gzip, and refusing bad files.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "tools/fontgen/emit.h"
#include "tools/fontgen/psf.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using fontgen::FontError;

// Writes the low byte first, the order PSF1 uses for its table.
void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFFU));
  b.push_back(static_cast<std::uint8_t>(v >> 8U));
}
// Also low byte first, so a test that patches a PSF2 field changes its lowest byte at the field's
// own offset and its highest three bytes later.
void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
}
void putUtf8(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
}

// A PSF1 font of 256 glyphs, 2 rows high; glyph g is the bytes g and ~g. Its table gives glyph
// 0x41 'A' and U+0391 (and glyph 0xC0 'A' again), glyph 7 U+FFFD, and glyph 0x42 a sequence only
// ('B' + U+0301).
Bytes psf1(bool withTable = true) {
  // The magic, the mode and the glyph height make a 4-byte header, so the glyphs fill offsets 4 to
  // 515 and the table starts at 516.
  Bytes b = {0x36, 0x04, static_cast<std::uint8_t>(withTable ? 0x02 : 0x00), 2};
  for (unsigned g = 0; g < 256; ++g) {
    b.push_back(static_cast<std::uint8_t>(g));
    b.push_back(static_cast<std::uint8_t>(~g));
  }
  if (withTable) {
    for (unsigned g = 0; g < 256; ++g) {
      if (g == 0x41) {
        put16(b, 0x41);
        put16(b, 0x391);
      } else if (g == 7) {
        put16(b, 0xFFFD);
      } else if (g == 0xC0) {
        put16(b, 0x41);  // a second glyph for 'A': the first one counts
      } else if (g == 0x42) {
        // 0xFFFE opens a sequence: the values after it together make one character, and none of
        // them counts as an entry of its own.
        put16(b, 0xFFFE);
        put16(b, 0x42);
        put16(b, 0x301);
      } else if (g >= 0x20 && g < 0x7F) {
        put16(b, g);
      }
      // Each glyph closes its entry with 0xFFFF, even when it lists nothing, because the reader
      // finds the glyph number by counting entries.
      put16(b, 0xFFFF);
    }
  }
  return b;
}

// A PSF2 font of 4 glyphs, 12x3 (two bytes a row); glyph g's bytes are all g + 1. Its table:
// glyph 0 'a' and U+00E9, glyph 1 U+20AC (3 bytes of UTF-8), glyph 2 U+1F600 (4 bytes) and a
// sequence, glyph 3 'a' again.
Bytes psf2(bool withTable = true, std::uint32_t headerSize = 32) {
  // The magic is followed by seven 4-byte fields: version, header size, flags, glyph count, bytes
  // per glyph, height and width. The malformed cases below patch them by offset, so their order
  // matters.
  Bytes b = {0x72, 0xB5, 0x4A, 0x86};
  put32(b, 0);
  put32(b, headerSize);
  put32(b, withTable ? 1 : 0);
  put32(b, 4);
  // Twelve pixels need two bytes, so three rows make 6 bytes a glyph.
  put32(b, 6);
  put32(b, 3);
  put32(b, 12);
  // Zeros pad a header longer than 32 bytes; at 32 this changes nothing.
  b.resize(headerSize, 0);
  for (unsigned g = 0; g < 4; ++g) {
    b.insert(b.end(), 6, static_cast<std::uint8_t>(g + 1));
  }
  if (withTable) {
    putUtf8(b, "a\xC3\xA9\xFF");
    putUtf8(b, "\xE2\x82\xAC\xFF");
    // 0xFE opens a sequence and 0xFF ends the entry. The literal is split after \xFE because the
    // following e would otherwise be read as another hex digit.
    putUtf8(b,
            "\xF0\x9F\x98\x80\xFE"
            "e\xCC\x81\xFF");
    putUtf8(b, "a\xFF");  // a second glyph for 'a': the first one counts
  }
  return b;
}

TEST(Psf, ReadsVersionOneWithItsUnicodeTable) {
  const fontgen::PsfFont f = fontgen::parsePsf(psf1(), "f.psf");
  EXPECT_EQ(f.version, 1);
  EXPECT_EQ(f.width, 8);
  EXPECT_EQ(f.height, 2);
  EXPECT_EQ(f.rowBytes, 1);
  EXPECT_EQ(f.glyphCount, 256U);
  EXPECT_EQ(f.glyph(0x41)[0], 0x41);
  EXPECT_EQ(f.glyph(0x41)[1], 0xBE);
  EXPECT_EQ(f.glyphFor(U'A'), 0x41U);
  EXPECT_EQ(f.glyphFor(U'\u0391'), 0x41U);
  EXPECT_EQ(f.glyphFor(0xFFFD), 7U);
  EXPECT_EQ(f.glyphFor(U'~'), 0x7EU);
  EXPECT_FALSE(f.glyphFor(U'B').has_value());  // only in a sequence
  EXPECT_FALSE(f.glyphFor(0x301).has_value());
  EXPECT_FALSE(f.glyphFor(0x10).has_value());
  // A glyph number past the end gives an empty result rather than an error.
  EXPECT_TRUE(f.glyph(256).empty());
}

TEST(Psf, ReadsVersionTwoWithWideRowsAndUtf8Table) {
  const fontgen::PsfFont f = fontgen::parsePsf(psf2(), "f.psf");
  EXPECT_EQ(f.version, 2);
  EXPECT_EQ(f.width, 12);
  EXPECT_EQ(f.height, 3);
  EXPECT_EQ(f.rowBytes, 2);
  EXPECT_EQ(f.glyphCount, 4U);
  // The last byte of the last glyph, which is right only if glyphs are taken 6 bytes apart.
  EXPECT_EQ(f.glyph(3)[5], 4);
  EXPECT_EQ(f.glyphFor(U'a'), 0U);
  EXPECT_EQ(f.glyphFor(U'\u00E9'), 0U);
  EXPECT_EQ(f.glyphFor(U'\u20AC'), 1U);
  EXPECT_EQ(f.glyphFor(U'\U0001F600'), 2U);
  EXPECT_FALSE(f.glyphFor(U'e').has_value());
  // A larger header is skipped.
  EXPECT_EQ(fontgen::parsePsf(psf2(true, 40), "f.psf").glyph(0)[0], 1);
}

TEST(Psf, WithoutATableGlyphIShowsCodePointI) {
  const fontgen::PsfFont one = fontgen::parsePsf(psf1(false), "f.psf");
  EXPECT_FALSE(one.hasUnicodeTable);
  EXPECT_EQ(one.glyphFor(U'B'), 0x42U);
  // 256 here and 4 below are the first code points past the last glyph.
  EXPECT_FALSE(one.glyphFor(256).has_value());
  const fontgen::PsfFont two = fontgen::parsePsf(psf2(false), "f.psf");
  EXPECT_EQ(two.glyphFor(3), 3U);
  EXPECT_FALSE(two.glyphFor(4).has_value());
}

Bytes gzip(const Bytes& data) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
            Z_OK);
  // The output must hold everything at once, since the single deflate call below is expected to
  // finish the stream.
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 32);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(Gzip, DecompressesAndRefusesDamagedData) {
  const Bytes font = psf1();
  const Bytes packed = gzip(font);
  EXPECT_EQ(fontgen::gunzipIfCompressed(packed, "f.psf.gz"), font);
  EXPECT_EQ(fontgen::gunzipIfCompressed(font, "f.psf"), font);  // not compressed: as it is

  Bytes truncated(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
  // The inner handler checks the message and throws again, so that EXPECT_THROW still sees the
  // FontError.
  EXPECT_THROW(
      {
        try {
          fontgen::gunzipIfCompressed(truncated, "f.psf.gz");
        } catch (const FontError& e) {
          EXPECT_NE(std::string(e.what()).find("f.psf.gz: offset"), std::string::npos) << e.what();
          EXPECT_NE(std::string(e.what()).find("ends early"), std::string::npos) << e.what();
          throw;
        }
      },
      FontError);
  Bytes trailing = packed;
  trailing.push_back(0);
  EXPECT_THROW(fontgen::gunzipIfCompressed(trailing, "f.psf.gz"), FontError);
  Bytes corrupt = packed;
  // The gzip header written here is 10 bytes long, so bytes 12 and 13 belong to the compressed
  // data and the input is still recognised as gzip.
  corrupt[12] ^= 0xFF;
  corrupt[13] ^= 0xFF;
  EXPECT_THROW(fontgen::gunzipIfCompressed(corrupt, "f.psf.gz"), FontError);
}

// Most cases take a valid font and spoil one thing, so the error can come only from that change.
// The expected text includes the offset where it matters which field is blamed.
TEST(Psf, RefusesMalformedFontsSayingWhatAndWhere) {
  struct Case {
    const char* what;
    Bytes data;
    std::string message;  // a part of the error message
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "offset 0: not a PSF font"});
  cases.push_back({"other file", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"});
  cases.push_back({"short PSF1 header", {0x36, 0x04, 0x02}, "PSF1 header ends early"});
  {
    Bytes b = psf1();
    b[2] = 0x08;
    cases.push_back({"PSF1 mode", b, "offset 2: unknown PSF1 mode"});
  }
  {
    Bytes b = psf1();
    b[3] = 0;
    cases.push_back({"PSF1 height 0", b, "offset 3: the glyph height is 0"});
  }
  {
    Bytes b = psf1();
    // Leaves 296 of the 512 glyph bytes after the header.
    b.resize(300);
    cases.push_back({"PSF1 glyphs cut", b, "offset 4: 256 glyphs of 2 bytes need 512"});
  }
  {
    Bytes b = psf1();
    // Takes away half of the 0xFFFF that closes the entry of glyph 255.
    b.resize(b.size() - 1);
    cases.push_back({"PSF1 table cut", b, "unicode table ends inside the entry of glyph 255"});
  }
  {
    Bytes b = psf1();
    b.push_back(0);
    cases.push_back({"PSF1 trailing", b, "1 bytes after the unicode table"});
  }
  {
    Bytes b = psf1(false);
    b.push_back(0);
    cases.push_back({"PSF1 trailing without table", b, "offset 516: 1 bytes after the glyphs"});
  }
  {
    Bytes b = psf2();
    b.resize(20);
    cases.push_back({"short PSF2 header", b, "PSF2 header ends early"});
  }
  {
    Bytes b = psf2();
    b[4] = 1;
    cases.push_back({"PSF2 version", b, "offset 4: unknown PSF2 version 1"});
  }
  {
    Bytes b = psf2();
    // The size becomes 0xFFFF, far past the end of this 75-byte font.
    b[8] = 0xFF;
    b[9] = 0xFF;
    cases.push_back({"PSF2 header size", b, "offset 8: header size 65535"});
  }
  {
    Bytes b = psf2();
    // Bit 0 announces the table and stays set; bit 1 is the unknown one.
    b[12] = 3;
    cases.push_back({"PSF2 flags", b, "offset 12: unknown PSF2 flags"});
  }
  {
    Bytes b = psf2();
    b[16] = 0;
    cases.push_back({"PSF2 no glyphs", b, "offset 16: glyph count 0"});
  }
  {
    Bytes b = psf2();
    // The highest byte of the count, giving 0x7F000004 glyphs. At 6 bytes each their total no
    // longer fits in 32 bits, so a product computed in that width would wrap.
    b[19] = 0x7F;
    cases.push_back({"PSF2 too many glyphs", b, "offset 16: glyph count"});
  }
  {
    Bytes b = psf2();
    // Three rows of two bytes need 6, so 5 contradicts the height and width.
    b[20] = 5;
    cases.push_back({"PSF2 glyph bytes", b, "offset 20: glyph size 5 bytes"});
  }
  {
    Bytes b = psf2();
    b[28] = 0;
    // The 0x3 in the message is width 0 by height 3, not a hexadecimal number.
    cases.push_back({"PSF2 width 0", b, "offset 24: glyph size 0x3"});
  }
  {
    Bytes b = psf2();
    b[27] = 0x10;
    cases.push_back({"PSF2 huge height", b, "offset 24: glyph size"});
  }
  {
    Bytes b = psf2();
    b.resize(40);
    cases.push_back({"PSF2 glyphs cut", b, "offset 32: 4 glyphs of 6 bytes need 24 bytes"});
  }
  {
    // The table starts at 32 + 24 = 56 with 'a', so the two-byte character begins at 57. The error
    // names that lead byte, not the wrong byte at 58.
    Bytes b = psf2();
    b[58] = 0xC3;  // 'a' 0xC3 0xA9 -> 'a' 0xC3 0xC3: a lead where a continuation must be
    cases.push_back({"PSF2 bad UTF-8", b, "offset 57: invalid UTF-8 continuation"});
  }
  {
    Bytes b = psf2();
    // 0xC1 0x81 would decode to 0x41, which has a one-byte form.
    b[56] = 0xC1;  // an overlong form
    b[57] = 0x81;
    cases.push_back({"PSF2 overlong UTF-8", b, "offset 56: invalid UTF-8 character"});
  }
  {
    Bytes b = psf2();
    b.pop_back();
    cases.push_back({"PSF2 table cut", b, "unicode table ends inside the entry of glyph 3"});
  }
  {
    Bytes b = psf2();
    // The four entries are already complete, so a further 0xFF is surplus data and not an empty
    // fifth entry.
    b.push_back(0xFF);
    cases.push_back({"PSF2 trailing", b, "1 bytes after the unicode table"});
  }
  for (const Case& c : cases) {
    try {
      fontgen::parsePsf(c.data, "bad.psf");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const FontError& e) {
      // rfind with position 0 tests only the beginning, so the message has to start with the file
      // name and an offset.
      EXPECT_EQ(std::string(e.what()).rfind("bad.psf: offset ", 0), 0U)
          << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

TEST(Psf, LoadReportsAMissingFile) {
  EXPECT_THROW(fontgen::loadPsf("/nonexistent/font.psf.gz"), FontError);
  // The name is what remains without the directories and the .psf or .psf.gz ending.
  EXPECT_EQ(fontgen::fontName("/usr/share/consolefonts/Lat15-Terminus16.psf.gz"),
            "Lat15-Terminus16");
  EXPECT_EQ(fontgen::fontName("x/Plain.psf"), "Plain");
}

TEST(Latin1, MissingCharactersGetTheReplacementOrABox) {
  const fontgen::Latin1Font one = fontgen::toLatin1(fontgen::parsePsf(psf1(), "f.psf"), "one");
  EXPECT_TRUE(one.replacementFromFont);
  // Glyph 7 carries U+FFFD, and its two bytes are 7 and ~7 = 0xF8.
  EXPECT_EQ(one.replacement, (Bytes{0x07, 0xF8}));
  ASSERT_EQ(one.glyphs.size(), 512U);
  EXPECT_EQ(one.glyphs[0x41 * 2], 0x41);   // 'A' from its glyph
  EXPECT_EQ(one.glyphs[0x42 * 2], 0x07);   // 'B' only in a sequence: replaced
  EXPECT_EQ(one.glyphs[0x10 * 2], 0x07);   // a control character: replaced
  // One bit per character, the lowest code in the highest bit: 'B' is third in its group of eight,
  // so 0x20 is missing from 0xFF.
  EXPECT_EQ(one.present[0x41 / 8], 0xDF);  // 0x40..0x47 but 'B'
  EXPECT_EQ(one.present[0x10 / 8], 0x00);

  // No U+FFFD: a box inside the cell, 12x3 too small to inset, so on its edges.
  const fontgen::Latin1Font two = fontgen::toLatin1(fontgen::parsePsf(psf2(), "f.psf"), "two");
  EXPECT_FALSE(two.replacementFromFont);
  // Each row is 12 pixels and 4 unused bits: 0xFF 0xF0 is a full edge, and 0x80 0x10 sets just
  // columns 0 and 11.
  EXPECT_EQ(two.replacement, (Bytes{0xFF, 0xF0, 0x80, 0x10, 0xFF, 0xF0}));
  EXPECT_EQ(two.glyphs[0x61 * 6], 1);  // 'a'
  EXPECT_EQ(two.glyphs[0xE9 * 6], 1);  // U+00E9 on the same glyph
  EXPECT_EQ(two.glyphs[0x62 * 6], 0xFF);
}

TEST(Emit, WritesEveryByteOfEachFont) {
  const fontgen::Latin1Font two = fontgen::toLatin1(fontgen::parsePsf(psf2(), "f.psf"), "Two");
  const std::string src = fontgen::emitFontSource({{"kTwo", two}});
  EXPECT_NE(src.find("constinit const Font kTwo{"), std::string::npos);
  EXPECT_NE(src.find(".name = \"Two\""), std::string::npos);
  EXPECT_NE(src.find(".width = 12,"), std::string::npos);
  // 256 characters of 6 bytes each.
  EXPECT_NE(src.find("kTwoGlyphs[1536]"), std::string::npos);
  EXPECT_NE(src.find("kTwoReplacement[6] = {\n    0xFF, 0xF0, 0x80, 0x10, 0xFF, 0xF0,\n};"),
            std::string::npos);
}

}  // namespace

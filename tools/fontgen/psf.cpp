/*
 * Turns a console font file into bitmaps for the 256 Latin-1 characters. loadPsf() reads the file,
 * has gzip data unpacked and passes the bytes to parsePsf(), which picks the PSF1 or PSF2 parser
 * by signature. The parser checks the header, copies the glyph block and, where the font has one,
 * reads the unicode table that maps characters to glyphs. toLatin1() then looks up each character
 * through that map, or by glyph index if there is no table, and fills gaps with a replacement
 * glyph. Malformed input ends in a FontError naming the source.
 */
#include "tools/fontgen/psf.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include <zlib.h>

namespace fontgen {
namespace {

constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint8_t kPsf1Mode512 = 0x01, kPsf1ModeHasTab = 0x02, kPsf1ModeHasSeq = 0x04;
constexpr std::uint32_t kPsf2HasUnicodeTable = 0x01;
// The signature and seven 32-bit fields: 4 + 7 * 4 = 32.
constexpr std::size_t kPsf2HeaderSize = 32;

// Never returns, so callers need no code after a failed check. The offset counts in the data being
// read: for a compressed font, the parsers' offsets refer to the unpacked bytes.
[[noreturn]] void fail(const std::string& source, std::size_t offset, const std::string& what) {
  throw FontError(source + ": offset " + std::to_string(offset) + ": " + what);
}

// Reads the low byte first and does no bounds check: at + 3 must lie inside d. Each byte is
// widened before the shift, so that shifting by 24 cannot overflow a signed int.
std::uint32_t le32(std::span<const std::uint8_t> d, std::size_t at) {
  return std::uint32_t{d[at]} | std::uint32_t{d[at + 1]} << 8U | std::uint32_t{d[at + 2]} << 16U |
         std::uint32_t{d[at + 3]} << 24U;
}

// The size test keeps std::equal from reading past the end of a short file.
bool startsWith(std::span<const std::uint8_t> d, std::span<const std::uint8_t> magic) {
  return d.size() >= magic.size() && std::equal(magic.begin(), magic.end(), d.begin());
}

// Reads the table of a PSF1 font: for each glyph, 16-bit code points, then optionally 0xFFFE and
// sequences, ended by 0xFFFF.
void psf1Table(std::span<const std::uint8_t> d, std::size_t at, PsfFont& font,
               const std::string& source) {
  // The table has no count of its own; it must hold one entry for each glyph, in glyph order.
  for (std::size_t g = 0; g < font.glyphCount; ++g) {
    bool inSequences = false;
    for (;;) {
      if (at + 2 > d.size()) {
        fail(source, at, "the unicode table ends inside the entry of glyph " + std::to_string(g));
      }
      const auto v = static_cast<std::uint16_t>(d[at] | d[at + 1] << 8U);
      at += 2;
      if (v == 0xFFFF) {
        break;
      }
      if (v == 0xFFFE) {
        inSequences = true;
      } else if (!inSequences) {
        // Only characters listed before the 0xFFFE marker are mapped. Those in sequences are read
        // past, since a sequence does not stand for a single character.
        font.unicode.emplace(char32_t{v}, g);
      }
    }
  }
  // Leftover bytes mean that the table and the glyph count disagree, so the font is refused.
  if (at != d.size()) {
    fail(source, at, std::to_string(d.size() - at) + " bytes after the unicode table");
  }
}

// One UTF-8 character at d[at]; advances at.
char32_t utf8(std::span<const std::uint8_t> d, std::size_t& at, const std::string& source) {
  // Kept so that errors point at the character's first byte and not at where reading stopped. The
  // caller must have checked that at lies inside d.
  const std::size_t start = at;
  const std::uint8_t lead = d[at++];
  int more = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    return lead;
  } else if ((lead & 0xE0U) == 0xC0U) {
    // The lead byte gives the number of continuation bytes and the top bits of the value. For C3
    // A9, more is 1 and c is 3; the second byte adds 0x29, giving 3 * 64 + 0x29 = 0xE9.
    more = 1;
    c = lead & 0x1FU;
  } else if ((lead & 0xF0U) == 0xE0U) {
    more = 2;
    c = lead & 0x0FU;
  } else if ((lead & 0xF8U) == 0xF0U) {
    more = 3;
    c = lead & 0x07U;
  } else {
    fail(source, start, "invalid UTF-8 lead byte in the unicode table");
  }
  for (int i = 0; i < more; ++i) {
    if (at >= d.size()) {
      fail(source, start, "the unicode table ends inside a UTF-8 character");
    }
    const std::uint8_t b = d[at++];
    if ((b & 0xC0U) != 0x80U) {
      fail(source, start, "invalid UTF-8 continuation byte in the unicode table");
    }
    c = (c << 6U) | (b & 0x3FU);
  }
  // Indexed by the number of continuation bytes: the least value that needs that length. C0 80
  // decodes to 0, below 0x80, and is refused as overlong; surrogates and values above 0x10FFFF are
  // refused too.
  constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    fail(source, start, "invalid UTF-8 character in the unicode table");
  }
  return c;
}

// Reads the table of a PSF2 font: for each glyph, UTF-8 characters, then optionally 0xFE and
// sequences, ended by 0xFF.
void psf2Table(std::span<const std::uint8_t> d, std::size_t at, PsfFont& font,
               const std::string& source) {
  for (std::size_t g = 0; g < font.glyphCount; ++g) {
    bool inSequences = false;
    for (;;) {
      if (at >= d.size()) {
        fail(source, at, "the unicode table ends inside the entry of glyph " + std::to_string(g));
      }
      // Both markers must be tested before utf8() is called, which would reject 0xFF and 0xFE as
      // lead bytes.
      if (d[at] == 0xFF) {
        ++at;
        break;
      }
      if (d[at] == 0xFE) {
        ++at;
        inSequences = true;
        continue;
      }
      // Characters in sequences are decoded as well, to check them and to move at forward, but
      // they are not mapped.
      const char32_t c = utf8(d, at, source);
      if (!inSequences) {
        font.unicode.emplace(c, g);
      }
    }
  }
  if (at != d.size()) {
    fail(source, at, std::to_string(d.size() - at) + " bytes after the unicode table");
  }
}

// Checks the glyph block [at, at + count * glyphBytes) lies in the data and copies it.
void readGlyphs(std::span<const std::uint8_t> d, std::size_t at, PsfFont& font,
                const std::string& source) {
  const std::size_t bytes = font.glyphCount * font.glyphBytes();
  // Testing at first keeps the subtraction from wrapping, and subtracting avoids a sum of at +
  // bytes that could overflow.
  if (at > d.size() || d.size() - at < bytes) {
    fail(source, at,
         std::to_string(font.glyphCount) + " glyphs of " + std::to_string(font.glyphBytes()) +
             " bytes need " + std::to_string(bytes) + " bytes, the file has " +
             std::to_string(at > d.size() ? 0 : d.size() - at));
  }
  font.glyphs.assign(d.begin() + static_cast<std::ptrdiff_t>(at),
                     d.begin() + static_cast<std::ptrdiff_t>(at + bytes));
}

// The header is four bytes, with the mode at 2 and the height at 3; the width is always 8. Mode 0
// with height 16 means 256 glyphs of 16 bytes, so the file must be 4 + 4096 = 4100 bytes long.
PsfFont parsePsf1(std::span<const std::uint8_t> d, const std::string& source) {
  if (d.size() < 4) {
    fail(source, d.size(), "the PSF1 header ends early");
  }
  PsfFont font;
  font.version = 1;
  const std::uint8_t mode = d[2];
  if ((mode & ~(kPsf1Mode512 | kPsf1ModeHasTab | kPsf1ModeHasSeq)) != 0) {
    fail(
        source, 2, "unknown PSF1 mode bits 0x" + [&] {
          std::ostringstream s;
          s << std::hex << int{mode};
          return s.str();
        }());
  }
  font.width = 8;
  font.height = d[3];
  font.rowBytes = 1;
  if (font.height == 0) {
    fail(source, 3, "the glyph height is 0");
  }
  font.glyphCount = (mode & kPsf1Mode512) != 0 ? 512 : 256;
  // Either bit announces the table, even the sequence bit alone.
  font.hasUnicodeTable = (mode & (kPsf1ModeHasTab | kPsf1ModeHasSeq)) != 0;
  readGlyphs(d, 4, font, source);
  const std::size_t end = 4 + font.glyphs.size();
  if (font.hasUnicodeTable) {
    psf1Table(d, end, font, source);
  } else if (end != d.size()) {
    fail(source, end, std::to_string(d.size() - end) + " bytes after the glyphs");
  }
  return font;
}

PsfFont parsePsf2(std::span<const std::uint8_t> d, const std::string& source) {
  if (d.size() < kPsf2HeaderSize) {
    fail(source, d.size(), "the PSF2 header ends early");
  }
  const std::uint32_t version = le32(d, 4), headerSize = le32(d, 8), flags = le32(d, 12);
  const std::uint32_t count = le32(d, 16), charSize = le32(d, 20);
  const std::uint32_t height = le32(d, 24), width = le32(d, 28);
  if (version != 0) {
    fail(source, 4, "unknown PSF2 version " + std::to_string(version));
  }
  // A header longer than 32 bytes is accepted, and the glyphs are read from headerSize on, which
  // skips the extra fields.
  if (headerSize < kPsf2HeaderSize || headerSize > d.size()) {
    fail(source, 8,
         "header size " + std::to_string(headerSize) + " outside 32.." + std::to_string(d.size()));
  }
  if ((flags & ~kPsf2HasUnicodeTable) != 0) {
    fail(source, 12, "unknown PSF2 flags " + std::to_string(flags));
  }
  // Count and sides are limited before they are multiplied or narrowed to int, so the sizes
  // computed below come from bounded values.
  if (count == 0 || count > kMaxGlyphCount) {
    fail(source, 16,
         "glyph count " + std::to_string(count) + " outside 1.." + std::to_string(kMaxGlyphCount));
  }
  if (width == 0 || height == 0 || width > kMaxGlyphSide || height > kMaxGlyphSide) {
    fail(source, 24,
         "glyph size " + std::to_string(width) + "x" + std::to_string(height) + " outside 1x1.." +
             std::to_string(kMaxGlyphSide) + "x" + std::to_string(kMaxGlyphSide));
  }
  PsfFont font;
  font.version = 2;
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  // Rows are padded to whole bytes: a width of 12 gives (12 + 7) / 8 = 2, so a 12x24 glyph takes
  // 48 bytes, and charSize must say the same.
  font.rowBytes = static_cast<int>((width + 7) / 8);
  font.glyphCount = count;
  if (charSize != font.glyphBytes()) {
    fail(source, 20,
         "glyph size " + std::to_string(charSize) + " bytes, a " + std::to_string(width) + "x" +
             std::to_string(height) + " glyph has " + std::to_string(font.glyphBytes()));
  }
  font.hasUnicodeTable = (flags & kPsf2HasUnicodeTable) != 0;
  readGlyphs(d, headerSize, font, source);
  const std::size_t end = headerSize + font.glyphs.size();
  if (font.hasUnicodeTable) {
    psf2Table(d, end, font, source);
  } else if (end != d.size()) {
    fail(source, end, std::to_string(d.size() - end) + " bytes after the glyphs");
  }
  return font;
}

}  // namespace

// Gives an empty span for an index out of range. The span points into this font's glyphs and must
// not outlive them.
std::span<const std::uint8_t> PsfFont::glyph(std::size_t index) const {
  const std::size_t n = glyphBytes();
  if (index >= glyphCount || (index + 1) * n > glyphs.size()) {
    return {};
  }
  return std::span<const std::uint8_t>(glyphs).subspan(index * n, n);
}

// Without a table the character code is itself the glyph index, so codes from glyphCount on have
// no glyph.
std::optional<std::size_t> PsfFont::glyphFor(char32_t c) const {
  if (!hasUnicodeTable) {
    return c < glyphCount ? std::optional<std::size_t>(c) : std::nullopt;
  }
  const auto it = unicode.find(c);
  return it == unicode.end() ? std::nullopt : std::optional<std::size_t>(it->second);
}

PsfFont parsePsf(std::span<const std::uint8_t> data, const std::string& source) {
  if (startsWith(data, kPsf1Magic)) {
    return parsePsf1(data, source);
  }
  if (startsWith(data, kPsf2Magic)) {
    return parsePsf2(data, source);
  }
  fail(source, 0, "not a PSF font (no PSF1 or PSF2 signature)");
}

std::vector<std::uint8_t> gunzipIfCompressed(std::span<const std::uint8_t> data,
                                             const std::string& source) {
  // Plain data is returned as an unchanged copy, so callers need not know whether the file was
  // compressed.
  if (data.size() < 2 || data[0] != 0x1F || data[1] != 0x8B) {
    return {data.begin(), data.end()};
  }
  z_stream z{};
  // Adding 16 to the window bits tells zlib to expect a gzip header and trailer.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
    throw FontError(source + ": cannot start decompressing");
  }
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 16384> chunk{};
  // zlib does not write through next_in; its interface is older than const.
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&z, Z_NO_FLUSH);
    // The whole input was supplied at once and each round has fresh output space, so Z_BUF_ERROR
    // can only mean that the input ran out before the stream ended.
    if (rc != Z_OK && rc != Z_STREAM_END) {
      const std::string why = rc == Z_BUF_ERROR ? "the compressed data ends early"
                              : z.msg != nullptr
                                  ? std::string("corrupt compressed data (") + z.msg + ")"
                                  : "corrupt compressed data";
      const std::size_t at = z.total_in;
      // fail() throws and z has no destructor, so zlib's state must be released first.
      inflateEnd(&z);
      fail(source, at, why);
    }
    // next_out stands just past the last byte written, so a partly filled chunk adds only its used
    // part.
    out.insert(out.end(), chunk.data(), z.next_out);
    // Tested after each chunk, so a small file that expands enormously is stopped at most 16384
    // bytes beyond the limit.
    if (out.size() > kMaxFontBytes) {
      inflateEnd(&z);
      fail(source, z.total_in,
           "decompresses to more than " + std::to_string(kMaxFontBytes) +
               " bytes, too large for a font");
    }
  }
  const std::size_t used = z.total_in;
  inflateEnd(&z);
  // Anything after the first gzip member is refused, even a second member.
  if (used != data.size()) {
    fail(source, used,
         std::to_string(data.size() - used) + " bytes after the end of the compressed data");
  }
  return out;
}

PsfFont loadPsf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw FontError(path.string() + ": cannot open the font file");
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) {
    throw FontError(path.string() + ": cannot read the font file");
  }
  // The unpacked bytes are a temporary that lives until parsePsf() returns; that is long enough,
  // as the parsers copy the glyphs.
  return parsePsf(gunzipIfCompressed(bytes, path.string()), path.string());
}

std::string fontName(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  // The order matters: x.psf.gz loses .gz and then .psf, leaving x. A name that is nothing but an
  // ending is kept, so the result does not become empty.
  for (const std::string ending : {".gz", ".psf"}) {
    if (name.size() > ending.size() && name.ends_with(ending)) {
      name.resize(name.size() - ending.size());
    }
  }
  return name;
}

Latin1Font toLatin1(const PsfFont& font, std::string name) {
  Latin1Font out;
  out.name = std::move(name);
  out.width = font.width;
  out.height = font.height;
  out.rowBytes = font.rowBytes;
  const std::size_t n = font.glyphBytes();
  if (const auto r = font.glyphFor(0xFFFD)) {
    const auto g = font.glyph(*r);
    out.replacement.assign(g.begin(), g.end());
    out.replacementFromFont = true;
  } else {
    // A box one pixel inside the cell (on its edges in a cell too small for that).
    out.replacement.assign(n, 0);
    // In an 8x16 cell the inset is 1, so the box runs from column 1 to 6 and from row 1 to 14.
    const int inset = font.width >= 4 && font.height >= 4 ? 1 : 0;
    const int right = font.width - 1 - inset, bottom = font.height - 1 - inset;
    for (int y = inset; y <= bottom; ++y) {
      for (int x = inset; x <= right; ++x) {
        if (y == inset || y == bottom || x == inset || x == right) {
          // The high bit is the leftmost pixel: column 6 sets 0x80 >> 6 = 0x02 in the first byte
          // of the row.
          out.replacement[static_cast<std::size_t>(y * font.rowBytes + x / 8)] |=
              static_cast<std::uint8_t>(0x80U >> static_cast<unsigned>(x % 8));
        }
      }
    }
  }
  out.glyphs.reserve(256 * n);
  for (char32_t c = 0; c < 256; ++c) {
    const auto g = font.glyphFor(c);
    // A missing character takes the replacement bitmap, so each entry fills n bytes and the glyph
    // of c starts at c * n.
    const auto bits = g ? font.glyph(*g) : std::span<const std::uint8_t>(out.replacement);
    out.glyphs.insert(out.glyphs.end(), bits.begin(), bits.end());
    if (g) {
      // Marks characters the font really has, as the bitmap alone cannot tell. For c = 65 this is
      // byte 8, bit 0x80 >> 1 = 0x40.
      out.present[c / 8] |= static_cast<std::uint8_t>(0x80U >> (c % 8));
    }
  }
  return out;
}

}  // namespace fontgen

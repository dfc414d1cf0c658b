// Console fonts in the PSF formats (version 1 and 2), plain or gzip-compressed, and the
// Latin-1 fonts the display draws with, made from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace fontgen {

// A font file that cannot be read; the message names the file and, where it applies, the
// offset in the (decompressed) font data.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PsfFont {
  int version = 0;  // 1 or 2
  int width = 0, height = 0;
  int rowBytes = 0;  // bytes of one glyph row, the leftmost pixel in the top bit
  std::size_t glyphCount = 0;
  std::vector<std::uint8_t> glyphs;  // glyphCount glyphs of height * rowBytes bytes
  bool hasUnicodeTable = false;
  // Each code point the table gives a glyph, with the first glyph that shows it. Sequences of
  // several code points (combining forms) are not kept.
  std::map<char32_t, std::size_t> unicode;

  std::size_t glyphBytes() const { return static_cast<std::size_t>(height * rowBytes); }
  std::span<const std::uint8_t> glyph(std::size_t index) const;
  // The glyph that shows code point c; without a unicode table glyph i shows U+i.
  std::optional<std::size_t> glyphFor(char32_t c) const;
};

// Limits on what a font may declare, so that no header can make us allocate without bound.
inline constexpr int kMaxGlyphSide = 256;
inline constexpr std::size_t kMaxGlyphCount = 65536;
inline constexpr std::size_t kMaxFontBytes = 16U << 20U;

// The font in `data`, which holds a whole PSF file (already decompressed); `source` names it
// in error messages.
PsfFont parsePsf(std::span<const std::uint8_t> data, const std::string& source);
// `data` decompressed when it starts with the gzip signature, else a copy of it.
std::vector<std::uint8_t> gunzipIfCompressed(std::span<const std::uint8_t> data,
                                             const std::string& source);
// Reads, decompresses and parses a font file.
PsfFont loadPsf(const std::filesystem::path& path);

// A font of 256 glyphs, one for each character byte read as Latin-1 (U+0000..U+00FF).
struct Latin1Font {
  std::string name;
  int width = 0, height = 0, rowBytes = 0;
  std::vector<std::uint8_t> glyphs;  // 256 glyphs; a missing character has the replacement
  std::vector<std::uint8_t> replacement;
  std::array<std::uint8_t, 32> present{};  // bit (0x80 >> (ch & 7)) of byte ch / 8
  bool replacementFromFont = false;        // the font's own U+FFFD, else a drawn box
};

// The Latin-1 font: each character through the unicode table; a character the font lacks gets
// the font's replacement character U+FFFD, or, when it has none, an outlined box.
Latin1Font toLatin1(const PsfFont& font, std::string name);

// The name of a font file without its directory and its .psf / .psf.gz ending.
std::string fontName(const std::filesystem::path& path);

}  // namespace fontgen

// Bitmap fonts. A font holds a glyph for each of the 256 character bytes, read as Latin-1
// (U+0000..U+00FF); a character the font has no glyph for is drawn with its replacement glyph.
// Every character is one cell of width x height pixels (fixed pitch).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace scribant::gfx {

struct Font {
  std::string_view name;  // the console font it was made from
  int width = 0, height = 0;
  int rowBytes = 0;  // bytes of one glyph row: the leftmost pixel is the top bit of the first
  // 256 glyphs of height * rowBytes bytes, in character order; the glyph of a character the font
  // lacks is a copy of `replacement`.
  std::span<const std::uint8_t> glyphs;
  std::span<const std::uint8_t> replacement;
  // 32 bytes, bit (0x80 >> (ch & 7)) of byte ch / 8: the font has its own glyph for ch.
  std::span<const std::uint8_t> present;

  int glyphBytes() const { return height * rowBytes; }
  // Whether pixel (x, y) of the character's cell is ink; false outside the cell.
  bool bit(std::uint8_t ch, int x, int y) const;
  bool hasGlyph(std::uint8_t ch) const;
  std::span<const std::uint8_t> glyph(std::uint8_t ch) const;
};

// The built-in fonts, by the ID the services use.
enum class FontId : std::uint16_t { Standard = 0, Bold = 1, Large = 2 };
// 0 standard, 1 bold, 2 large; any other ID gives the standard font.
const Font& fontById(std::uint16_t id);
const Font& font(FontId id);
// Fixed pitch: the number of characters times the cell width (held to the range of int).
int textWidth(const Font& font, std::string_view bytes);

}  // namespace scribant::gfx

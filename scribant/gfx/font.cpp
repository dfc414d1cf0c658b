/*
 * Finds glyph bytes and single pixels, picks a built-in font and measures fixed-pitch text. Pixel
 * tests go through the glyph lookup, whose empty result for missing data reads as no ink.
 */
#include "scribant/gfx/font.h"

#include <cstddef>
#include <limits>

#include "scribant/gfx/font_data.h"

namespace scribant::gfx {

std::span<const std::uint8_t> Font::glyph(std::uint8_t ch) const {
  const auto n = static_cast<std::size_t>(glyphBytes());
  const std::size_t at = std::size_t{ch} * n;
  // A glyph table too short for ch gives an empty span, so callers check the size before indexing.
  if (n == 0 || at + n > glyphs.size()) {
    return {};
  }
  return glyphs.subspan(at, n);
}

bool Font::bit(std::uint8_t ch, int x, int y) const {
  // The rowBytes test stops x from running into the next row's bytes when width exceeds the stored
  // bits.
  if (x < 0 || y < 0 || x >= width || y >= height || x >= rowBytes * 8) {
    return false;
  }
  const std::span<const std::uint8_t> g = glyph(ch);
  // With rowBytes 2, pixel (9, 3) is in byte 3 * 2 + 1 = 7, under mask 0x40.
  const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes) +
                  static_cast<std::size_t>(x / 8);
  if (at >= g.size()) {
    return false;
  }
  return (g[at] & (0x80U >> static_cast<unsigned>(x % 8))) != 0;
}

bool Font::hasGlyph(std::uint8_t ch) const {
  const std::size_t at = ch / 8U;
  return at < present.size() && (present[at] & (0x80U >> (ch % 8U))) != 0;
}

const Font& font(FontId id) {
  switch (id) {
    case FontId::Bold:
      return detail::kBoldFont;
    case FontId::Large:
      return detail::kLargeFont;
    case FontId::Standard:
      break;
  }
  return detail::kStandardFont;
}

const Font& fontById(std::uint16_t id) {
  switch (id) {
    case static_cast<std::uint16_t>(FontId::Bold):
      return detail::kBoldFont;
    case static_cast<std::uint16_t>(FontId::Large):
      return detail::kLargeFont;
    default:
      return detail::kStandardFont;
  }
}

int textWidth(const Font& font, std::string_view bytes) {
  if (font.width <= 0) {
    return 0;
  }
  const auto cells = static_cast<unsigned long long>(bytes.size());
  // Dividing first avoids overflow: at width 8 the limit is 268435455 cells, and one more gives
  // the int maximum.
  const auto limit = static_cast<unsigned long long>(std::numeric_limits<int>::max() / font.width);
  return cells > limit ? std::numeric_limits<int>::max() : static_cast<int>(cells) * font.width;
}

}  // namespace scribant::gfx

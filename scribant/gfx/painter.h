// Drawing on a Surface. Every operation is clipped to the painter's clip rectangle, which is
// always held inside the surface, so no coordinate, however large or negative, reaches memory
// outside the surface's span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "scribant/gfx/font.h"
#include "scribant/gfx/geometry.h"
#include "scribant/gfx/shape.h"
#include "scribant/gfx/surface.h"

namespace scribant::gfx {

// What a rectangle of a surface held: `area` is the part of the rectangle inside the surface;
// `bytes` its rows, each the whole bytes from column area.x / 8 to column (area.right() - 1) / 8.
struct SavedArea {
  Rect area;
  std::vector<std::uint8_t> bytes;
};

namespace detail {
// What an operation does to the pixels it reaches: sets them from a pattern, flips them, or
// keeps their ink only where a pattern has a bit.
enum class PaintOp { Set, Invert, Dim };
}  // namespace detail

class Painter {
 public:
  explicit Painter(const Surface& surface);

  const Surface& surface() const { return surface_; }
  // Drawing is limited to clip, held to the surface; resetClip() clips to the whole surface.
  void setClip(const Rect& clip);
  void resetClip();
  Rect clip() const { return clip_; }

  // The pixels of r (with rounded corners for a corner diameter > 0): pattern bits 1 ink, 0 paper.
  void fill(const Rect& r, const Pattern& pattern, int cornerDiameter = 0);
  void erase(const Rect& r, int cornerDiameter = 0);
  // Flips every pixel of the shape; inverting twice restores it.
  void invert(const Rect& r, int cornerDiameter = 0);
  // Keeps the shape's ink only where the pattern has a bit, so that whatever it shows comes out
  // in the pattern's tone (grey through the grey pattern, as a disabled object looks); paper
  // stays paper. Dimming twice with one pattern is dimming once.
  void dim(const Rect& r, const Pattern& pattern, int cornerDiameter = 0);
  // A frame of the type around inner, outside it (see shape.h for the types), drawn through the
  // pattern as fill draws.
  void frame(const Rect& inner, std::uint16_t frameType, int cornerDiameter = 0,
             const Pattern& pattern = kSolid);
  void frame(const Rect& inner, FrameType type, int cornerDiameter = 0) {
    frame(inner, static_cast<std::uint16_t>(type), cornerDiameter);
  }

  // Lines include both end points and take the pattern as fill does. A line's pixels do not
  // depend on the order of its end points.
  void hline(int x0, int x1, int y, const Pattern& pattern = kSolid);
  void vline(int x, int y0, int y1, const Pattern& pattern = kSolid);
  void line(int x0, int y0, int x1, int y1, const Pattern& pattern = kSolid);

  // One glyph cell a character, the first with its top-left at (x, y); every byte is drawn,
  // control characters included (as their glyph or the replacement glyph). A pixel becomes ink
  // where the glyph bit and the pattern bit are both set; all other pixels are left as they are.
  void text(int x, int y, std::string_view bytes, const Font& font,
            const Pattern& pattern = kSolid);

  // Save and restore the pixels a rectangle covers, clipped to the surface but not to the clip
  // rectangle. restore throws std::invalid_argument for an area that does not fit this surface.
  SavedArea save(const Rect& r) const;
  void restore(const SavedArea& saved);

 private:
  using Op = detail::PaintOp;
  // One shape for each operation, so that the rows of its corners choose no operation each.
  template <Op op>
  void shape(const Rect& r, int cornerDiameter, const Pattern& pattern);
  // Columns [x0, x1) of row y, clipped.
  void span(int y, std::int64_t x0, std::int64_t x1, Op op, const Pattern& pattern);
  // Every row of r, clipped: each row's bytes a run with a mask at either end.
  void block(const Rect& r, Op op, const Pattern& pattern);
  void plot(std::int64_t x, std::int64_t y, const Pattern& pattern);
  // Rows [rowFrom, rowTo) and columns [colFrom, colTo) of a glyph whose cell starts at cellX, y,
  // both already clipped: a glyph row at a time when it fits a word (kWideGlyphRow bytes or
  // fewer), a pixel at a time otherwise.
  static constexpr std::size_t kWideGlyphRow = 7;
  void glyphRows(std::int64_t cellX, int y, std::int64_t rowFrom, std::int64_t rowTo,
                 std::int64_t colFrom, std::int64_t colTo, std::span<const std::uint8_t> glyph,
                 std::size_t rowBytes, const Pattern& pattern);
  void glyphPixels(std::int64_t cellX, int y, std::int64_t rowFrom, std::int64_t rowTo,
                   std::int64_t colFrom, std::int64_t colTo, std::span<const std::uint8_t> glyph,
                   std::size_t rowBytes, const Pattern& pattern);
  void roundedFrame(const Rect& inner, int cornerDiameter, const Pattern& pattern);

  Surface surface_;
  Rect clip_;
};

}  // namespace scribant::gfx

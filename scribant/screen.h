// Drawing on the display memory at A000:0000, for the services: every operation is clipped to
// a clip box (the whole display unless set) and works in display pixels, on the picture as the
// display lays it out now (640 x 480 in landscape, 480 x 640 in portrait).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "gate/records.h"
#include "machine/machine.h"
#include "scribant/windows.h"

namespace scribant {

class Screen {
 public:
  explicit Screen(machine::Machine& m);

  // The whole picture: 0, 0 and its width and height.
  Box bounds() const;
  void setClip(const Box& clip);
  void fill(const Box& box, const PATTERNTYPE& pattern, int cornerDiameter = 0);
  void erase(const Box& box, int cornerDiameter = 0);
  void invert(const Box& box, int cornerDiameter = 0);
  // Keeps the box's ink only where the pattern has a bit: through kGrey, whatever the box shows
  // comes out grey.
  void dim(const Box& box, const PATTERNTYPE& pattern, int cornerDiameter = 0);
  // A frame of the type around inner (outside it), through the pattern.
  void frame(const Box& inner, WORD frameType, int cornerDiameter = 0,
             const PATTERNTYPE& pattern = kSolid);
  // Text with its top-left at x, y: ink where the glyph and the pattern have a bit.
  void text(int x, int y, std::string_view bytes, WORD font, const PATTERNTYPE& pattern);
  // A 1 bpp picture with its top-left at x, y: rows of stride bytes, the most significant bit
  // leftmost, a set bit ink. Its pixels replace what was there, paper and ink alike.
  void picture(int x, int y, int width, int height, int stride, std::span<std::uint8_t> rows);

  // What a box covers, to put back later.
  struct Saved {
    Box box;
    std::vector<std::uint8_t> bits;
  };
  Saved save(const Box& box) const;
  void restore(const Saved& saved);

  static int textWidth(std::string_view bytes, WORD font);
  static int fontHeight(WORD font);
  // The box a frame of the type occupies around inner.
  static Box frameBox(WORD frameType, const Box& inner);
  // Lines of text no wider than width.
  static std::vector<std::string> wrap(std::string_view bytes, WORD font, int width);

  // Frame types, as the records hold them.
  static constexpr WORD kNoFrame = 0;
  static constexpr WORD kRectangleFrame = 1;
  static constexpr WORD kBoldFrame = 2;
  static constexpr WORD kRoundedFrame = 3;
  static constexpr WORD kPopupFrame = 4;

  static constexpr PATTERNTYPE kSolid{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  static constexpr PATTERNTYPE kGrey{{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}};

 private:
  machine::Machine& machine_;
  Box clip_;
};

}  // namespace scribant

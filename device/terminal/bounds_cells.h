// The bounds of the active form's objects (device/bounds.h) on the terminal's cells: each
// object's outline as braille dots along its box, in its kind's colour, and its label written on
// the outline's top edge, after the corner, as far as the box is wide.
#pragma once

#include <cstdint>
#include <vector>

#include "device/bounds.h"
#include "device/terminal/layout.h"

namespace device::terminal {

struct BoundsCell {
  std::uint8_t dots = 0;    // the outline's dots (braille bits, as brailleCells gives them)
  std::uint8_t colour = 0;  // the SGR foreground code of the kind; 0: no outline here
  char label = 0;           // a character of a label, shown instead of the dots; 0: none
  bool strong = false;      // the current field's or the focus's: shown bold
  friend bool operator==(const BoundsCell&, const BoundsCell&) = default;
};

// The cells the layout's picture takes (columns() x rows(), row by row), each with what the
// bounds put there. A later object's outline lies over an earlier one's.
std::vector<BoundsCell> boundsCells(const Bounds& bounds, const Layout& layout);

}  // namespace device::terminal

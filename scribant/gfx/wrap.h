// Breaking text into lines for a given width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scribant/gfx/font.h"

namespace scribant::gfx {

// The lines of `text`, none wider than maxWidth in `font`:
// - '\n' ends a line (so "a\n" is the lines "a" and ""); empty text has no lines;
// - a line too long is broken at its last space that lets the part before it fit, and the run of
//   spaces at the break is dropped; spaces anywhere else (leading, doubled, trailing) are kept;
// - a word that does not fit on a line is broken between characters;
// - a line holds at least one character, even when maxWidth is narrower than one cell.
// No character other than the spaces at the breaks and the '\n's is dropped.
std::vector<std::string> wrapText(std::string_view text, const Font& font, int maxWidth);

}  // namespace scribant::gfx

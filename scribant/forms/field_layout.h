// How a field's text falls into lines, and where the insertion point stands in them. Pure
// arithmetic on the text and the field's size in character cells (the fonts are fixed pitch),
// so that drawing, tapping and editing agree on every character's place.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace scribant {

// A line of the text: the characters from start, length of them. A line that ends in a line
// end ('\n'), or in one space past the last column (a space that hangs), counts that character
// in its length; neither is drawn.
struct TextLine {
  std::size_t start = 0;
  std::size_t length = 0;
  friend bool operator==(const TextLine&, const TextLine&) = default;
};

// The lines of a text in a field of `columns` characters a line (at least 1). A single-line
// field has one line, the whole text. Otherwise a line breaks after its last space when the
// next word would not fit, between characters when a word is longer than a line, and at every
// line end. There is always at least one line: after a line end, or a hanging space, that ends
// the text comes an empty line for the insertion point to stand on.
std::vector<TextLine> layoutLines(std::string_view text, std::size_t columns, bool singleLine);

// The line a position of the text (0 to its length) stands on: the last line that starts at or
// before it, so that the position where a wrapped line ends is the start of the next one.
std::size_t lineOf(const std::vector<TextLine>& lines, std::size_t position);

// The characters of a line that are drawn: without its line end, and no more than the columns.
std::size_t drawnLength(std::string_view text, const TextLine& line, std::size_t columns);

// The last position of a line the insertion point can stand on in that line: the end of the
// text on the last line, else just before the next line starts.
std::size_t lastPositionOf(const std::vector<TextLine>& lines, std::size_t line);

}  // namespace scribant

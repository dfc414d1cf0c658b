// How a field's text falls into lines: wrapping after spaces and inside long words, line ends,
// hanging spaces, the empty line the insertion point needs at the end; and which line a
// position stands on.
#include <gtest/gtest.h>

#include "scribant/forms/field_layout.h"

namespace scribant_test {
namespace {

using scribant::TextLine;
using Lines = std::vector<TextLine>;

TEST(FieldLayout, TextFallsIntoLines) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t columns;
    Lines lines;
  } cases[] = {
      {"empty", "", 5, {{0, 0}}},
      {"fits", "abc", 5, {{0, 3}}},
      {"exactly full", "abcde", 5, {{0, 5}}},
      {"breaks after the last space", "ab cdef", 5, {{0, 3}, {3, 4}}},
      {"a space past the full line hangs", "ab cd ef", 5, {{0, 6}, {6, 2}}},
      {"a long word breaks inside", "abcdefgh", 3, {{0, 3}, {3, 3}, {6, 2}}},
      {"a space past the last column hangs", "abc de", 3, {{0, 4}, {4, 2}}},
      {"a hanging space at the end leaves an empty line", "abc ", 3, {{0, 4}, {4, 0}}},
      {"line ends", "a\nb", 5, {{0, 2}, {2, 1}}},
      {"a line end at the end leaves an empty line", "ab\n", 5, {{0, 3}, {3, 0}}},
      {"empty lines", "\n\n", 5, {{0, 1}, {1, 1}, {2, 0}}},
      {"a line end right after a full line", "abc\nd", 3, {{0, 4}, {4, 1}}},
      {"two spaces at a break: one hangs", "ab  cd", 2, {{0, 3}, {3, 1}, {4, 2}}},
      {"one column", "ab", 1, {{0, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scribant::layoutLines(c.text, c.columns, false), c.lines) << c.what;
  }
  // A single line holds the whole text, line ends and all.
  EXPECT_EQ(scribant::layoutLines("ab cd\nef gh", 3, true), (Lines{{0, 11}}));
}

TEST(FieldLayout, APositionStandsOnTheLastLineThatStartsAtOrBeforeIt) {
  const std::string text = "ab cd\nef";  // "ab " "cd\n" "ef" in 3 columns
  const Lines lines = scribant::layoutLines(text, 3, false);
  ASSERT_EQ(lines, (Lines{{0, 3}, {3, 3}, {6, 2}}));
  const std::size_t expected[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  for (std::size_t pos = 0; pos <= text.size(); ++pos) {
    EXPECT_EQ(scribant::lineOf(lines, pos), expected[pos]) << pos;
  }
  // The insertion point stands before a line's break, or at the end of the text.
  EXPECT_EQ(scribant::lastPositionOf(lines, 0), 2U);
  EXPECT_EQ(scribant::lastPositionOf(lines, 1), 5U);
  EXPECT_EQ(scribant::lastPositionOf(lines, 2), 8U);
  // Drawn: the line end is not, nor a space past the columns.
  EXPECT_EQ(scribant::drawnLength(text, lines[1], 3), 2U);
  EXPECT_EQ(scribant::drawnLength("abc d", TextLine{0, 4}, 3), 3U);
}

}  // namespace
}  // namespace scribant_test

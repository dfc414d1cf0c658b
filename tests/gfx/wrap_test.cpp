// Word wrap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scribant/gfx/font.h"
#include "scribant/gfx/wrap.h"

namespace {

using scribant::gfx::fontById;
using scribant::gfx::textWidth;
using scribant::gfx::wrapText;
using Lines = std::vector<std::string>;

TEST(WrapText, BreaksAtSpacesAndInsideWordsTooLongForALine) {
  const auto& font = fontById(0);  // 8 pixels a character
  struct Case {
    std::string text;
    int cells;
    Lines want;
  } cases[] = {
      {"", 10, {}},
      {"hello world", 11, {"hello world"}},
      {"hello world", 5, {"hello", "world"}},  // exact fit either side of the break
      {"hello world", 10, {"hello", "world"}},
      {"a bc def", 4, {"a bc", "def"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"ab abcdefgh", 4, {"ab", "abcd", "efgh"}},
      {"abcde fg", 4, {"abcd", "e fg"}},
      {"a  b", 10, {"a  b"}},                   // spaces inside a line are kept
      {"ab   cd", 3, {"ab", "cd"}},             // the run of spaces at a break is dropped
      {"  ab", 10, {"  ab"}},                   // leading spaces are kept
      {"   abcdef", 4, {"   a", "bcde", "f"}},  // ... also when the first word does not fit
      {"ab  ", 4, {"ab  "}},                    // trailing spaces that fit are kept
      {"abcd  ", 4, {"abcd"}},                  // ... those at a break are not
      {"ab\ncd", 10, {"ab", "cd"}},
      {"ab\n", 10, {"ab", ""}},
      {"\n", 10, {"", ""}},
      {"a\n\nb", 10, {"a", "", "b"}},
      {"one two\nthree four", 9, {"one two", "three", "four"}},
      {"abc", 0, {"a", "b", "c"}},  // a line holds one character even when none fits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrapText(c.text, font, c.cells * font.width), c.want)
        << "'" << c.text << "' in " << c.cells;
  }
  // A width between two cell counts holds the smaller count.
  EXPECT_EQ(wrapText("abc def", font, 3 * 8 + 7), (Lines{"abc", "def"}));
  EXPECT_EQ(wrapText("abc def", fontById(2), 3 * 12), (Lines{"abc", "def"}));
}

TEST(WrapText, LinesFitAndNoCharacterButTheBreakSpacesIsLost) {
  const auto& font = fontById(0);
  const std::string texts[] = {
      "The form could not be opened because the resource file is damaged: error 0x12.",
      "Supercalifragilisticexpialidocious is a word and so is a",
      "  indented\n\nand   spaced   out  \nlast",
      std::string(200, 'x'),
  };
  for (const std::string& text : texts) {
    for (const int width : {8, 40, 79, 160, 640}) {
      const Lines lines = wrapText(text, font, width);
      std::string joined, kept;
      for (const std::string& line : lines) {
        EXPECT_LE(textWidth(font, line), std::max(width, font.width)) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        joined += line;
      }
      for (const char ch : text) {
        if (ch != ' ' && ch != '\n') {
          kept += ch;
        }
      }
      std::erase(joined, ' ');
      EXPECT_EQ(joined, kept) << "width " << width;
    }
  }
}

}  // namespace

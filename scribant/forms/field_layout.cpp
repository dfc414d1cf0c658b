#include "scribant/forms/field_layout.h"

#include <algorithm>

namespace scribant {

std::vector<TextLine> layoutLines(std::string_view text, std::size_t columns, bool singleLine) {
  if (singleLine) {
    return {TextLine{0, text.size()}};
  }
  columns = std::max<std::size_t>(columns, 1);
  std::vector<TextLine> lines;
  std::size_t at = 0;
  bool endedByBreak = true;  // the last line pushed ended in a line end or a hanging space
  while (at < text.size()) {
    const std::size_t start = at;
    std::size_t end = start;
    while (end < text.size() && end - start < columns && text[end] != '\n') {
      ++end;
    }
    if (end == text.size()) {
      lines.push_back({start, end - start});
      endedByBreak = false;
      break;
    }
    if (text[end] == '\n' || text[end] == ' ') {
      // A line end ends the line; a space just past the last column hangs there.
      lines.push_back({start, end + 1 - start});
      at = end + 1;
      endedByBreak = true;
      continue;
    }
    // The line is full and a word goes on: break after its last space, or in the word.
    const std::size_t space = text.substr(start, end - start).find_last_of(' ');
    const std::size_t length = space == std::string_view::npos ? end - start : space + 1;
    lines.push_back({start, length});
    at = start + length;
    endedByBreak = false;
  }
  if (endedByBreak) {
    lines.push_back({text.size(), 0});
  }
  return lines;
}

std::size_t lineOf(const std::vector<TextLine>& lines, std::size_t position) {
  std::size_t line = 0;
  for (std::size_t i = 1; i < lines.size() && lines[i].start <= position; ++i) {
    line = i;
  }
  return line;
}

std::size_t drawnLength(std::string_view text, const TextLine& line, std::size_t columns) {
  std::size_t n = line.length;
  if (n > 0 && line.start + n <= text.size() && text[line.start + n - 1] == '\n') {
    --n;
  }
  return std::min(n, columns);
}

std::size_t lastPositionOf(const std::vector<TextLine>& lines, std::size_t line) {
  const TextLine& l = lines[line];
  if (line + 1 == lines.size()) {
    return l.start + l.length;
  }
  return lines[line + 1].start - 1;
}

}  // namespace scribant

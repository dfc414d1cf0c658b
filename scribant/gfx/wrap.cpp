#include "scribant/gfx/wrap.h"

#include <algorithm>
#include <cstddef>

namespace scribant::gfx {
namespace {

// Greedy breaking of one line of text that holds no '\n', at most `cells` characters a line.
void wrapLine(std::string_view line, std::size_t cells, std::vector<std::string>& out) {
  if (line.empty()) {
    out.emplace_back();
    return;
  }
  while (!line.empty()) {
    if (line.size() <= cells) {
      out.emplace_back(line);
      return;
    }
    // The last space at or before index `cells` with something other than spaces before it.
    std::size_t breakAt = std::string_view::npos;
    for (std::size_t i = cells + 1; i-- > 0;) {
      if (line[i] == ' ') {
        std::size_t end = i;  // the run of spaces that holds i starts at `end`
        while (end > 0 && line[end - 1] == ' ') {
          --end;
        }
        if (end > 0) {
          breakAt = end;
        }
        break;
      }
    }
    if (breakAt == std::string_view::npos) {
      out.emplace_back(line.substr(0, cells));
      line.remove_prefix(cells);
      continue;
    }
    out.emplace_back(line.substr(0, breakAt));
    const std::size_t next = line.find_first_not_of(' ', breakAt);
    line.remove_prefix(next == std::string_view::npos ? line.size() : next);
  }
}

}  // namespace

std::vector<std::string> wrapText(std::string_view text, const Font& font, int maxWidth) {
  std::vector<std::string> lines;
  if (text.empty()) {
    return lines;
  }
  const int perLine = font.width > 0 ? maxWidth / font.width : maxWidth;
  const auto cells = static_cast<std::size_t>(std::max(perLine, 1));
  for (;;) {
    const std::size_t nl = text.find('\n');
    wrapLine(text.substr(0, nl), cells, lines);
    if (nl == std::string_view::npos) {
      return lines;
    }
    text.remove_prefix(nl + 1);
  }
}

}  // namespace scribant::gfx

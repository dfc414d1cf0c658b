#include "device/terminal/too_small.h"

#include <cstddef>
#include <optional>

namespace device::terminal {

namespace {

std::string size(int columns, int rows) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

// The paragraphs broken into lines of at most width characters at their spaces; nullopt when a
// word is longer than a line or there are more lines than rows.
std::optional<std::vector<std::string>> wrapped(const std::vector<std::string>& paragraphs,
                                                int width, int rows) {
  const auto limit = static_cast<std::size_t>(width);
  std::vector<std::string> lines;
  for (const std::string& paragraph : paragraphs) {
    std::string line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
      std::size_t end = paragraph.find(' ', at);
      if (end == std::string::npos) {
        end = paragraph.size();
      }
      const std::string word = paragraph.substr(at, end - at);
      at = end + 1;
      if (word.size() > limit) {
        return std::nullopt;
      }
      if (!line.empty() && line.size() + 1 + word.size() > limit) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    lines.push_back(line);
  }
  if (lines.size() > static_cast<std::size_t>(rows)) {
    return std::nullopt;
  }
  return lines;
}

}  // namespace

std::vector<std::string> tooSmallMessage(Cell terminal, int pictureWidth, int pictureHeight) {
  const Cell need = Layout::minimumTerminal(pictureWidth, pictureHeight);
  const std::string needed = size(need.column, need.row);
  const std::string has = size(terminal.column, terminal.row);
  // From the whole message to the size needed alone; the first that fits is shown.
  const std::vector<std::vector<std::string>> messages = {
      {"The terminal is too small: " + has + ".",
       "The " + size(pictureWidth, pictureHeight) + " display needs at least " + needed + ".",
       "Make it larger, or press Ctrl-Q to quit."},
      {"Too small: " + has + ".", "Needs " + needed + ".", "Ctrl-Q quits."},
      {"Needs " + needed + "."},
      {needed},
  };
  for (const std::vector<std::string>& message : messages) {
    if (auto lines = wrapped(message, terminal.column, terminal.row)) {
      return *lines;
    }
  }
  // Narrower than the size needed is long: it is broken into pieces of the width, as many as the
  // rows hold.
  std::vector<std::string> lines;
  const auto width = static_cast<std::size_t>(terminal.column > 0 ? terminal.column : 0);
  for (std::size_t at = 0;
       width > 0 && at < needed.size() && lines.size() < static_cast<std::size_t>(terminal.row);
       at += width) {
    lines.push_back(needed.substr(at, width));
  }
  return lines;
}

}  // namespace device::terminal

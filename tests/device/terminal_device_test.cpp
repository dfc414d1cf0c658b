// The terminal view on a pseudo-terminal: what the terminal shows, read back through a small
// terminal of the test's own, is the picture's braille cells, after a change (which rewrites
// only the cells that changed, in the rows it is told of and no others) and after the display
// turned; mouse reports give the points of the picture as it is turned; F2's bounds over it.
#include "device/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/terminal/layout.h"

namespace device_test {
namespace {

using device::DisplayImage;
using device::Input;
using device::terminal::Cell;
using device::terminal::Layout;

constexpr int kColumns = 80;
constexpr int kRows = 24;

// A terminal that understands what the view writes: cursor positioning (CSI row;column H),
// clearing (CSI 2J) and UTF-8 characters; other sequences are read and passed over.
class Screen {
 public:
  Screen() : cells_(kRows, std::u32string(kColumns, U' ')) {}

  void feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) {
          ++end;
        }
        csi(bytes.substr(i + 2, end - i - 2), end < bytes.size() ? bytes[end] : '\0');
        i = end + 1;
        continue;
      }
      const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t c = n == 1 ? b : b & (0xFFU >> (n + 1));
      for (std::size_t k = 1; k < n && i + k < bytes.size(); ++k) {
        c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3FU);
      }
      i += n;
      if (row_ < kRows && column_ < kColumns) {
        cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = c;
      }
      ++column_;
    }
  }
  char32_t at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }

 private:
  void csi(const std::string& parameters, char final) {
    if (final == 'H') {
      const std::size_t semicolon = parameters.find(';');
      row_ = std::atoi(parameters.substr(0, semicolon).c_str()) - 1;
      column_ = semicolon == std::string::npos
                    ? 0
                    : std::atoi(parameters.substr(semicolon + 1).c_str()) - 1;
    } else if (final == 'J' && parameters == "2") {
      cells_.assign(kRows, std::u32string(kColumns, U' '));
    }
  }

  std::vector<std::u32string> cells_;
  int row_ = 0;
  int column_ = 0;
};

// A pseudo-terminal of kColumns x kRows: the view gets its terminal end, the test the other.
class Pty {
 public:
  Pty() {
    winsize size{};
    size.ws_col = kColumns;
    size.ws_row = kRows;
    if (::openpty(&master_, &terminal_, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
  }
  ~Pty() {
    ::close(master_);
    ::close(terminal_);
  }
  int terminal() const { return terminal_; }

  // Everything written to the terminal end so far: a mark is written after it, and the output
  // is read up to the mark.
  std::string output() {
    const std::string mark = "\x1b[0mMARK" + std::to_string(++marks_) + "\x1b[0m";
    if (::write(terminal_, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) {
      throw std::runtime_error("cannot write the mark");
    }
    std::string out;
    while (out.find(mark) == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10'000) != 1) {
        throw std::runtime_error("the output stopped before the mark");
      }
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        throw std::runtime_error("the pseudo-terminal closed");
      }
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out.substr(0, out.find(mark));
  }
  // Bytes typed on the terminal.
  void type(const std::string& bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("cannot type");
    }
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
  int marks_ = 0;
};

DisplayImage withBlock(int width, int height, int x0, int y0, int x1, int y1) {
  DisplayImage image = DisplayImage::blank(width, height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      image.setInk(x, y, true);
    }
  }
  return image;
}

// The cells of the picture that the screen shows unlike its braille cells, in the rows of
// cells [firstRow, endRow) (all of them by default).
int cellsUnlike(const Screen& screen, const DisplayImage& picture, int firstRow = 0,
                int endRow = kRows) {
  const std::optional<Layout> layout = Layout::fit(picture.width, picture.height, kColumns, kRows);
  if (!layout) {
    ADD_FAILURE() << "no layout";
    return -1;
  }
  const std::vector<std::uint8_t> cells = device::terminal::brailleCells(picture, *layout);
  int unlike = 0;
  for (int row = firstRow; row < std::min(endRow, layout->rows()); ++row) {
    for (int column = 0; column < layout->columns(); ++column) {
      const std::uint8_t dots = cells[static_cast<std::size_t>(row * layout->columns() + column)];
      const char32_t want = dots == 0 ? U' ' : static_cast<char32_t>(0x2800 + dots);
      unlike += screen.at(layout->top() + row, layout->left() + column) == want ? 0 : 1;
    }
  }
  return unlike;
}

// How many times the output places the cursor on a row of the picture (not on the status line):
// once for every run of cells it writes.
int runsWritten(const std::string& output) {
  int runs = 0;
  for (std::size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < output.size() &&
           (std::isdigit(static_cast<unsigned char>(output[end])) != 0 || output[end] == ';')) {
      ++end;
    }
    if (end < output.size() && output[end] == 'H' && std::atoi(output.c_str() + at + 2) < kRows) {
      ++runs;
    }
  }
  return runs;
}

// Tells a device that the picture may have changed, as the environment does: the rows that
// differ from the picture it was told of last time.
class Teller {
 public:
  explicit Teller(const DisplayImage& picture) : picture_(picture) {}
  void tell(device::Device& device) {
    device::DisplayChanges changes([this] { return finder_.find(picture_); });
    device.displayChanged(changes);
  }

 private:
  const DisplayImage& picture_;
  device::ChangeFinder finder_;
};

TEST(TerminalDevice, ShowsThePictureRewritesOnlyWhatChangedAndFollowsTheTurnedDisplay) {
  ::setenv("TERM", "xterm", 1);
  Pty pty;
  Screen screen;
  DisplayImage shown = withBlock(640, 480, 100, 100, 200, 160);
  device::terminal::TerminalDevice view([&] { return shown; }, {"viewing", "viewing"},
                                        pty.terminal(), pty.terminal());
  screen.feed(pty.output());
  EXPECT_EQ(cellsUnlike(screen, shown), 0);
  Teller teller(shown);
  teller.tell(view);  // told first of all rows, which the screen shows already
  EXPECT_EQ(runsWritten(pty.output()), 0);

  // One cell's worth of ink more: that cell is written, not the screen.
  shown.setInk(0, 0, true);
  teller.tell(view);
  const std::string change = pty.output();
  screen.feed(change);
  EXPECT_EQ(cellsUnlike(screen, shown), 0);
  EXPECT_LT(change.size(), 40U) << change;
  // Nothing changed: nothing of the picture is written.
  teller.tell(view);
  const std::string again = pty.output();
  for (const char* braille : {"\xe2\xa0", "\xe2\xa1", "\xe2\xa2", "\xe2\xa3"}) {
    EXPECT_EQ(again.find(braille), std::string::npos) << again;
  }

  struct Turn {
    int width, height;
    int column, row;  // a cell the mouse presses
  } turns[] = {{480, 640, 50, 20}, {640, 480, 70, 2}};
  for (const Turn& t : turns) {
    SCOPED_TRACE(std::to_string(t.width) + "x" + std::to_string(t.height));
    shown = withBlock(t.width, t.height, t.width - 50, t.height - 30, t.width, t.height);
    teller.tell(view);
    screen.feed(pty.output());
    EXPECT_EQ(cellsUnlike(screen, shown), 0);

    const Layout layout = *Layout::fit(t.width, t.height, kColumns, kRows);
    const auto point = layout.pointOf(Cell{t.column, t.row});
    const std::string at = std::to_string(t.column + 1) + ";" + std::to_string(t.row + 1);
    pty.type("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
    for (const Input::Kind kind : {Input::Kind::PenDown, Input::Kind::PenUp}) {
      const std::optional<Input> in = view.next();
      ASSERT_TRUE(in.has_value());
      EXPECT_EQ(in->kind, kind);
      EXPECT_EQ(in->x, point.x);
      EXPECT_EQ(in->y, point.y);
    }
  }
  // The quit key ends the input.
  pty.type("\x11");
  EXPECT_FALSE(view.next().has_value());
}

TEST(TerminalDevice, RewritesTheRowsItIsToldOfAndNoOthers) {
  ::setenv("TERM", "xterm", 1);
  Pty pty;
  Screen screen;
  const DisplayImage before = withBlock(640, 480, 100, 20, 300, 60);
  DisplayImage shown = before;
  device::terminal::TerminalDevice view([&] { return shown; }, {"viewing", "viewing"},
                                        pty.terminal(), pty.terminal());
  screen.feed(pty.output());
  // 640 x 480 on 80 x 24: 120 pixels for 23 dots, about 21 pixel rows a row of cells.
  const Layout layout = *Layout::fit(640, 480, kColumns, kRows);

  // Ink in two bands; the device is told of the upper one only.
  shown = withBlock(640, 480, 100, 20, 300, 60);
  for (int x = 0; x < 640; ++x) {
    shown.setInk(x, 30, false);  // a line of paper through the block
    shown.setInk(x, 400, true);  // a line of ink far below
  }
  device::DisplayChanges upper(device::DisplayChange::rows(30, 31));
  view.displayChanged(upper);
  screen.feed(pty.output());
  const auto told = layout.cellRowsOf(30, 31);
  EXPECT_EQ(cellsUnlike(screen, shown, told.first, told.end), 0) << "the rows told of";
  EXPECT_EQ(cellsUnlike(screen, before, told.end, kRows), 0) << "the rows below, as they were";
  EXPECT_GT(cellsUnlike(screen, shown, told.end, kRows), 0);

  // No rows: nothing of the picture is written.
  device::DisplayChanges none(device::DisplayChange::none());
  view.displayChanged(none);
  EXPECT_EQ(runsWritten(pty.output()), 0);

  // All rows: the screen shows the picture.
  device::DisplayChanges all(device::DisplayChange::all());
  view.displayChanged(all);
  screen.feed(pty.output());
  EXPECT_EQ(cellsUnlike(screen, shown), 0);
}

// While the view waits, the idle check comes again every little while: its note takes the
// status line, and what it throws ends the wait.
TEST(TerminalDevice, ShowsTheIdleChecksNoteInTheStatusLineAndEndsTheWaitWhenItThrows) {
  ::setenv("TERM", "xterm", 1);
  struct Stop {};
  Pty pty;
  int checks = 0;
  device::terminal::TerminalSettings settings{"viewing", "viewing", [&]() -> std::string {
                                                if (++checks == 3) {
                                                  throw Stop{};
                                                }
                                                return "notes.rsrc:3:7: error: no such font";
                                              }};
  const DisplayImage shown = DisplayImage::blank(640, 480);
  device::terminal::TerminalDevice view([&] { return shown; }, settings, pty.terminal(),
                                        pty.terminal());
  EXPECT_THROW(view.next(), Stop);
  EXPECT_EQ(checks, 3);
  const std::string output = pty.output();
  EXPECT_NE(output.find(" viewing  notes.rsrc:3:7: error: no such font"), std::string::npos)
      << output;
}

// The text of a row of the screen, from a column, as long as the text is.
std::string textAt(const Screen& screen, int row, int column, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const char32_t c = screen.at(row, column + static_cast<int>(i));
    text += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return text;
}

// F2 draws the bounds over the picture, in colour; they follow an object that moved, also when
// no row of the display changed; F2 again leaves the picture alone on the screen.
TEST(TerminalDevice, F2DrawsTheBoundsFollowsThemAndTakesThemAway) {
  ::setenv("TERM", "xterm", 1);
  Pty pty;
  Screen screen;
  const DisplayImage shown = withBlock(640, 480, 100, 100, 200, 160);
  device::BoundsObject button{device::BoundsObject::Kind::Control, 320, 200, 240, 80, "Go_BTN"};
  device::terminal::TerminalSettings settings{"viewing", "viewing"};
  settings.bounds = [&button] { return device::Bounds{"Test_FRM", {button}}; };
  device::terminal::TerminalDevice view([&] { return shown; }, settings, pty.terminal(),
                                        pty.terminal());
  Teller teller(shown);
  teller.tell(view);  // told first of all rows
  screen.feed(pty.output());
  EXPECT_EQ(cellsUnlike(screen, shown), 0);
  const Layout layout = *Layout::fit(640, 480, kColumns, kRows);
  const auto labelAt = [&](const device::BoundsObject& o) {
    const Cell corner = layout.cellOf({o.x, o.y});
    return textAt(screen, corner.row, corner.column + 1, o.symbol.size());
  };

  pty.type("\x1bOQx");  // F2, then a key for next() to give
  ASSERT_TRUE(view.next().has_value());
  const std::string drawn = pty.output();
  screen.feed(drawn);
  EXPECT_EQ(labelAt(button), "Go_BTN");
  EXPECT_NE(drawn.find("\x1b[0;31m"), std::string::npos);  // the controls' colour

  // The button moved; the display memory did not change.
  const device::BoundsObject before = button;
  button.x = 40;
  button.y = 320;
  teller.tell(view);  // no row changed
  screen.feed(pty.output());
  EXPECT_EQ(labelAt(button), "Go_BTN");
  EXPECT_NE(labelAt(before), "Go_BTN");

  pty.type("\x1bOQy");
  ASSERT_TRUE(view.next().has_value());
  screen.feed(pty.output());
  EXPECT_EQ(cellsUnlike(screen, shown), 0);
}

}  // namespace
}  // namespace device_test

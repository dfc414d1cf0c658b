#include "device/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "device/input_loop.h"
#include "device/picture_files.h"
#include "device/png.h"
#include "device/terminal/bounds_cells.h"
#include "device/terminal/input_parser.h"
#include "device/terminal/layout.h"
#include "device/terminal/too_small.h"

namespace device::terminal {

namespace {

// How long a lone Escape byte waits for the rest of a sequence before it is the Escape key.
constexpr int kEscapePauseMs = 50;

// The signals the device turns into input: a resize, or the end (hang-up, termination,
// interruption). A signal handler can only reach the device through a global, so the one
// device that runs at a time writes the signal's number into this pipe.
int gSignalPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGWINCH, SIGHUP, SIGTERM, SIGINT};

extern "C" void onSignal(int number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

const char* const kTakeOver =
    "\x1b[?1049h"                        // the alternate screen
    "\x1b[?7l"                           // no automatic wrap at the last column
    "\x1b[?25l"                          // no cursor
    "\x1b[?1000h\x1b[?1002h\x1b[?1006h"  // mouse presses, drags and releases, SGR encoded
    "\x1b[0m\x1b[2J";
const char* const kGiveBack =
    "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

std::string at(int row, int column) {  // from 0
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// What a cell shows, as one number to compare with what the screen shows: its dots, and the
// bounds' colour, label character and weight over them.
std::uint32_t cellLook(std::uint8_t dots, const BoundsCell* over) {
  if (over == nullptr || over->colour == 0) {
    return dots;
  }
  return static_cast<std::uint32_t>(dots | over->dots) | std::uint32_t{over->colour} << 8U |
         std::uint32_t{static_cast<unsigned char>(over->label)} << 16U |
         (over->strong ? 1U << 24U : 0U);
}

// The characters that draw a cell's look; the colour is left on for the next cell.
std::string cellText(std::uint32_t look) {
  const auto label = static_cast<char>((look >> 16U) & 0xFFU);
  const auto dots = static_cast<std::uint8_t>(look & 0xFFU);
  return label != 0 ? std::string(1, label) : brailleCharacter(dots);
}

// The SGR sequence that sets the colour of a cell's look.
std::string colourOf(std::uint32_t look) {
  const unsigned colour = (look >> 8U) & 0xFFU;
  if (colour == 0) {
    return "\x1b[0m";
  }
  return std::string("\x1b[0;") + ((look >> 24U) != 0 ? "1;" : "") + std::to_string(colour) + "m";
}

// The first width bytes of text, padded with spaces to width.
std::string fitted(std::string text, int width) {
  text.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
  return text;
}

}  // namespace

std::string terminalProblem(int inFd, int outFd) {
  if (::isatty(inFd) == 0) {
    return "standard input is not a terminal";
  }
  if (::isatty(outFd) == 0) {
    return "standard output is not a terminal";
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    return "TERM is not set";
  }
  if (std::strcmp(term, "dumb") == 0) {
    return "the terminal is dumb (TERM=dumb): it cannot place characters";
  }
  return {};
}

struct TerminalDevice::State {
  DisplaySource display;
  TerminalSettings settings;
  int in = 0;
  int out = 1;
  termios saved{};
  struct sigaction previous[std::size(kSignals)]{};
  bool writable = true;

  InputLoop input;
  InputParser parser;
  bool pointerShown = false;

  DisplayImage picture;  // as the environment last said it changed
  int columns = 0;
  int rows = 0;
  std::optional<Layout> layout;
  std::vector<std::uint32_t> shown;  // the looks of the cells on the screen (cellLook)
  ShownBounds bounds;
  std::string statusShown;
  std::string message;
  PictureFiles pictures{"picture"};

  void emit(const std::string& text);
  void measure(int& columns, int& rows) const;
  void show(const DisplayChange& change);
  void resized();
  void layOut(int columns, int rows);
  void drawCells(int firstRow, int endRow);
  void drawTooSmall();
  void toggleBounds();
  void drawStatus();
  void placeCursor();
  void handle(const TerminalEvent& e);
  void mouse(const TerminalEvent& e);
  void readSignals();
  void waitForInput();
};

void TerminalDevice::State::emit(const std::string& text) {
  std::size_t done = 0;
  while (writable && done < text.size()) {
    const ssize_t n = ::write(out, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      writable = false;  // the terminal has gone
    }
  }
}

void TerminalDevice::State::measure(int& c, int& r) const {
  winsize size{};
  if (::ioctl(out, TIOCGWINSZ, &size) != 0 && ::ioctl(in, TIOCGWINSZ, &size) != 0) {
    size = winsize{};
  }
  c = size.ws_col > 0 ? size.ws_col : 80;
  r = size.ws_row > 0 ? size.ws_row : 24;
}

// The picture changed in the rows the environment says: their cells are drawn again.
void TerminalDevice::State::show(const DisplayChange& change) {
  const bool moved = bounds.moved();
  if (change.kind != DisplayChange::Kind::None) {
    DisplayImage now = display ? display() : DisplayImage::blank(kDisplayWidth, kDisplayHeight);
    const bool sameSize = now.width == picture.width && now.height == picture.height;
    picture = std::move(now);
    if (change.kind == DisplayChange::Kind::All || !sameSize) {
      layOut(columns, rows);
      return;
    }
    if (layout) {
      const RowSpan cells =
          moved ? RowSpan{0, layout->rows()} : layout->cellRowsOf(change.first, change.end);
      drawCells(cells.first, cells.end);
    }
  } else if (layout && moved) {
    drawCells(0, layout->rows());
  }
  drawStatus();
  placeCursor();
}

// The terminal may have another size: the picture is laid out for it (as it was last shown:
// the display memory is read only when the environment says it changed).
void TerminalDevice::State::resized() {
  int c = 0;
  int r = 0;
  measure(c, r);
  if (c != columns || r != rows) {
    layOut(c, r);
  } else {
    drawStatus();
    placeCursor();
  }
}

// The picture, the status line and the cursor on a terminal of the size; the screen is cleared
// first when the size or the picture's place on it changed.
void TerminalDevice::State::layOut(int c, int r) {
  const std::optional<Layout> fit = Layout::fit(picture.width, picture.height, c, r);
  if (c != columns || r != rows || fit != layout) {
    emit("\x1b[0m\x1b[2J");
    shown.clear();
    statusShown.clear();
  }
  columns = c;
  rows = r;
  layout = fit;
  if (!layout) {
    if (statusShown.empty()) {
      drawTooSmall();
      statusShown = "-";  // drawn: nothing more until the size changes
    }
    placeCursor();
    return;
  }
  drawCells(0, layout->rows());
  drawStatus();
  placeCursor();
}

// The cells of the rows [firstRow, endRow) of the picture's cells, where they differ from what
// the screen shows (all of them on a cleared screen).
void TerminalDevice::State::drawCells(int firstRow, int endRow) {
  const auto width = static_cast<std::size_t>(layout->columns());
  if (shown.size() != width * static_cast<std::size_t>(layout->rows())) {
    shown.assign(width * static_cast<std::size_t>(layout->rows()), 0);  // a cleared screen
    firstRow = 0;
    endRow = layout->rows();
  }
  const std::vector<std::uint8_t> cells = brailleCells(picture, *layout, firstRow, endRow);
  const std::vector<BoundsCell> over =
      bounds.on() ? boundsCells(bounds.bounds(), *layout) : std::vector<BoundsCell>();
  std::string text;
  for (int row = firstRow; row < endRow; ++row) {
    const std::uint8_t* dots = cells.data() + static_cast<std::size_t>(row - firstRow) * width;
    const BoundsCell* overRow =
        over.empty() ? nullptr : over.data() + static_cast<std::size_t>(row) * width;
    std::uint32_t* have = shown.data() + static_cast<std::size_t>(row) * width;
    const auto want = [&](std::size_t column) {
      return cellLook(dots[column], overRow != nullptr ? overRow + column : nullptr);
    };
    std::size_t column = 0;
    while (column < width) {
      if (want(column) == have[column]) {
        ++column;
        continue;
      }
      // A run of changed cells, written from its first cell on, each in its colour.
      text += at(layout->top() + row, layout->left() + static_cast<int>(column));
      std::uint32_t colour = 0;
      for (; column < width && want(column) != have[column]; ++column) {
        const std::uint32_t look = want(column);
        if ((look >> 8U) != colour) {
          text += colourOf(look);
          colour = look >> 8U;
        }
        text += cellText(look);
        have[column] = look;
      }
      if (colour != 0) {
        text += "\x1b[0m";
      }
    }
  }
  emit(text);
}

void TerminalDevice::State::toggleBounds() {
  if (!bounds.toggle()) {
    return;
  }
  if (layout) {
    drawCells(0, layout->rows());
  }
  drawStatus();
  placeCursor();
}

void TerminalDevice::State::drawTooSmall() {
  const std::vector<std::string> lines =
      tooSmallMessage(Cell{columns, rows}, picture.width, picture.height);
  std::string text;
  const int first = std::max(0, (rows - static_cast<int>(lines.size())) / 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int left = std::max(0, (columns - static_cast<int>(lines[i].size())) / 2);
    text += at(first + static_cast<int>(i), left) + lines[i];
  }
  emit(text);
}

void TerminalDevice::State::drawStatus() {
  if (!layout) {
    return;
  }
  std::string text = " " + settings.title + "  ";
  if (!input.note().empty()) {
    text += input.note();  // the simulator's note (a resource source's error) comes first
  } else {
    text += message.empty()
                ? "Ctrl-Q quit  F2 bounds  F12 picture  Ctrl+arrows move the pen, Ctrl+Space taps"
                : message;
  }
  text = fitted(text, columns);
  if (text != statusShown) {
    emit(at(rows - 1, 0) + "\x1b[7m" + text + "\x1b[0m");
    statusShown = text;
  }
}

void TerminalDevice::State::placeCursor() {
  if (pointerShown && layout) {
    const Cell cell = layout->cellOf(input.pointer(picture));
    emit(at(cell.row, cell.column) + "\x1b[?25h");
  } else {
    emit("\x1b[?25l");
  }
}

// The mouse's left button as the pen, on the cells of the picture.
void TerminalDevice::State::mouse(const TerminalEvent& e) {
  using Kind = TerminalEvent::Kind;
  if (!layout) {
    if (e.kind == Kind::MouseRelease) {
      input.lift();  // the terminal became too small while the pen was down
    }
    return;
  }
  const Point p = layout->pointOf(Cell{e.column, e.row});
  switch (e.kind) {
    case Kind::MousePress:
      if (input.penDown(p, picture)) {
        pointerShown = false;
        message.clear();
      }
      break;
    case Kind::MouseDrag:
      input.penMove(p, picture);
      break;
    default:
      input.penUp(p, picture);
      break;
  }
}

void TerminalDevice::State::handle(const TerminalEvent& e) {
  using Kind = TerminalEvent::Kind;
  switch (e.kind) {
    case Kind::Key:
      input.push(e.key);
      message.clear();
      break;
    case Kind::MousePress:
    case Kind::MouseDrag:
    case Kind::MouseRelease:
      mouse(e);
      break;
    case Kind::PenMove:
      input.movePointer(e.direction, e.fine, picture);
      pointerShown = true;
      placeCursor();
      break;
    case Kind::PenTap:
      if (input.tap(picture)) {
        pointerShown = true;
        message.clear();
      }
      break;
    case Kind::Picture:
      try {
        message = "picture written to " + pictures.write(display ? display() : picture);
      } catch (const PngError& error) {
        message = std::string("no picture: ") + error.what();
      }
      drawStatus();
      placeCursor();
      break;
    case Kind::Bounds:
      toggleBounds();
      break;
    case Kind::Quit:
      input.end();
      break;
  }
}

void TerminalDevice::State::readSignals() {
  unsigned char numbers[64];
  const ssize_t n = ::read(gSignalPipe[0], numbers, sizeof numbers);
  for (ssize_t i = 0; i < n; ++i) {
    if (numbers[i] == SIGWINCH) {
      resized();
    } else {
      input.end();
    }
  }
}

TerminalDevice::TerminalDevice(DisplaySource display, TerminalSettings settings, int inFd,
                               int outFd)
    : s_(std::make_unique<State>()) {
  if (const std::string problem = terminalProblem(inFd, outFd); !problem.empty()) {
    throw DeviceUnavailable(problem);
  }
  if (gSignalPipe[0] >= 0) {
    throw DeviceUnavailable("a terminal device is running already");
  }
  s_->display = std::move(display);
  s_->pictures = PictureFiles(settings.pictureStem.empty() ? "picture" : settings.pictureStem);
  s_->input.setIdle(settings.idle);
  s_->settings = std::move(settings);
  s_->in = inFd;
  s_->out = outFd;
  if (::tcgetattr(inFd, &s_->saved) != 0) {
    throw DeviceUnavailable(std::string("cannot read the terminal's settings: ") +
                            std::strerror(errno));
  }
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw DeviceUnavailable(std::string("cannot make a pipe for signals: ") + std::strerror(errno));
  }
  termios raw = s_->saved;
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(inFd, TCSAFLUSH, &raw) != 0) {
    const int error = errno;
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
    throw DeviceUnavailable(std::string("cannot put the terminal in raw mode: ") +
                            std::strerror(error));
  }
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(kSignals[i], &action, &s_->previous[i]);
  }
  s_->emit(kTakeOver);
  s_->picture = s_->display ? s_->display() : DisplayImage::blank(kDisplayWidth, kDisplayHeight);
  s_->bounds = ShownBounds(s_->settings.bounds, s_->settings.showBounds);
  s_->resized();
}

TerminalDevice::~TerminalDevice() {
  s_->emit(kGiveBack);
  ::tcsetattr(s_->in, TCSAFLUSH, &s_->saved);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], &s_->previous[i], nullptr);
  }
  ::close(gSignalPipe[0]);
  ::close(gSignalPipe[1]);
  gSignalPipe[0] = gSignalPipe[1] = -1;
}

void TerminalDevice::displayChanged(DisplayChanges& changes) {
  s_->show(changes.rows());
}

// Hands on what the parser has; else waits for the terminal's bytes or a signal, or for the
// rest of an escape sequence.
void TerminalDevice::State::waitForInput() {
  if (input.takeNoteChange()) {
    drawStatus();
    placeCursor();
  }
  if (const auto e = parser.take()) {
    handle(*e);
    return;
  }
  pollfd fds[2] = {{in, POLLIN, 0}, {gSignalPipe[0], POLLIN, 0}};
  const int idle = input.hasIdle() ? static_cast<int>(kIdlePeriod.count()) : -1;
  const int ready = ::poll(fds, 2, parser.holdingEscape() ? kEscapePauseMs : idle);
  if (ready < 0) {
    if (errno != EINTR) {
      input.end();
    }
    return;
  }
  if (ready == 0) {
    if (parser.holdingEscape()) {
      parser.escapeTimedOut();
    }
    return;
  }
  if ((fds[1].revents & POLLIN) != 0) {
    readSignals();
  }
  if ((fds[0].revents & POLLIN) != 0) {
    char bytes[4096];
    const ssize_t n = ::read(in, bytes, sizeof bytes);
    if (n > 0) {
      parser.feed(std::string_view(bytes, static_cast<std::size_t>(n)));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      input.end();  // the terminal closed
    }
  } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    input.end();
  }
}

std::optional<Input> TerminalDevice::next() {
  return s_->input.next([this] { s_->waitForInput(); });
}

std::uint32_t TerminalDevice::now() const {
  return s_->input.now();
}

bool TerminalDevice::ended() const {
  return s_->input.ended();
}

}  // namespace device::terminal

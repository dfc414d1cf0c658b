/*
 * Shows the display in a desktop window and turns the window's events into pen and key input.
 * Output runs from the display source into a held picture, is enlarged onto a canvas by paint and
 * overlay, and is copied to the window by present. Input runs from waitForEvent through handle to
 * the input loop, with pointOf undoing the scale. The picture's size, the scale and the canvas
 * depend on one another and must change together, as they do in turn. The constructor starts SDL
 * and the destructor shuts it down.
 */
#include "device/window/window_device.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "device/input_loop.h"
#include "device/picture_files.h"
#include "device/png.h"
#include "device/window/sdl_library.h"
#include "device/window/x_errors.h"

namespace device::window {

namespace {

struct Colours {
  std::uint32_t ink;
  std::uint32_t paper;
};

// ARGB.
Colours coloursOf(Look look) {
  switch (look) {
    case Look::Classic:
      return {0xFF000000U, 0xFFFFFFFFU};
    case Look::Panel:
      // Leaves for the return below, so every path gives colours; with no default, the compiler
      // can warn of a Look that has no case.
      break;
  }
  return {0xFF101410U, 0xFFC5CDB6U};  // a reflective panel's grey-green
}

// A variable that is set but empty counts as not set.
bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Latin-1 characters of UTF-8 text, printable ones only.
std::vector<std::uint8_t> latin1Of(const char* text) {
  std::vector<std::uint8_t> out;
  for (const char* p = text; *p != '\0';) {
    const auto b = static_cast<unsigned char>(*p);
    unsigned code = b;
    int length = 1;
    if (b >= 0xF0) {
      // Sequences of three and four bytes hold characters beyond Latin-1. Only their length
      // matters, so that they are stepped over whole; the test of length below drops them.
      length = 4;
    } else if (b >= 0xE0) {
      length = 3;
    } else if (b >= 0xC0) {
      length = 2;
      code = b & 0x1FU;
    }
    int i = 1;
    // Stopping at the terminator keeps a sequence cut short from carrying p past the end of the
    // text.
    for (; i < length && p[i] != '\0'; ++i) {
      // For é, the bytes C3 A9 give 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
      code = (code << 6U) | (static_cast<unsigned char>(p[i]) & 0x3FU);
    }
    p += i;
    // The two ranges leave out the control characters, 0x00 to 0x1F and 0x7F to 0x9F.
    if (length <= 2 && ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF))) {
      out.push_back(static_cast<std::uint8_t>(code));
    }
  }
  return out;
}

// The environment's key that a key of the keyboard is, if it is one; characters come as text.
std::optional<Key> keyOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    default:
      return std::nullopt;
  }
}

// The way the keyboard pen moves for an arrow key, if it is one.
std::optional<KeyboardPen::Direction> directionOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LEFT:
      return KeyboardPen::Direction::Left;
    case SDLK_RIGHT:
      return KeyboardPen::Direction::Right;
    case SDLK_UP:
      return KeyboardPen::Direction::Up;
    case SDLK_DOWN:
      return KeyboardPen::Direction::Down;
    default:
      return std::nullopt;
  }
}

}  // namespace

int defaultScale(int pictureWidth, int pictureHeight, int usableWidth, int usableHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) {
    return 1;
  }
  // Whole division gives the largest scale that fits: 1000 usable pixels across for a picture 160
  // wide give 6. The smaller of the two directions counts, and a picture too large for the screen
  // still gets 1.
  const int across = usableWidth / pictureWidth;
  const int down = (usableHeight - kTitleBarAllowance) / pictureHeight;
  return std::clamp(std::min(across, down), 1, kMaxScale);
}

// Looks at the environment alone, without loading SDL, so an empty answer means only that a window
// can be tried.
std::string windowProblem() {
  if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) {
    return {};
  }
  return "no display: DISPLAY and WAYLAND_DISPLAY are not set";
}

// What belongs to the open window. The canvas measures the picture's size times the scale, and
// window and canvas are plain SDL pointers, which the destructor of WindowDevice releases.
struct WindowDevice::State {
  const Sdl& sdl;
  DisplaySource display;
  WindowSettings settings;
  Colours colours;
  int scale = 1;
  SDL_Window* window = nullptr;
  SDL_Surface* canvas = nullptr;  // the picture at the scale, ARGB
  DisplayImage picture;
  ShownBounds bounds;

  InputLoop input;
  PictureFiles pictures{"picture"};

  explicit State(const Sdl& s) : sdl(s) {}
  std::ostream& messages() const {
    return settings.messages != nullptr ? *settings.messages : std::cerr;
  }
  int chooseScale() const;
  void makeCanvas();
  void turn(DisplayImage turned);
  void paint(int firstRow, int endRow);
  void repaint();
  void overlay();
  void toggleBounds();
  void present(int firstRow, int endRow);
  void presentAll() { present(0, picture.height); }
  Point pointOf(int windowX, int windowY) const;
  void waitForEvent();
  void handle(const SDL_Event& e);
  void windowEvent(const SDL_WindowEvent& e);
  void key(const SDL_KeyboardEvent& e);
  void controlKey(SDL_Keycode sym, bool shift);
  void writePicture();
  void end();
};

int WindowDevice::State::chooseScale() const {
  // A scale from the settings is taken as it is, without the limits of defaultScale.
  if (settings.scale > 0) {
    return settings.scale;
  }
  SDL_Rect usable{};
  // The constructor calls this before there is a window, and then display 0 is asked. SDL gives a
  // negative index on failure, which max turns into 0 as well.
  const int index = window != nullptr ? sdl.GetWindowDisplayIndex(window) : 0;
  if (sdl.GetDisplayUsableBounds(std::max(index, 0), &usable) != 0) {
    return 1;
  }
  return defaultScale(picture.width, picture.height, usable.w, usable.h);
}

void WindowDevice::State::makeCanvas() {
  if (canvas != nullptr) {
    sdl.FreeSurface(canvas);
  }
  canvas = sdl.CreateRGBSurfaceWithFormat(0, picture.width * scale, picture.height * scale, 32,
                                          SDL_PIXELFORMAT_ARGB8888);
  // The old canvas is already gone here, but the pointer is null, which SDL_FreeSurface accepts,
  // so the destructor can still run.
  if (canvas == nullptr) {
    throw DeviceUnavailable(std::string("SDL cannot make the window's picture: ") + sdl.GetError());
  }
  repaint();
}

// The display turned: the window takes the picture's new shape.
void WindowDevice::State::turn(DisplayImage turned) {
  picture = std::move(turned);
  // Each step needs the ones before: the scale comes from the new picture, and the sizes of window
  // and canvas from both. A picture of 160 by 240 at scale 2 that turns to 240 by 160 at the same
  // scale takes the window from 320 by 480 to 480 by 320.
  scale = chooseScale();
  sdl.SetWindowSize(window, picture.width * scale, picture.height * scale);
  makeCanvas();
  presentAll();
}

// Draws on the canvas only; the window shows it after present. The rows are picture rows with
// endRow left out, and callers must keep them within the picture.
void WindowDevice::State::paint(int firstRow, int endRow) {
  auto* pixels = static_cast<std::uint8_t*>(canvas->pixels);
  const auto pitch = static_cast<std::size_t>(canvas->pitch);
  for (int y = firstRow; y < endRow; ++y) {
    // The pitch counts bytes, so the row is found in bytes before the cast to 32-bit pixels.
    auto* row =
        reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y * scale) * pitch);
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t colour = picture.ink(x, y) ? colours.ink : colours.paper;
      std::fill_n(row + static_cast<std::ptrdiff_t>(x) * scale, scale, colour);
    }
    for (int copy = 1; copy < scale; ++copy) {
      std::copy_n(pixels + static_cast<std::size_t>(y * scale) * pitch, pitch,
                  pixels + static_cast<std::size_t>(y * scale + copy) * pitch);
    }
  }
}

// The whole picture, and the bounds over it while they are shown.
void WindowDevice::State::repaint() {
  paint(0, picture.height);
  overlay();
}

void WindowDevice::State::overlay() {
  if (bounds.on()) {
    // SDL's pitch is in bytes and the drawing counts pixels: a pitch of 1280 is 320 pixels.
    const auto pitch = static_cast<std::size_t>(canvas->pitch) / sizeof(std::uint32_t);
    drawBounds(ArgbCanvas{{static_cast<std::uint32_t*>(canvas->pixels),
                           pitch * static_cast<std::size_t>(canvas->h)},
                          canvas->w,
                          canvas->h,
                          static_cast<int>(pitch),
                          scale},
               bounds.bounds(), colours.paper);
  }
}

void WindowDevice::State::toggleBounds() {
  if (!bounds.toggle()) {
    return;
  }
  // Serves both ways: painting the picture wipes the old bounds, and overlay draws them again only
  // if they are now on.
  repaint();
  presentAll();
}

void WindowDevice::State::present(int firstRow, int endRow) {
  // Asked for each time, because SDL makes the earlier surface invalid when the window's size
  // changes.
  SDL_Surface* screen = sdl.GetWindowSurface(window);
  if (screen == nullptr || firstRow >= endRow) {
    return;
  }
  SDL_Rect band{0, firstRow * scale, picture.width * scale, (endRow - firstRow) * scale};
  // SDL_UpperBlit writes the clipped rectangle back into its destination, so a copy is passed and
  // band stays whole for the update.
  SDL_Rect to = band;
  sdl.UpperBlit(canvas, &band, screen, &to);
  sdl.UpdateWindowSurfaceRects(window, &band, 1);
}

// Gives the picture pixel under a window position, held to the nearest edge when the position is
// outside. At scale 3 and a width of 160, x = 100 is pixel 33, x = 500 gives 166 and becomes 159,
// and x = -5 becomes 0.
Point WindowDevice::State::pointOf(int windowX, int windowY) const {
  const auto along = [this](int at, int side) {
    const int pixel = at < 0 ? -1 : at / scale;
    return std::clamp(pixel, 0, side - 1);
  };
  return Point{along(windowX, picture.width), along(windowY, picture.height)};
}

void WindowDevice::State::end() {
  // Closing the last window brings both a close event and SDL_QUIT, and only the first may act.
  if (!input.ending()) {
    input.end();
    sdl.HideWindow(window);  // gone at once, while the application shuts down
  }
}

// Reads the display anew instead of using the canvas, so the file has neither the scale nor the
// bounds. A PngError ends in a message, and the window goes on.
void WindowDevice::State::writePicture() {
  try {
    messages() << settings.title << ": picture written to " << pictures.write(display()) << "\n"
               << std::flush;
  } catch (const PngError& error) {
    messages() << settings.title << ": no picture: " << error.what() << "\n" << std::flush;
  }
}

// Ctrl+Q ends the input, Ctrl+Space taps the keyboard pen, Ctrl+arrows move it and the mouse
// pointer with it.
void WindowDevice::State::controlKey(SDL_Keycode sym, bool shift) {
  if (sym == SDLK_q) {
    end();
    return;
  }
  if (sym == SDLK_SPACE) {
    input.tap(picture);
    return;
  }
  if (const std::optional<KeyboardPen::Direction> direction = directionOf(sym)) {
    input.movePointer(*direction, shift, picture);
    const Point p = input.pointer(picture);
    // Half the scale puts the mouse in the middle of the enlarged pixel: pixel 10 at scale 3 gives
    // 31, which pointOf turns back into 10. The motion event that follows the warp thus names the
    // same pixel.
    sdl.WarpMouseInWindow(window, p.x * scale + scale / 2, p.y * scale + scale / 2);
  }
}

// The order of the tests matters. F12 and F2 are the window's own, with or without Ctrl, and act
// once however long they are held. Anything else with Ctrl goes to controlKey and does not reach
// the program as a key, so Ctrl with an arrow moves the pen and the arrow alone is a key press.
// Repeats of the other keys are passed on.
void WindowDevice::State::key(const SDL_KeyboardEvent& e) {
  const SDL_Keycode sym = e.keysym.sym;
  if (sym == SDLK_F12) {
    if (e.repeat == 0) {
      writePicture();
    }
  } else if (sym == SDLK_F2) {
    if (e.repeat == 0) {
      toggleBounds();
    }
  } else if ((e.keysym.mod & KMOD_CTRL) != 0) {
    controlKey(sym, (e.keysym.mod & KMOD_SHIFT) != 0);
  } else if (const std::optional<Key> k = keyOf(sym)) {
    input.push(Input::press(*k));
  }
}

void WindowDevice::State::windowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      end();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      // The canvas still holds the drawn picture, so copying it is enough.
      presentAll();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // The button may be released over another window, and this one might not hear of it; lifting
      // here keeps the pen from staying down.
      input.lift();
      break;
    default:
      break;
  }
}

void WindowDevice::State::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      end();
      break;
    case SDL_WINDOWEVENT:
      windowEvent(e.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) {
        input.penDown(pointOf(e.button.x, e.button.y), picture);
      }
      break;
    case SDL_MOUSEMOTION:
      input.penMove(pointOf(e.motion.x, e.motion.y), picture);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) {
        input.penUp(pointOf(e.button.x, e.button.y), picture);
      }
      break;
    case SDL_KEYDOWN:
      key(e.key);
      break;
    case SDL_TEXTINPUT:
      // One text event can hold several characters, and each becomes a key press of its own.
      for (const std::uint8_t c : latin1Of(e.text.text)) {
        input.push(Input::press(Key::Character, c));
      }
      break;
    default:
      break;
  }
}

// Handles at most one event and returns, so the input loop regains control after each.
void WindowDevice::State::waitForEvent() {
  if (input.takeNoteChange()) {
    const std::string title =
        input.note().empty() ? settings.title : settings.title + " - " + input.note();
    sdl.SetWindowTitle(window, title.c_str());
  }
  SDL_Event e;
  if (input.hasIdle()) {
    // The idle check comes again when nothing happens for a while.
    if (sdl.WaitEventTimeout(&e, static_cast<int>(kIdlePeriod.count())) != 0) {
      handle(e);
    }
    return;
  }
  // Without a timeout, 0 means an error. Ending the input keeps the loop from coming straight back
  // to a wait that fails.
  if (sdl.WaitEvent(&e) == 0) {
    messages() << settings.title << ": the window's events failed: " << sdl.GetError() << "\n";
    end();
    return;
  }
  handle(e);
}

// The order is fixed by SDL and by the state: the hints are set before SDL_Init, which reads the
// choice of driver, and the picture is fetched before the scale, which sizes the window and
// canvas. A failure at any step throws DeviceUnavailable after releasing what was already started.
WindowDevice::WindowDevice(DisplaySource display, WindowSettings settings) {
  if (const std::string problem = windowProblem(); !problem.empty()) {
    throw DeviceUnavailable(problem);
  }
  const Sdl& sdl = window::sdl();
  if (!set("SDL_VIDEODRIVER")) {
    // Only the display the environment names: never a fallback that takes over the console.
    const char* drivers = set("DISPLAY") && set("WAYLAND_DISPLAY") ? "x11,wayland"
                          : set("DISPLAY")                         ? "x11"
                                                                   : "wayland";
    sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers);
  }
  if (set("DISPLAY")) {
    forgiveLateWakeUps();
  }
  sdl.SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The pen acts on the panel whenever it touches it: a press that gives the window the focus
  // is a press all the same (else one that comes just after the focus is dropped).
  sdl.SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The picture is drawn in memory and copied to the window: no OpenGL (and no threads of it).
  sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (sdl.Init(SDL_INIT_VIDEO) != 0) {
    // Copied before SDL_Quit, as the text belongs to SDL.
    const std::string why = sdl.GetError();
    sdl.Quit();
    throw DeviceUnavailable("SDL cannot start: " + why);
  }
  s_ = std::make_unique<State>(sdl);
  State& s = *s_;
  s.display = std::move(display);
  s.pictures = PictureFiles(settings.pictureStem.empty() ? "picture" : settings.pictureStem);
  s.input.setIdle(settings.idle);
  // From here only s.settings may be read; the parameter has been moved from, which is why the
  // picture stem and idle check are taken above.
  s.settings = std::move(settings);
  s.colours = coloursOf(s.settings.look);
  s.picture = s.display ? s.display() : DisplayImage::blank(kDisplayWidth, kDisplayHeight);
  s.bounds = ShownBounds(s.settings.bounds, s.settings.showBounds);
  s.scale = s.chooseScale();
  s.window =
      sdl.CreateWindow(s.settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       s.picture.width * s.scale, s.picture.height * s.scale, 0);
  if (s.window == nullptr) {
    const std::string why = sdl.GetError();
    sdl.Quit();
    throw DeviceUnavailable("SDL cannot open a window: " + why);
  }
  // The destructor does not run when the constructor throws, so the window and SDL are released
  // here.
  try {
    s.makeCanvas();
  } catch (...) {
    sdl.DestroyWindow(s.window);
    sdl.Quit();
    throw;
  }
  s.presentAll();
}

WindowDevice::~WindowDevice() {
  // Canvas and window go before SDL_Quit, which shuts down the video system they belong to.
  s_->sdl.FreeSurface(s_->canvas);
  s_->sdl.DestroyWindow(s_->window);
  s_->sdl.Quit();
}

// Draws as little as the change allows: nothing, a band of rows, or the whole picture when its
// shape or the bounds changed.
void WindowDevice::displayChanged(DisplayChanges& changes) {
  State& s = *s_;
  const DisplayChange& change = changes.rows();
  if (!s.display) {
    return;
  }
  if (change.kind == DisplayChange::Kind::None) {
    // The bounds can move while the display's rows stay the same.
    if (s.bounds.moved()) {
      s.repaint();
      s.presentAll();
    }
    return;
  }
  DisplayImage now = s.display();
  const bool moved = s.bounds.moved();
  if (now.width != s.picture.width || now.height != s.picture.height) {
    // turn makes a new canvas and repaints all of it, bounds included, so moved needs no further
    // look.
    s.turn(std::move(now));
    return;
  }
  s.picture = std::move(now);
  // The old bounds may lie on rows that did not change, so only a full repaint removes them.
  if (moved) {
    s.repaint();
    s.presentAll();
    return;
  }
  int first = 0;
  int end = s.picture.height;
  if (change.kind == DisplayChange::Kind::Rows) {
    first = std::clamp(change.first, 0, s.picture.height);
    // Clamping from first keeps the band from being reversed; if it is empty, present returns
    // without copying.
    end = std::clamp(change.end, first, s.picture.height);
  }
  s.paint(first, end);
  s.overlay();  // the rows painted lost the bounds drawn over them
  s.present(first, end);
}

std::optional<Input> WindowDevice::next() {
  return s_->input.next([this] { s_->waitForEvent(); });
}

std::uint32_t WindowDevice::now() const {
  return s_->input.now();
}

bool WindowDevice::ended() const {
  return s_->input.ended();
}

// Window pixels for each display pixel; it can change when the display turns.
int WindowDevice::scale() const {
  return s_->scale;
}


}  // namespace device::window

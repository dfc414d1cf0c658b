// Windows, the drawing state (drawing window, font, pattern) and drawing in the drawing window:
// rectangles and text are in its coordinates and clipped to it.
#include "scribant/errors.h"
#include "scribant/forms/view.h"
#include "scribant/screen.h"
#include "scribant/services/services.h"

namespace scribant::services {

namespace {

// The rectangle as the trace notes show it, corner then size: a corner at 5,10 with extent 20 by
// 30 reads "rect 5,10 20x30".
std::string rectText(const RECTANGLETYPE& r) {
  return "rect " + std::to_string(r.topLeft.x) + "," + std::to_string(r.topLeft.y) + " " +
         std::to_string(r.extent.x) + "x" + std::to_string(r.extent.y);
}

// A screen clipped to the drawing window, and the window's box.
Screen drawingScreen(Environment& env, Box* window) {
  *window = windowBox(env, env.drawWindow());
  // A new Screen is made for each drawing call, so the clip set here lasts for that call and
  // follows a change of drawing window.
  Screen screen(env.machine());
  screen.setClip(*window);
  return screen;
}

}  // namespace

void WINGETACTIVEWINDOW(Environment& env, ServiceCall& call) {
  call.returnWord(env.activeWindow());
}

void WINGETDISPLAYWINDOW(Environment& env, ServiceCall& call) {
  call.returnWord(env.displayWindow());
}

void WINGETDRAWWINDOW(Environment& env, ServiceCall& call) {
  call.returnWord(env.drawWindow());
}

void WINSETDRAWWINDOW(Environment& env, ServiceCall& call) {
  // The ID is looked up first, so an unknown one leaves the current drawing window in place for
  // later drawing calls.
  if (env.window(call.word(0)) == nullptr) {
    call.note("no such window; drawing window unchanged");
    return;
  }
  env.setDrawWindow(call.word(0));
}

void WINGETWINDOWSPOINTER(Environment& env, ServiceCall& call) {
  const Window* w = env.window(call.word(0));
  // An ID with no window gives a null pointer; no error word is written.
  call.returnPointer(w == nullptr ? FarPtr<WindowRecord>() : w->record);
}

void WINERASEWINDOW(Environment& env, ServiceCall&) {
  Box window;
  Screen screen = drawingScreen(env, &window);
  screen.erase(window);
}

void WININVERTRECTANGLE(Environment& env, ServiceCall& call) {
  // The record is read into a local copy, which serves both the note and the drawing.
  const RECTANGLETYPE r = call.pointer<RECTANGLETYPE>(0).get();
  call.note([&] { return rectText(r); });
  Box window;
  Screen screen = drawingScreen(env, &window);
  // The rectangle is relative to the window, so onDisplay needs the window's box as well as the
  // rectangle; the clip then cuts off what lies outside the window.
  screen.invert(onDisplay(window, r), call.word(1));
}

void WINERASERECTANGLE(Environment& env, ServiceCall& call) {
  const RECTANGLETYPE r = call.pointer<RECTANGLETYPE>(0).get();
  call.note([&] { return rectText(r); });
  Box window;
  Screen screen = drawingScreen(env, &window);
  screen.erase(onDisplay(window, r), call.word(1));
}

void RCTGETFRAMESRECTANGLE(Environment&, ServiceCall& call) {
  // Argument 1 is the rectangle to frame and argument 2 receives the frame's own rectangle;
  // nothing is drawn.
  const RECTANGLETYPE r = call.pointer<RECTANGLETYPE>(1).get();
  const Box frame =
      Screen::frameBox(call.word(0), Box{r.topLeft.x, r.topLeft.y, r.extent.x, r.extent.y});
  const RECTANGLETYPE out{{static_cast<SWORD>(frame.x), static_cast<SWORD>(frame.y)},
                          {static_cast<SWORD>(frame.width), static_cast<SWORD>(frame.height)}};
  // Noted before the null check, so the trace shows the computed frame even when it is not
  // written.
  call.note([&] { return rectText(r) + " -> " + rectText(out); });
  const FarPtr<RECTANGLETYPE> framesRect = call.pointer<RECTANGLETYPE>(2);
  if (framesRect.isNull()) {
    call.note("framesRect is a null pointer; nothing written");
    return;
  }
  framesRect.set(out);
}

void FNTSETFONT(Environment& env, ServiceCall& call) {
  // Read before the new font replaces it, because the service returns the earlier one.
  const DWORD previous = env.font();
  env.setFont(call.dword(0));
  // The high word picks the font, here and in WINPATTERNCHARS: 0x00020000 shows as font 2.
  call.note([&] { return "font " + std::to_string(call.dword(0) >> 16); });
  call.returnDword(previous);
}

void WINGETPATTERN(Environment& env, ServiceCall& call) {
  const FarPtr<PATTERNTYPE> out = call.pointer<PATTERNTYPE>(0);
  if (out.isNull()) {
    call.note("pattern is a null pointer; nothing written");
    return;
  }
  out.set(env.pattern());
}

void WINSETPATTERN(Environment& env, ServiceCall& call) {
  // The environment holds the pattern from here on; WINGETPATTERN reports it and WINPATTERNCHARS
  // draws through it.
  env.setPattern(call.pointer<PATTERNTYPE>(0).get());
}

// Text through the current pattern: ink only where a glyph and the pattern both have a bit, so
// that text through the grey pattern shows grey.
void WINPATTERNCHARS(Environment& env, ServiceCall& call) {
  if (call.pointer<void>(0).isNull()) {
    call.note("text is a null pointer; nothing drawn");
    return;
  }
  const std::string text = call.machine().memory().readText(call.pointer<void>(0), call.word(1));
  call.note([&] { return "\"" + text + "\""; });
  Box window;
  Screen screen = drawingScreen(env, &window);
  // The position is signed and relative to the window: with the window at x 10, an argument of -3
  // starts the text at 7, and the part left of 10 is clipped.
  screen.text(window.x + call.sword(2), window.y + call.sword(3), text,
              static_cast<WORD>(env.font() >> 16), env.pattern());
}

}  // namespace scribant::services

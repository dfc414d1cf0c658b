// Turning the display and the overlay. Turning the display lays the display memory out for the
// new picture (640 x 480 or 480 x 640) and erases it: what was drawn is gone, and the program
// draws again what it wants shown. The display window takes the new picture's size; the windows
// of loaded forms keep their places in the program's coordinates (what lies off the picture is
// not shown and takes no pen), and forms keep their records and flags. Turning the overlay
// changes only how pen positions reach the program. A code that names no orientation changes
// nothing.
#include "scribant/screen.h"
#include "scribant/services/services.h"

namespace scribant::services {

namespace {

// The orientation a call asks for, with a note; none for an unknown code.
std::optional<Orientation> asked(ServiceCall& call) {
  const std::optional<Orientation> o = orientationFrom(call.word(0));
  if (!o) {
    call.note([&] {
      return "no orientation has code " + std::to_string(call.word(0)) +
             " (0 landscape, 1 portrait, 2 landscape turned 180, 3 portrait turned 180); "
             "nothing changed";
    });
  } else {
    call.note([&] { return orientationName(*o); });
  }
  return o;
}

}  // namespace

void WINSETDISPLAYORIENTATION(Environment& env, ServiceCall& call) {
  const std::optional<Orientation> o = asked(call);
  if (!o) {
    return;
  }
  if (*o == env.displayOrientation()) {
    call.note("the display is already so; nothing changed");
    return;
  }
  env.setDisplayOrientation(*o);
  Screen screen(env.machine());
  screen.erase(screen.bounds());
  // The pen's hold on a control goes with the picture it was pressed on.
  env.tracking().reset();
  call.note([&] {
    const machine::DisplayLayout& picture = env.machine().displayLayout();
    return "display erased; the picture is " + std::to_string(picture.width) + "x" +
           std::to_string(picture.height);
  });
}

void OVLSETOVERLAYORIENTATION(Environment& env, ServiceCall& call) {
  if (const std::optional<Orientation> o = asked(call)) {
    env.setOverlayOrientation(*o);
  }
}

}  // namespace scribant::services

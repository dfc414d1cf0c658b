// What the gremlins see of the panel: the active form's controls, fields and lists, or the
// buttons of a notice that waits, found as the program's view of the form would find them,
// through the records in the environment's memory (the window record, the form record and its
// object arrays), and placed on the picture the device shows.
#pragma once

#include <optional>

#include "device/gremlins.h"
#include "scribant/environment.h"

namespace simulator {

// A box of the picture the device shows, in its pixels.
struct PictureBox {
  int x = 0, y = 0, width = 0, height = 0;
};

// A box on the display (where the environment compares the program's pen points) as a box of
// the picture the device shows, which is turned by the display and the overlay orientations.
PictureBox pictureBox(const scribant::Environment& env, const scribant::Box& box);

// An object's rectangle, relative to its window, as a box on the display.
scribant::Box boxOf(const RECTANGLETYPE& rect, const RECTANGLETYPE& window);

device::GremlinView gremlinView(const scribant::Environment& env);

// The form shown in the active window, as its records have it: the window's bounds on the
// display and the form record.
struct ShownForm {
  FORMID id = 0;
  RECTANGLETYPE window{};
  FORMTYPE form{};
};
// None when no form is active, or its records are missing, or it is not visible.
std::optional<ShownForm> shownForm(const scribant::Environment& env);

// The form of the active window, or 0 when none is active.
FORMID activeForm(const scribant::Environment& env);

}  // namespace simulator

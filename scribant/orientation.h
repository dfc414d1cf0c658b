// Which way up the display and the overlay are. The panel of the pen computer stands in
// landscape, 640 x 480 pixels, with its digitizer (the overlay) on top of it. The display
// orientation says how the picture the environment draws is turned on the panel, and with it
// the picture's size; the overlay orientation says how the digitizer's panel coordinates turn
// into the coordinates the program is given. The same code for both keeps the pen on what it
// touches.
#pragma once

#include <optional>
#include <string>

#include "gate/records.h"
#include "machine/display.h"

namespace scribant {

// The codes of WINSETDISPLAYORIENTATION and OVLSETOVERLAYORIENTATION.
enum class Orientation : WORD {
  Landscape = landscapeOrientation,              // the panel as it stands: 640 x 480
  Portrait = portraitOrientation,                // a quarter turn clockwise, the panel's left
                                                 // edge at the top: 480 x 640
  LandscapeTurned = landscapeTurnedOrientation,  // landscape turned by 180 degrees: 640 x 480
  PortraitTurned = portraitTurnedOrientation,    // portrait turned by 180 degrees (a quarter
                                                 // turn anticlockwise): 480 x 640
};

// The orientation of a code; none for a code that names no orientation.
std::optional<Orientation> orientationFrom(WORD code);
// "landscape", "portrait", "landscape turned 180" or "portrait turned 180".
std::string orientationName(Orientation o);
// The layout of the picture in the display memory: 640 x 480 or 480 x 640.
machine::DisplayLayout layoutOf(Orientation o);

struct Point {
  int x = 0, y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

// A pixel of the panel as it stands (0..639, 0..479) and the same pixel in the coordinates of
// the panel turned by o (a picture of layoutOf(o)'s size), and back.
Point turned(Orientation o, Point panel);
Point unturned(Orientation o, Point picture);

}  // namespace scribant

// The bounds of the active form's objects, as a device draws them over the display: what each
// object is, where it lies on the picture the device shows, the symbol its resource source gave
// it, and whether it is the form's current field or holds the keyboard focus.
//
// The description is made on the environment's side (from the form's records, as the program
// sees them) and handed to a device through a BoundsSource; any device may draw it, and how each
// kind looks (its colour and its dash) is given here once, so that every device draws it alike.
// Drawing it never touches the display memory: the device draws over its own copy of the
// picture, and its pictures (F12, --snap, a script's check lines) are of the display memory.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace device {

struct BoundsObject {
  enum class Kind : std::uint8_t { Control, Field, List, Graphic, Canvas };
  Kind kind = Kind::Control;
  // The object's box on the picture the device shows (turned with the display).
  int x = 0, y = 0, width = 0, height = 0;
  std::string symbol;  // as the resource source gave it; the ID in hex when it gave none
  bool currentField = false;  // the form's current field (where keys go)
  bool focus = false;         // the control that holds the keyboard focus
  friend bool operator==(const BoundsObject&, const BoundsObject&) = default;
};

struct Bounds {
  std::string form;  // the active form's symbol (or ID); empty when no form is shown
  std::vector<BoundsObject> objects;  // in the form's order: controls, fields, lists, ...
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Gives the bounds of the form shown at the moment it is called.
using BoundsSource = std::function<Bounds()>;

// What a device shows of the bounds: whether they are shown now (F2 turns them on and off), and
// the bounds it shows, read from the source when they are turned on and whenever the device
// asks whether they moved.
class ShownBounds {
 public:
  ShownBounds() = default;
  // on: shown from the start (when there is a source at all).
  ShownBounds(BoundsSource source, bool on);

  bool on() const { return on_; }
  const Bounds& bounds() const { return bounds_; }
  // Turns them on (read afresh) or off; false, changing nothing, when there is no source.
  bool toggle();
  // While they are shown, reads them again: whether they differ from those shown until now.
  bool moved();

 private:
  BoundsSource source_;
  bool on_ = false;
  Bounds bounds_;
};

// How a kind is drawn: its colour (ARGB), its dash (pixels of line, then of gap; a gap of 0 is
// a solid line) and a terminal's colour for it (an SGR foreground code).
struct BoundsStyle {
  std::string_view kind;  // "control", "field", ...
  std::uint32_t colour = 0;
  int dash = 1;
  int gap = 0;
  int terminalColour = 39;
};
const BoundsStyle& boundsStyle(BoundsObject::Kind kind);

// The text a device writes beside an object's outline: its symbol, marked when it is the
// current field ("Body_FLD [field]") or holds the focus ("Save_BTN [focus]").
std::string boundsLabel(const BoundsObject& object);

// An ARGB picture of the device's (a window's canvas, a web page's), scale pixels a display
// pixel, pitch pixels a row.
struct ArgbCanvas {
  std::span<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  int pitch = 0;
  int scale = 1;
};

// Draws the bounds over the canvas: each object's outline one screen pixel inside its box, in
// its kind's colour and dash (the current field and the focus three pixels thick), and its label
// in the kind's colour on a plate of the paper colour at the box's top-left corner, inside the
// outline (cut where the box ends).
// Only the canvas is drawn on.
void drawBounds(const ArgbCanvas& canvas, const Bounds& bounds, std::uint32_t paper);

}  // namespace device

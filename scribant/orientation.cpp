/*
 * Translates orientation codes into values, names and picture layouts, and moves pixels between
 * the panel as it stands and the picture turned on it. The two point functions are inverses case
 * by case, so a change to a formula in one needs the matching change in the other. Results depend
 * on the arguments and two constants alone.
 */
#include "scribant/orientation.h"

#include "machine/memory_map.h"

namespace scribant {

namespace {

constexpr int kPanelWidth = machine::memory_map::kDisplayWidth;
constexpr int kPanelHeight = machine::memory_map::kDisplayHeight;

}  // namespace

// Comparing with each enumerator, rather than casting, keeps a number outside the four from
// becoming an Orientation.
std::optional<Orientation> orientationFrom(WORD code) {
  switch (code) {
    case static_cast<WORD>(Orientation::Landscape):
      return Orientation::Landscape;
    case static_cast<WORD>(Orientation::Portrait):
      return Orientation::Portrait;
    case static_cast<WORD>(Orientation::LandscapeTurned):
      return Orientation::LandscapeTurned;
    case static_cast<WORD>(Orientation::PortraitTurned):
      return Orientation::PortraitTurned;
    default:
      return std::nullopt;
  }
}

std::string orientationName(Orientation o) {
  switch (o) {
    case Orientation::Landscape:
      return "landscape";
    case Orientation::Portrait:
      return "portrait";
    case Orientation::LandscapeTurned:
      return "landscape turned 180";
    case Orientation::PortraitTurned:
      return "portrait turned 180";
  }
  // Reached only by a value that is none of the four, which is shown by its number.
  return "orientation " + std::to_string(static_cast<WORD>(o));
}

machine::DisplayLayout layoutOf(Orientation o) {
  return o == Orientation::Portrait || o == Orientation::PortraitTurned ? machine::kPortraitLayout
                                                                        : machine::kLandscapeLayout;
}

// Turning the panel a quarter turn clockwise takes its left edge to the top: the panel's
// pixel (x, y) is the picture's (479 - y, x).
Point turned(Orientation o, Point p) {
  switch (o) {
    case Orientation::Landscape:
      return p;
    case Orientation::Portrait:
      // The panel's corner (0, 0) goes to (479, 0), and (639, 479) goes to (0, 639).
      return {kPanelHeight - 1 - p.y, p.x};
    case Orientation::LandscapeTurned:
      return {kPanelWidth - 1 - p.x, kPanelHeight - 1 - p.y};
    case Orientation::PortraitTurned:
      // The corner (0, 0) goes to (0, 639).
      return {p.y, kPanelWidth - 1 - p.x};
  }
  return p;
}

// Points are not clamped: in the half turn an x of -1 becomes 640.
Point unturned(Orientation o, Point p) {
  switch (o) {
    case Orientation::Landscape:
      return p;
    case Orientation::Portrait:
      // Undoes the example above: (479, 0) gives (0, 0).
      return {p.y, kPanelHeight - 1 - p.x};
    case Orientation::LandscapeTurned:
      // A half turn is its own inverse, so the formula is the same in both functions.
      return {kPanelWidth - 1 - p.x, kPanelHeight - 1 - p.y};
    case Orientation::PortraitTurned:
      return {kPanelWidth - 1 - p.y, p.x};
  }
  return p;
}

}  // namespace scribant

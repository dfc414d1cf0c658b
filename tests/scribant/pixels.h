// Comparing pictures of the display pixel by pixel.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "device/display.h"
#include "scribant/gfx/shape.h"

namespace scribant_test {

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The pixels that differ between two pictures of the display, row by row.
inline std::vector<Point> changedPixels(const device::DisplayImage& a,
                                        const device::DisplayImage& b) {
  std::vector<Point> out;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.ink(x, y) != b.ink(x, y)) {
        out.push_back({x, y});
      }
    }
  }
  return out;
}

// The smallest rectangle that holds every point; empty for none.
inline scribant::gfx::Rect boundsOf(const std::vector<Point>& points) {
  if (points.empty()) {
    return {};
  }
  int x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
  for (const Point& p : points) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Empty when the pictures are the same; else how many pixels differ, and where.
inline std::string differences(const device::DisplayImage& expected,
                               const device::DisplayImage& actual) {
  const auto changed = changedPixels(expected, actual);
  if (changed.empty()) {
    return "";
  }
  const scribant::gfx::Rect r = boundsOf(changed);
  return std::to_string(changed.size()) + " pixels differ, within " + std::to_string(r.x) + "," +
         std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
}

// Empty when `after` is `before` with exactly the pixels of the shape (r with corners of the
// diameter) flipped; else what is wrong.
inline std::string flippedExactly(const device::DisplayImage& before,
                                  const device::DisplayImage& after, const scribant::gfx::Rect& r,
                                  int cornerDiameter) {
  int inside = 0;
  for (int y = 0; y < before.height; ++y) {
    for (int x = 0; x < before.width; ++x) {
      const bool in = scribant::gfx::insideShape(r, cornerDiameter, x, y);
      inside += in ? 1 : 0;
      if ((before.ink(x, y) != after.ink(x, y)) != in) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y) +
               (in ? " of the shape is not flipped" : " outside the shape changed");
      }
    }
  }
  return inside == 0 ? "the shape holds no pixel of the display" : "";
}

// How many pixels of the rectangle have ink.
inline int inkIn(const device::DisplayImage& image, const scribant::gfx::Rect& r) {
  int n = 0;
  for (int y = std::max(r.y, 0); y < std::min(r.bottom(), image.height); ++y) {
    for (int x = std::max(r.x, 0); x < std::min(r.right(), image.width); ++x) {
      n += image.ink(x, y) ? 1 : 0;
    }
  }
  return n;
}

}  // namespace scribant_test

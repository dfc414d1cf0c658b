#include "device/bounds.h"

#include <algorithm>

#include "scribant/gfx/font.h"

namespace device {

namespace {

using Kind = BoundsObject::Kind;

// Colours that stand out on the panel's grey-green and on white, and from each other; each kind
// has its own dash too, so that a person who does not tell the colours apart tells the kinds.
constexpr BoundsStyle kStyles[] = {
    {"control", 0xFFD01C1CU, 1, 0, 31},  // red, solid
    {"field", 0xFF1C48D8U, 6, 3, 34},    // blue, dashed
    {"list", 0xFFB01CB0U, 2, 2, 35},     // magenta, dotted
    {"graphic", 0xFFC86400U, 10, 4, 33},  // orange, long dashes
    {"canvas", 0xFF007C7CU, 3, 6, 36},    // teal, short dashes far apart
};

void put(const ArgbCanvas& c, int x, int y, std::uint32_t colour) {
  if (x >= 0 && y >= 0 && x < c.width && y < c.height) {
    c.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.pitch) +
             static_cast<std::size_t>(x)] = colour;
  }
}

// Whether the pixel at distance `along` from the start of an outline is drawn in the dash.
bool inDash(const BoundsStyle& s, int along) {
  return s.gap == 0 || along % (s.dash + s.gap) < s.dash;
}

// The outline of the box [x0, x1) x [y0, y1) of screen pixels, `thickness` pixels inward, its
// dash counted around the outline from the top-left corner.
void outline(const ArgbCanvas& c, int x0, int y0, int x1, int y1, int thickness,
             const BoundsStyle& s) {
  for (int t = 0; t < thickness; ++t) {
    const int left = x0 + t, top = y0 + t, right = x1 - 1 - t, bottom = y1 - 1 - t;
    if (left > right || top > bottom) {
      return;
    }
    int along = 0;
    for (int x = left; x <= right; ++x, ++along) {
      if (inDash(s, along)) {
        put(c, x, top, s.colour);
      }
    }
    for (int y = top + 1; y <= bottom; ++y, ++along) {
      if (inDash(s, along)) {
        put(c, right, y, s.colour);
      }
    }
    for (int x = right - 1; x >= left && bottom > top; --x, ++along) {
      if (inDash(s, along)) {
        put(c, x, bottom, s.colour);
      }
    }
    for (int y = bottom - 1; y > top && right > left; --y, ++along) {
      if (inDash(s, along)) {
        put(c, left, y, s.colour);
      }
    }
  }
}

// The label's characters in the font, on a plate of paper, from (x, y): as many whole
// characters as fit before endX, and the rows of them above endY (the inside of the outline).
void label(const ArgbCanvas& c, int x, int y, int endX, int endY, const std::string& text,
           std::uint32_t colour, std::uint32_t paper) {
  const scribant::gfx::Font& font = scribant::gfx::font(scribant::gfx::FontId::Standard);
  const int fit = std::max(0, (endX - x - 2) / font.width);
  const int count = std::min(static_cast<int>(text.size()), fit);
  const int rows = std::min(font.height, endY - y);
  if (count == 0 || rows <= 0) {
    return;
  }
  for (int py = 0; py < rows; ++py) {
    for (int px = 0; px < count * font.width + 2; ++px) {
      put(c, x + px, y + py, paper);
    }
  }
  for (int i = 0; i < count; ++i) {
    const auto ch = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
    for (int gy = 0; gy < rows; ++gy) {
      for (int gx = 0; gx < font.width; ++gx) {
        if (font.bit(ch, gx, gy)) {
          put(c, x + 1 + i * font.width + gx, y + gy, colour);
        }
      }
    }
  }
}

}  // namespace

ShownBounds::ShownBounds(BoundsSource source, bool on)
    : source_(std::move(source)), on_(on && source_) {
  if (on_) {
    bounds_ = source_();
  }
}

bool ShownBounds::toggle() {
  if (!source_) {
    return false;
  }
  on_ = !on_;
  bounds_ = on_ ? source_() : Bounds{};
  return true;
}

bool ShownBounds::moved() {
  if (!on_) {
    return false;
  }
  Bounds now = source_();
  if (now == bounds_) {
    return false;
  }
  bounds_ = std::move(now);
  return true;
}

const BoundsStyle& boundsStyle(BoundsObject::Kind kind) {
  return kStyles[static_cast<std::size_t>(kind)];
}

std::string boundsLabel(const BoundsObject& object) {
  std::string text = object.symbol;
  if (object.currentField) {
    text += " [field]";
  }
  if (object.focus) {
    text += " [focus]";
  }
  return text;
}

void drawBounds(const ArgbCanvas& canvas, const Bounds& bounds, std::uint32_t paper) {
  const int s = std::max(1, canvas.scale);
  const auto thickness = [](const BoundsObject& o) { return o.currentField || o.focus ? 3 : 1; };
  for (const BoundsObject& o : bounds.objects) {
    outline(canvas, o.x * s, o.y * s, (o.x + o.width) * s, (o.y + o.height) * s, thickness(o),
            boundsStyle(o.kind));
  }
  // The labels after every outline, so that no outline runs through a label; each inside its
  // own outline, at its top-left corner.
  for (const BoundsObject& o : bounds.objects) {
    const int t = thickness(o);
    label(canvas, o.x * s + t, o.y * s + t, (o.x + o.width) * s - t, (o.y + o.height) * s - t,
          boundsLabel(o), boundsStyle(o.kind).colour, paper);
  }
}

}  // namespace device

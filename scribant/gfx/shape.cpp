#include "scribant/gfx/shape.h"

#include <algorithm>
#include <cmath>

namespace scribant::gfx {
namespace {

// The largest s with s * s <= v, for 0 <= v < 2^62.
std::int64_t isqrt(std::int64_t v) {
  auto s = static_cast<std::int64_t>(std::sqrt(static_cast<double>(v)));
  while (s > 0 && s * s > v) {
    --s;
  }
  while ((s + 1) * (s + 1) <= v) {
    ++s;
  }
  return s;
}

// For row j of a corner of diameter d > 0 (j < d / 2): the smallest column i with
// (2i + 1 - d)^2 <= d^2 - (2j + 1 - d)^2, as u = d - 1 - 2i, which is the largest u <= d - 1 of
// the same parity as d - 1 with u^2 <= rest.
std::int64_t cornerRun(std::int64_t d, std::int64_t j) {
  const std::int64_t v = 2 * j + 1 - d;
  const std::int64_t rest = d * d - v * v;
  std::int64_t u = std::min(isqrt(rest), d - 1);
  if ((u - (d - 1)) % 2 != 0) {
    --u;
  }
  return u;
}

}  // namespace

int effectiveDiameter(const Rect& r, int cornerDiameter) {
  if (r.empty() || cornerDiameter <= 0) {
    return 0;
  }
  return std::min({cornerDiameter, r.width, r.height});
}

int rowInset(int height, int diameter, int row) {
  if (diameter <= 0 || row < 0 || row >= height) {
    return 0;
  }
  const int j = std::min(row, height - 1 - row);  // the bottom corners mirror the top ones
  if (j >= diameter / 2) {
    return 0;
  }
  const std::int64_t d = diameter;
  return static_cast<int>((d - 1 - cornerRun(d, j)) / 2);
}

CornerInsets::CornerInsets(int diameter, std::int64_t first)
    : d_(std::max(diameter, 0)), j_(std::max<std::int64_t>(first, 0)), u_(d_ - 1) {
  if (j_ < d_ / 2) {
    u_ = cornerRun(d_, j_);
  }
}

void CornerInsets::next() {
  ++j_;
  if (j_ >= d_ / 2) {
    u_ = d_ - 1;
    return;
  }
  // The run only widens from one row to the next, by a step or two near the middle of the
  // corner and by more near its edge; past a few steps the circle is solved afresh instead.
  const std::int64_t v = 2 * j_ + 1 - d_;
  const std::int64_t rest = d_ * d_ - v * v;
  for (int step = 0; u_ + 2 <= d_ - 1 && (u_ + 2) * (u_ + 2) <= rest; ++step) {
    if (step == 4) {
      u_ = cornerRun(d_, j_);
      return;
    }
    u_ += 2;
  }
}

Span shapeRow(const Rect& r, int cornerDiameter, int y) {
  if (r.empty() || y < r.y || y >= r.bottom()) {
    return {};
  }
  const int d = effectiveDiameter(r, cornerDiameter);
  const int inset = rowInset(r.height, d, static_cast<int>(std::int64_t{y} - r.y));
  return {detail::saturatingAdd(r.x, inset),
          detail::saturatingAdd(r.right(), -std::int64_t{inset})};
}

bool insideShape(const Rect& r, int cornerDiameter, int x, int y) {
  const Span s = shapeRow(r, cornerDiameter, y);
  return x >= s.x0 && x < s.x1;
}

FrameType frameTypeFrom(std::uint16_t word) {
  switch (word) {
    case static_cast<std::uint16_t>(FrameType::Rectangle):
      return FrameType::Rectangle;
    case static_cast<std::uint16_t>(FrameType::Bold):
      return FrameType::Bold;
    case static_cast<std::uint16_t>(FrameType::Rounded):
      return FrameType::Rounded;
    case static_cast<std::uint16_t>(FrameType::Popup):
      return FrameType::Popup;
    default:
      return FrameType::None;
  }
}

int frameWidth(FrameType type) {
  switch (type) {
    case FrameType::Rectangle:
    case FrameType::Rounded:
    case FrameType::Popup:
      return 1;
    case FrameType::Bold:
      return 2;
    case FrameType::None:
      break;
  }
  return 0;
}

Rect frameRect(std::uint16_t frameType, const Rect& inner) {
  const FrameType type = frameTypeFrom(frameType);
  if (inner.empty()) {
    return inner;
  }
  Rect outer = inner.grown(frameWidth(type));
  if (type == FrameType::Popup) {
    outer.width = detail::saturatingAdd(outer.width, kPopupShadow);
    outer.height = detail::saturatingAdd(outer.height, kPopupShadow);
  }
  return outer;
}

}  // namespace scribant::gfx

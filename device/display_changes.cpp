#include "device/display_changes.h"

#include <algorithm>
#include <cstring>

namespace device {

std::string describe(const DisplayChange& change) {
  switch (change.kind) {
    case DisplayChange::Kind::None:
      return "no rows";
    case DisplayChange::Kind::Rows:
      return "rows " + std::to_string(change.first) + " to " + std::to_string(change.end - 1);
    case DisplayChange::Kind::All:
      break;
  }
  return "all rows";
}

DisplayChange ChangeFinder::find(std::span<const std::uint8_t> bits, int width, int height,
                                 int stride) {
  const auto bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  if (width <= 0 || height <= 0 || bits.size() < bytes) {
    known_ = false;  // not a whole picture: nothing to compare the next one with
    return DisplayChange::all();
  }
  if (!known_ || width != width_ || height != height_ || stride != stride_) {
    known_ = true;
    width_ = width;
    height_ = height;
    stride_ = stride;
    copy_.assign(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(bytes));
    return DisplayChange::all();
  }
  // Most of the time nothing changed: one comparison of the whole says so.
  if (std::memcmp(bits.data(), copy_.data(), bytes) == 0) {
    return DisplayChange::none();
  }
  // A row's whole bytes, then the pixels of its last byte that lie on the picture.
  const auto whole = static_cast<std::size_t>(width / 8);
  const auto lastBits =
      static_cast<unsigned>((0xFF00U >> static_cast<unsigned>(width % 8)) & 0xFFU);
  const auto at = [stride](int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
  };
  const auto differs = [&](int y) {
    const std::uint8_t* now = bits.data() + at(y);
    const std::uint8_t* before = copy_.data() + at(y);
    return std::memcmp(now, before, whole) != 0 ||
           (lastBits != 0 && (static_cast<unsigned>(now[whole] ^ before[whole]) & lastBits) != 0);
  };
  int first = 0;
  while (first < height && !differs(first)) {
    ++first;
  }
  int end = height;
  while (end > first && !differs(end - 1)) {
    --end;
  }
  // All of it, padding too, so that the next time one comparison again says when nothing changed.
  std::copy_n(bits.begin(), bytes, copy_.begin());
  return DisplayChange::rows(first, end);
}

}  // namespace device

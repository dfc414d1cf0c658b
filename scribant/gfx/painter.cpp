#include "scribant/gfx/painter.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace scribant::gfx {
namespace {

__extension__ typedef __int128 Int128;

std::size_t index(std::int64_t v) {
  return static_cast<std::size_t>(v);
}

// Bytes [x0 / 8, (x1 - 1) / 8] of a row hold columns [x0, x1), 0 <= x0 < x1.
struct ByteRun {
  int first, last;
  std::uint8_t firstMask, lastMask;
};

ByteRun byteRun(int x0, int x1) {
  const int first = x0 >> 3, last = (x1 - 1) >> 3;
  auto firstMask = static_cast<std::uint8_t>(0xFFU >> static_cast<unsigned>(x0 & 7));
  auto lastMask = static_cast<std::uint8_t>(0xFFU << static_cast<unsigned>(7 - ((x1 - 1) & 7)));
  if (first == last) {
    firstMask = static_cast<std::uint8_t>(firstMask & lastMask);
    lastMask = firstMask;
  }
  return {first, last, firstMask, lastMask};
}

std::uint8_t merge(std::uint8_t old, std::uint8_t value, std::uint8_t mask) {
  return static_cast<std::uint8_t>((old & ~mask) | (value & mask));
}

// Whether every row of the pattern is the same byte.
bool uniform(const Pattern& pattern) {
  return std::all_of(pattern.rows.begin(), pattern.rows.end(),
                     [&](std::uint8_t row) { return row == pattern.rows[0]; });
}

// Flips every bit of n bytes, a machine word at a time.
void invertBytes(std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + sizeof(std::uint64_t) <= n; i += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    word = ~word;
    std::memcpy(p + i, &word, sizeof word);
  }
  for (; i < n; ++i) {
    p[i] = static_cast<std::uint8_t>(~p[i]);
  }
}

// Sixteen bytes of a row as two machine words: the first eight bytes in lo, the next in hi.
struct Chunk {
  std::uint64_t lo = 0, hi = 0;
};
constexpr std::size_t kWord = sizeof(std::uint64_t);
constexpr std::size_t kChunk = sizeof(Chunk);

Chunk load(const std::uint8_t* p) {
  Chunk c;
  std::memcpy(&c.lo, p, kWord);
  std::memcpy(&c.hi, p + kWord, kWord);
  return c;
}

void store(std::uint8_t* p, const Chunk& c) {
  std::memcpy(p, &c.lo, kWord);
  std::memcpy(p + kWord, &c.hi, kWord);
}

Chunk flip(const Chunk& c, const Chunk& mask) {
  return {c.lo ^ mask.lo, c.hi ^ mask.hi};
}

Chunk merge(const Chunk& c, const Chunk& value, const Chunk& mask) {
  return {(c.lo & ~mask.lo) | (value.lo & mask.lo), (c.hi & ~mask.hi) | (value.hi & mask.hi)};
}

// The mask of a word's bytes from the one at memory offset i on (i <= 8), and the word whose
// byte at offset i holds value, whichever the byte order.
std::uint64_t wordFrom(std::size_t i) {
  if (i >= kWord) {
    return 0;
  }
  if constexpr (std::endian::native == std::endian::little) {
    return ~std::uint64_t{0} << (8 * i);
  } else {
    return ~std::uint64_t{0} >> (8 * i);
  }
}

std::uint64_t wordByte(std::size_t i, std::uint8_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::uint64_t{value} << (8 * i);
  } else {
    return std::uint64_t{value} << (8 * (kWord - 1 - i));
  }
}

// The bytes of a row that hold columns [x0, x1), 0 <= x0 < x1, and the masks they are drawn
// with, worked out once for all the rows of a block. A run of fewer than eight bytes goes a byte
// at a time; a longer one goes in pieces of a word (up to fifteen bytes) or of sixteen bytes: a
// head piece at its first byte, whole pieces after it, and a tail piece that ends at its last
// byte. The tail may overlap the piece before it; its mask is clear where they overlap, so that
// no byte is drawn twice (which would undo an inversion).
class RowRun {
 public:
  RowRun(int x0, int x1) : run_(byteRun(x0, x1)) {
    first_ = index(run_.first);
    count_ = index(run_.last - run_.first + 1);
    if (count_ < kWord) {
      return;
    }
    const std::size_t piece = count_ < kChunk ? kWord : kChunk;
    const std::size_t pieces =
        piece == kWord ? (count_ == kWord ? 1 : 2) : (count_ + kChunk - 1) / kChunk;
    whole_ = pieces >= 2 ? pieces - 2 : 0;
    // The bytes of the tail that the pieces before it took already; a run of one piece has no
    // tail of its own (its tail mask is clear).
    const std::size_t overlap = pieces == 1 ? piece : pieces * piece - count_;
    // Each mask a word at a time, in registers: a mask put together in memory a part at a time
    // and then read whole waits for the parts to be written.
    const auto withLast = [this](std::uint64_t word) {
      return (word & ~wordByte(kWord - 1, 0xFF)) | wordByte(kWord - 1, run_.lastMask);
    };
    const bool chunks = piece == kChunk;
    std::uint64_t headLo = (~std::uint64_t{0} & ~wordByte(0, 0xFF)) | wordByte(0, run_.firstMask);
    std::uint64_t headHi = chunks ? ~std::uint64_t{0} : 0;
    std::uint64_t tailLo = wordFrom(overlap);
    std::uint64_t tailHi = chunks ? wordFrom(overlap > kWord ? overlap - kWord : 0) : 0;
    // The last byte of the run is the head's when there is no other piece, else the tail's.
    if (pieces == 1 && chunks) {
      headHi = withLast(headHi);
    } else if (pieces == 1) {
      headLo = withLast(headLo);
    } else if (chunks) {
      tailHi = withLast(tailHi);
    } else {
      tailLo = withLast(tailLo);
    }
    head_ = {headLo, headHi};
    tail_ = {tailLo, tailHi};
    piece_ = piece;
  }

  std::size_t first() const { return first_; }
  std::size_t count() const { return count_; }
  bool wholeBytes() const { return run_.firstMask == 0xFF && run_.lastMask == 0xFF; }

  // The run in `rows` rows one after the other, stride bytes apart, the first of them row y
  // starting at `row`. Which way the run goes is decided once for all of them.
  //
  // The tail and the piece it overlaps are both read before either is written, the tail written
  // first: a read of bytes that a write still in flight covers only in part waits for that
  // write to finish, and the piece written after the tail puts the bytes they share right.
  void invert(std::uint8_t* row, std::size_t stride, std::size_t rows) const {
    std::uint8_t* p = row + first_;
    const std::size_t end = count_ - piece_;  // the tail piece, or the last byte
    if (piece_ == kChunk) {
      const std::size_t before = whole_ * kChunk;  // the piece the tail overlaps
      const Chunk beforeMask = whole_ == 0 ? head_ : kAll;
      for (; rows > 0; --rows, p += stride) {
        const Chunk tail = load(p + end), overlapped = load(p + before);
        store(p + end, flip(tail, tail_));
        store(p + before, flip(overlapped, beforeMask));
        if (whole_ > 0) {
          store(p, flip(load(p), head_));
          for (std::size_t i = 1; i < whole_; ++i) {
            store(p + i * kChunk, flip(load(p + i * kChunk), kAll));
          }
        }
      }
    } else if (piece_ == kWord) {
      for (; rows > 0; --rows, p += stride) {
        const std::uint64_t tail = loadWord(p + end), head = loadWord(p);
        storeWord(p + end, tail ^ tail_.lo);
        storeWord(p, head ^ head_.lo);
      }
    } else if (count_ == 1) {
      for (; rows > 0; --rows, p += stride) {
        p[0] = static_cast<std::uint8_t>(p[0] ^ run_.firstMask);
      }
    } else {
      for (; rows > 0; --rows, p += stride) {
        p[0] = static_cast<std::uint8_t>(p[0] ^ run_.firstMask);
        for (std::size_t i = 1; i < end; ++i) {
          p[i] = static_cast<std::uint8_t>(~p[i]);
        }
        p[end] = static_cast<std::uint8_t>(p[end] ^ run_.lastMask);
      }
    }
  }

  void set(std::uint8_t* row, std::size_t stride, int y, std::size_t rows,
           const Pattern& pattern) const {
    std::uint8_t* p = row + first_;
    const std::size_t end = count_ - piece_;
    const auto valueOf = [&pattern](int at) { return pattern.rows[index(at & 7)]; };
    const auto wordOf = [](std::uint8_t value) {
      return std::uint64_t{value} * 0x0101010101010101ULL;
    };
    if (piece_ == kChunk) {
      for (; rows > 0; --rows, p += stride, ++y) {
        const std::uint64_t word = wordOf(valueOf(y));
        const Chunk all{word, word};
        const Chunk tail = load(p + end), head = load(p);
        store(p + end, merge(tail, all, tail_));
        store(p, merge(head, all, head_));
        for (std::size_t i = 1; i <= whole_; ++i) {
          store(p + i * kChunk, all);
        }
      }
    } else if (piece_ == kWord) {
      for (; rows > 0; --rows, p += stride, ++y) {
        const std::uint64_t word = wordOf(valueOf(y));
        const std::uint64_t tail = loadWord(p + end), head = loadWord(p);
        storeWord(p + end, (tail & ~tail_.lo) | (word & tail_.lo));
        storeWord(p, (head & ~head_.lo) | (word & head_.lo));
      }
    } else if (count_ == 1) {
      for (; rows > 0; --rows, p += stride, ++y) {
        p[0] = merge(p[0], valueOf(y), run_.firstMask);
      }
    } else {
      for (; rows > 0; --rows, p += stride, ++y) {
        const std::uint8_t value = valueOf(y);
        p[0] = merge(p[0], value, run_.firstMask);
        std::memset(p + 1, value, end - 1);
        p[end] = merge(p[end], value, run_.lastMask);
      }
    }
  }

  // Keeps the ink of the run only where the pattern has a bit, a byte at a time: what is dimmed
  // is a control or two, never a whole picture. Kept out of line, so that the drawing that runs
  // all the time (set and invert) stays as small as it was.
  [[gnu::noinline]] void dim(std::uint8_t* row, std::size_t stride, int y, std::size_t rows,
                             const Pattern& pattern) const {
    std::uint8_t* p = row + first_;
    for (; rows > 0; --rows, p += stride, ++y) {
      const std::uint8_t value = pattern.rows[index(y & 7)];
      for (std::size_t i = 0; i < count_; ++i) {
        const std::uint8_t mask = i == 0 ? run_.firstMask : i + 1 == count_ ? run_.lastMask : 0xFF;
        p[i] = static_cast<std::uint8_t>(p[i] & (value | ~mask));
      }
    }
  }

 private:
  static constexpr Chunk kAll{~std::uint64_t{0}, ~std::uint64_t{0}};

  static std::uint64_t loadWord(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, kWord);
    return word;
  }
  static void storeWord(std::uint8_t* p, std::uint64_t word) { std::memcpy(p, &word, kWord); }

  ByteRun run_;
  std::size_t first_ = 0, count_ = 0;
  std::size_t piece_ = 1;  // bytes: 1, a word or a chunk
  std::size_t whole_ = 0;  // the whole chunks between the head and the tail
  Chunk head_, tail_;
};

}  // namespace

Painter::Painter(const Surface& surface) : surface_(surface), clip_(surface.bounds()) {}

void Painter::setClip(const Rect& clip) {
  clip_ = clip.intersect(surface_.bounds());
}

void Painter::resetClip() {
  clip_ = surface_.bounds();
}

void Painter::span(int y, std::int64_t x0, std::int64_t x1, Op op, const Pattern& pattern) {
  if (y < clip_.y || y >= clip_.bottom()) {
    return;
  }
  const auto from = static_cast<int>(std::max<std::int64_t>(x0, clip_.x));
  const auto to = static_cast<int>(std::min<std::int64_t>(x1, clip_.right()));
  if (from >= to) {
    return;
  }
  // The clip rectangle lies inside the surface, so the run is part of row y.
  const RowRun run(from, to);
  const auto stride = index(surface_.stride());
  std::uint8_t* row = surface_.bits().data() + index(y) * stride;
  if (op == Op::Set) {
    run.set(row, stride, y, 1, pattern);
  } else if (op == Op::Invert) {
    run.invert(row, stride, 1);
  } else {
    run.dim(row, stride, y, 1, pattern);
  }
}

void Painter::block(const Rect& r, Op op, const Pattern& pattern) {
  const Rect a = r.intersect(clip_);
  if (a.empty()) {
    return;
  }
  // The clip rectangle lies inside the surface, so every byte below is one of its rows.
  const RowRun run(a.x, a.right());
  const auto stride = index(surface_.stride());
  std::uint8_t* rowStart = surface_.bits().data() + index(a.y) * stride;
  if (run.first() == 0 && run.count() == stride && run.wholeBytes()) {
    // Whole rows: the rows are one stretch of memory.
    if (op == Op::Invert) {
      invertBytes(rowStart, stride * index(a.height));
      return;
    }
    if (op == Op::Set && uniform(pattern)) {
      std::memset(rowStart, pattern.rows[0], stride * index(a.height));
      return;
    }
  }
  if (op == Op::Invert) {
    run.invert(rowStart, stride, index(a.height));
  } else if (op == Op::Set) {
    run.set(rowStart, stride, a.y, index(a.height), pattern);
  } else {
    run.dim(rowStart, stride, a.y, index(a.height), pattern);
  }
}

template <Painter::Op op>
void Painter::shape(const Rect& r, int cornerDiameter, const Pattern& pattern) {
  const Rect rows = r.intersect(clip_);
  if (rows.empty()) {
    return;
  }
  // Only the rows of the rounded corners are narrower than the rectangle: the top and bottom
  // d / 2 rows. The rows between are one block.
  const int d = effectiveDiameter(r, cornerDiameter);
  const std::int64_t top = r.y, bottom = r.bottom();
  const std::int64_t middleFrom = std::min(top + d / 2, bottom);
  const std::int64_t middleTo = std::max(middleFrom, bottom - d / 2);
  block({r.x, static_cast<int>(middleFrom), r.width, static_cast<int>(middleTo - middleFrom)}, op,
        pattern);
  if (d / 2 == 0) {
    return;
  }
  // Row j of a corner, counted from the rectangle's edge, lies inset at both ends, and a top row
  // shares its inset and so its run with the bottom row that mirrors it. The rows of the top
  // corners inside the clip are a range of j, and so are those of the bottom corners; the insets
  // are taken in order through each range, or through both at once where they overlap.
  struct Rows {
    std::int64_t from, to;
    bool holds(std::int64_t j) const { return j >= from && j < to; }
  };
  const std::int64_t lastRow = std::int64_t{r.height} - 1;
  const Rows topRows{std::max<std::int64_t>(top, rows.y) - top,
                     std::min<std::int64_t>(middleFrom, rows.bottom()) - top};
  const Rows bottomRows{lastRow - (std::min<std::int64_t>(bottom, rows.bottom()) - 1 - top),
                        lastRow - (std::max<std::int64_t>(middleTo, rows.y) - top) + 1};
  const auto stride = index(surface_.stride());
  const auto draw = [&](const RowRun& run, std::int64_t y) {
    std::uint8_t* row = surface_.bits().data() + index(y) * stride;
    if constexpr (op == Op::Set) {
      run.set(row, stride, static_cast<int>(y), 1, pattern);
    } else if constexpr (op == Op::Invert) {
      run.invert(row, stride, 1);
    } else {
      run.dim(row, stride, static_cast<int>(y), 1, pattern);
    }
  };
  const auto walk = [&](std::int64_t from, std::int64_t to) {
    if (from >= to) {
      return;
    }
    CornerInsets insets(d, from);
    for (std::int64_t j = from; j < to; ++j, insets.next()) {
      const int inset = insets.inset();
      const std::int64_t x0 = std::max<std::int64_t>(detail::saturatingAdd(r.x, inset), clip_.x);
      const std::int64_t x1 = std::min<std::int64_t>(
          detail::saturatingAdd(r.right(), -std::int64_t{inset}), clip_.right());
      if (x0 >= x1) {
        continue;
      }
      const RowRun run(static_cast<int>(x0), static_cast<int>(x1));
      if (topRows.holds(j)) {
        draw(run, top + j);
      }
      if (bottomRows.holds(j)) {
        draw(run, top + lastRow - j);
      }
    }
  };
  if (std::max(topRows.from, bottomRows.from) < std::min(topRows.to, bottomRows.to)) {
    walk(std::min(topRows.from, bottomRows.from), std::max(topRows.to, bottomRows.to));
  } else {
    walk(topRows.from, topRows.to);
    walk(bottomRows.from, bottomRows.to);
  }
}

void Painter::fill(const Rect& r, const Pattern& pattern, int cornerDiameter) {
  shape<Op::Set>(r, cornerDiameter, pattern);
}

void Painter::erase(const Rect& r, int cornerDiameter) {
  shape<Op::Set>(r, cornerDiameter, kPaper);
}

void Painter::invert(const Rect& r, int cornerDiameter) {
  shape<Op::Invert>(r, cornerDiameter, kSolid);
}

void Painter::dim(const Rect& r, const Pattern& pattern, int cornerDiameter) {
  shape<Op::Dim>(r, cornerDiameter, pattern);
}

void Painter::frame(const Rect& inner, std::uint16_t frameType, int cornerDiameter,
                    const Pattern& pattern) {
  const FrameType type = frameTypeFrom(frameType);
  if (inner.empty() || type == FrameType::None) {
    return;
  }
  if (type == FrameType::Rounded) {
    roundedFrame(inner, cornerDiameter, pattern);
    return;
  }
  const int w = frameWidth(type);
  const Rect outer = inner.grown(w);
  auto ring = [this, &pattern](const Rect& in, const Rect& out) {
    fill({out.x, out.y, out.width, in.y - out.y}, pattern);                      // top
    fill({out.x, in.bottom(), out.width, out.bottom() - in.bottom()}, pattern);  // bottom
    fill({out.x, in.y, in.x - out.x, in.height}, pattern);                       // left
    fill({in.right(), in.y, out.right() - in.right(), in.height}, pattern);      // right
  };
  ring(inner, outer);
  if (type == FrameType::Popup) {
    // The outline shifted down and right by the shadow's width, where it is not under the outline.
    const int s = kPopupShadow;
    fill({outer.right(), detail::saturatingAdd(outer.y, s), s, outer.height}, pattern);
    fill({detail::saturatingAdd(outer.x, s), outer.bottom(), outer.width, s}, pattern);
  }
}

void Painter::roundedFrame(const Rect& inner, int cornerDiameter, const Pattern& pattern) {
  // Every pixel outside the shape that shares an edge with it. The shape's rows are runs
  // centred on one column and nested, so row j of the outline is the hull of the runs of rows
  // j - 1 and j + 1 and of run j widened by one, less run j itself.
  const std::int64_t top = inner.y, bottom = inner.bottom();
  const Rect rows = inner.grown(1).intersect(clip_);
  for (int y = rows.y; y < rows.bottom(); ++y) {
    auto runOf = [&](std::int64_t row) -> Span {
      if (row < top || row >= bottom) {
        return {};
      }
      return shapeRow(inner, cornerDiameter, static_cast<int>(row));
    };
    const Span here = runOf(y), above = runOf(std::int64_t{y} - 1),
               below = runOf(std::int64_t{y} + 1);
    std::int64_t lo = std::numeric_limits<std::int64_t>::max();
    std::int64_t hi = std::numeric_limits<std::int64_t>::min();
    for (const Span& s : {above, below}) {
      if (s.x0 < s.x1) {
        lo = std::min<std::int64_t>(lo, s.x0);
        hi = std::max<std::int64_t>(hi, s.x1);
      }
    }
    if (here.x0 < here.x1) {
      lo = std::min<std::int64_t>(lo, std::int64_t{here.x0} - 1);
      hi = std::max<std::int64_t>(hi, std::int64_t{here.x1} + 1);
      span(y, lo, here.x0, Op::Set, pattern);
      span(y, here.x1, hi, Op::Set, pattern);
    } else if (lo < hi) {
      span(y, lo, hi, Op::Set, pattern);
    }
  }
}

void Painter::plot(std::int64_t x, std::int64_t y, const Pattern& pattern) {
  if (x < clip_.x || x >= clip_.right() || y < clip_.y || y >= clip_.bottom()) {
    return;
  }
  const auto px = static_cast<int>(x), py = static_cast<int>(y);
  surface_.set(px, py, pattern.bit(px, py));
}

void Painter::hline(int x0, int x1, int y, const Pattern& pattern) {
  if (x0 > x1) {
    std::swap(x0, x1);
  }
  span(y, x0, std::int64_t{x1} + 1, Op::Set, pattern);
}

void Painter::vline(int x, int y0, int y1, const Pattern& pattern) {
  if (y0 > y1) {
    std::swap(y0, y1);
  }
  const std::int64_t from = std::max<std::int64_t>(y0, clip_.y);
  const std::int64_t to = std::min<std::int64_t>(y1, std::int64_t{clip_.bottom()} - 1);
  for (std::int64_t y = from; y <= to; ++y) {
    plot(x, y, pattern);
  }
}

void Painter::line(int x0, int y0, int x1, int y1, const Pattern& pattern) {
  // Step along the longer axis; the other coordinate of the pixel at step t is the exact line's,
  // rounded half away from the start point, which is always the end with the smaller coordinate
  // on the longer axis (so that both orders of the end points give the same pixels). Only the
  // steps inside the clip rectangle are visited.
  const std::int64_t dx = std::int64_t{x1} - x0, dy = std::int64_t{y1} - y0;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  std::int64_t a0 = xMajor ? x0 : y0, a1 = xMajor ? x1 : y1;  // the longer axis
  std::int64_t b0 = xMajor ? y0 : x0, b1 = xMajor ? y1 : x1;
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const std::int64_t da = a1 - a0, db = b1 - b0;
  const std::int64_t adb = db < 0 ? -db : db;
  const std::int64_t lo = xMajor ? clip_.x : clip_.y;
  const std::int64_t hi = (xMajor ? std::int64_t{clip_.right()} : std::int64_t{clip_.bottom()}) - 1;
  for (std::int64_t a = std::max(a0, lo); a <= std::min(a1, hi); ++a) {
    std::int64_t b = b0;
    if (da != 0) {
      const Int128 t = a - a0;
      const auto offset =
          static_cast<std::int64_t>((2 * t * adb + da) / (2 * static_cast<Int128>(da)));
      b = db < 0 ? b0 - offset : b0 + offset;
    }
    if (xMajor) {
      plot(a, b, pattern);
    } else {
      plot(b, a, pattern);
    }
  }
}

void Painter::text(int x, int y, std::string_view bytes, const Font& font, const Pattern& pattern) {
  if (clip_.empty() || font.width <= 0 || font.height <= 0) {
    return;
  }
  const std::int64_t rowFrom = std::max<std::int64_t>(0, std::int64_t{clip_.y} - y);
  const std::int64_t rowTo = std::min<std::int64_t>(font.height, std::int64_t{clip_.bottom()} - y);
  if (rowFrom >= rowTo) {
    return;
  }
  std::int64_t cellX = x;
  for (const char c : bytes) {
    if (cellX >= clip_.right()) {
      break;  // this cell and all that follow lie right of the clip rectangle
    }
    const std::int64_t colFrom = std::max<std::int64_t>(0, std::int64_t{clip_.x} - cellX);
    const std::int64_t colTo =
        std::min<std::int64_t>(font.width, std::int64_t{clip_.right()} - cellX);
    const std::span<const std::uint8_t> glyph = font.glyph(static_cast<std::uint8_t>(c));
    const auto rowBytes = static_cast<std::size_t>(font.rowBytes);
    // A font whose sizes do not match its glyph bytes (never a built-in one) draws nothing.
    if (glyph.size() == static_cast<std::size_t>(font.glyphBytes()) &&
        static_cast<std::int64_t>(rowBytes) * 8 >= colTo && colFrom < colTo) {
      if (rowBytes <= kWideGlyphRow) {
        glyphRows(cellX, y, rowFrom, rowTo, colFrom, colTo, glyph, rowBytes, pattern);
      } else {
        glyphPixels(cellX, y, rowFrom, rowTo, colFrom, colTo, glyph, rowBytes, pattern);
      }
    }
    cellX += font.width;
  }
}

void Painter::glyphRows(std::int64_t cellX, int y, std::int64_t rowFrom, std::int64_t rowTo,
                        std::int64_t colFrom, std::int64_t colTo,
                        std::span<const std::uint8_t> glyph, std::size_t rowBytes,
                        const Pattern& pattern) {
  // A glyph row is read as one word with its leftmost pixel in the top bit, masked to the
  // columns inside the clip rectangle and shifted to the cell's place in the display row: each
  // of its bytes goes into one display byte. Only bytes with a bit set are written, and those
  // bits lie inside the clip rectangle, so inside the row.
  const auto bitsInRow = static_cast<int>(rowBytes * 8);
  const auto shift = static_cast<int>(cellX & 7);
  const std::int64_t firstByte = cellX >> 3;  // may lie left of the row; its bits are masked
  const std::uint64_t columns = ((std::uint64_t{1} << (colTo - colFrom)) - 1)
                                << (64 - colTo);  // columns colFrom..colTo-1, top bit column 0
  const int bytes = (bitsInRow + shift + 7) / 8;
  const auto stride = index(surface_.stride());
  for (std::int64_t gy = rowFrom; gy < rowTo; ++gy) {
    std::uint64_t bits = 0;
    const std::uint8_t* src = glyph.data() + index(gy) * rowBytes;
    for (std::size_t b = 0; b < rowBytes; ++b) {
      bits |= std::uint64_t{src[b]} << (56 - 8 * b);
    }
    bits = (bits & columns) >> shift;
    if (bits == 0) {
      continue;
    }
    const auto py = static_cast<int>(y + gy);
    const std::uint8_t ink = pattern.rows[index(py & 7)];
    std::uint8_t* row = surface_.bits().data() + index(py) * stride;
    for (int b = 0; b < bytes; ++b) {
      const auto byte = static_cast<std::uint8_t>(bits >> (56 - 8 * b));
      if (byte != 0) {
        row[index(firstByte + b)] |= static_cast<std::uint8_t>(byte & ink);
      }
    }
  }
}

void Painter::glyphPixels(std::int64_t cellX, int y, std::int64_t rowFrom, std::int64_t rowTo,
                          std::int64_t colFrom, std::int64_t colTo,
                          std::span<const std::uint8_t> glyph, std::size_t rowBytes,
                          const Pattern& pattern) {
  for (std::int64_t gy = rowFrom; gy < rowTo; ++gy) {
    const auto py = static_cast<int>(y + gy);
    const std::span<std::uint8_t> row = surface_.row(py);
    const std::uint8_t ink = pattern.rows[index(py & 7)];
    const auto bits = glyph.subspan(index(gy) * rowBytes, rowBytes);
    for (std::int64_t gx = colFrom; gx < colTo; ++gx) {
      if ((bits[index(gx >> 3)] & (0x80U >> (gx & 7))) == 0) {
        continue;
      }
      const std::int64_t px = cellX + gx;
      const auto mask = static_cast<std::uint8_t>(0x80U >> (px & 7));
      row[index(px >> 3)] |= static_cast<std::uint8_t>(mask & ink);
    }
  }
}

SavedArea Painter::save(const Rect& r) const {
  SavedArea saved{r.intersect(surface_.bounds()), {}};
  const Rect& a = saved.area;
  if (a.empty()) {
    saved.area = {};
    return saved;
  }
  const ByteRun run = byteRun(a.x, a.right());
  const auto rowBytes = index(run.last - run.first + 1);
  saved.bytes.reserve(rowBytes * index(a.height));
  for (int y = a.y; y < a.bottom(); ++y) {
    const auto bytes = surface_.row(y).subspan(index(run.first), rowBytes);
    saved.bytes.insert(saved.bytes.end(), bytes.begin(), bytes.end());
  }
  return saved;
}

void Painter::restore(const SavedArea& saved) {
  const Rect& a = saved.area;
  if (a.empty() && saved.bytes.empty()) {
    return;
  }
  const ByteRun run = a.empty() ? ByteRun{} : byteRun(a.x, a.right());
  const auto rowBytes = index(run.last - run.first + 1);
  if (a.empty() || a.intersect(surface_.bounds()) != a ||
      saved.bytes.size() != rowBytes * index(a.height)) {
    throw std::invalid_argument(
        "restore: a saved area at " + std::to_string(a.x) + "," + std::to_string(a.y) + " of " +
        std::to_string(a.width) + "x" + std::to_string(a.height) + " with " +
        std::to_string(saved.bytes.size()) + " bytes does not fit a surface of " +
        std::to_string(surface_.width()) + "x" + std::to_string(surface_.height()));
  }
  // Whole bytes are copied back; the edge bytes keep the pixels outside the area as they are now.
  std::size_t at = 0;
  for (int y = a.y; y < a.bottom(); ++y, at += rowBytes) {
    const auto row = surface_.row(y).subspan(index(run.first), rowBytes);
    const auto from = std::span<const std::uint8_t>(saved.bytes).subspan(at, rowBytes);
    const std::uint8_t first = merge(row.front(), from.front(), run.firstMask);
    const std::uint8_t last = merge(row.back(), from.back(), run.lastMask);
    std::copy(from.begin(), from.end(), row.begin());
    row.front() = first;
    row.back() = last;
  }
}

}  // namespace scribant::gfx

/*
 * Builds the memory records of a form's static texts and pictures at load time, and paints them
 * again from those records at draw time. Loading turns each resource entry into a fixed-layout
 * record, copies each picture behind a header of its own, and links the arrays into the form's
 * record as its last step. Drawing reads everything back from memory, where the running program
 * may have changed it, so a canvas header is checked again before its rows are used. The link
 * between a graphic and its text is only an index, so the texts must be appended in the same order
 * as the records are built.
 */
#include "scribant/forms/pictures.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "scribant/errors.h"
#include "scribant/forms/view.h"
#include "scribant/screen.h"
#include "scribant/string_table.h"

namespace scribant {

namespace {

RECTANGLETYPE toRecord(const rsc::Rect& r) {
  return RECTANGLETYPE{{r.x, r.y}, {r.width, r.height}};
}

// A block of the environment's memory, kept with the form's; null when the memory is full.
machine::FarAddr take(Environment& env, std::size_t bytes, std::vector<machine::FarAddr>& blocks) {
  const auto block = env.heap().allocate(bytes);
  if (!block) {
    return machine::FarAddr();
  }
  // Noted as soon as it is allocated, so that when a later step of the load fails the caller's
  // list still holds every block taken so far.
  blocks.push_back(*block);
  return *block;
}

// A canvas in memory: its header, then the picture's rows.
FarPtr<RSCCANVASHDR> buildCanvas(Environment& env, const rsc::Image& image,
                                 std::vector<machine::FarAddr>& blocks) {
  const std::size_t size = image.byteSize();
  // The size counts from offsetof(bitImage), not sizeof, because the rows begin at that member
  // itself and not after the struct.
  const machine::FarAddr block = take(env, offsetof(RSCCANVASHDR, bitImage) + size, blocks);
  if (block.isNull()) {
    return nullptr;
  }
  RSCCANVASHDR header{};
  header.signature = kCanvasSignature;
  header.offsetToBitImage = offsetof(RSCCANVASHDR, bitImage);
  header.width = image.width;
  header.height = image.height;
  header.size = static_cast<WORD>(size);
  header.orientation = 0;
  header.compression = 0;
  header.bitPerPixel = 1;
  auto bytes = env.machine().memory().segmentBytes(block, offsetof(RSCCANVASHDR, bitImage) + size);
  std::memcpy(bytes.data(), &header, offsetof(RSCCANVASHDR, bitImage));
  // The copy is bounded by image.bits alone, so the image must not hold more bytes than its
  // byteSize().
  std::copy(image.bits.begin(), image.bits.end(),
            bytes.subspan(offsetof(RSCCANVASHDR, bitImage)).begin());
  return block.as<RSCCANVASHDR>();
}

// The rows of a canvas in memory, when its header describes a picture this environment draws
// and the picture lies inside its segment; nothing otherwise.
struct CanvasRows {
  // rows is a view of the environment's memory, not a copy, so it is good only as long as the
  // canvas's block is.
  int width = 0, height = 0, stride = 0;
  std::span<std::uint8_t> rows;
};
std::optional<CanvasRows> canvasRows(Environment& env, FarPtr<RSCCANVASHDR> canvas) {
  constexpr std::size_t kHeader = offsetof(RSCCANVASHDR, bitImage);
  // The header must fit in what is left of its 64K segment before it is loaded: at offset 0xFFFE
  // only 2 bytes remain, and the canvas is turned down.
  if (canvas.isNull() || 0x10000U - canvas.offset() < sizeof(RSCCANVASHDR)) {
    return std::nullopt;
  }
  const RSCCANVASHDR h = env.machine().memory().load<RSCCANVASHDR>(canvas);
  // Rows are padded to whole bytes: a width of 17 gives (17 + 7) / 8 = 3 bytes a row.
  const std::size_t stride = (std::size_t{h.width} + 7) / 8;
  const std::size_t bytes = stride * h.height;
  // The arithmetic is in size_t, so a large width and height can't wrap round a WORD and pass.
  // Rows that would overlap the header, or run past the end of the segment, are refused too.
  if (h.bitPerPixel != 1 || h.compression != 0 || h.width == 0 || h.height == 0 || h.size < bytes ||
      h.offsetToBitImage < kHeader ||
      std::size_t{canvas.offset()} + h.offsetToBitImage + bytes > 0x10000U) {
    return std::nullopt;
  }
  const machine::FarAddr at = canvas.as<BYTE>().byteOffset(h.offsetToBitImage);
  return CanvasRows{h.width, h.height, static_cast<int>(stride),
                    env.machine().memory().segmentBytes(at, bytes)};
}

}  // namespace

void addGraphicTexts(const rsc::Form& source, std::vector<std::string>& strings) {
  // Every graphic adds a string, even an empty one, since loadPictures counts on graphic i having
  // the string firstText + i. The caller's firstText is therefore the size of strings before this
  // call.
  for (const rsc::Graphic& g : source.graphics) {
    strings.push_back(g.text);
  }
}

WORD loadPictures(Environment& env, const rsc::Form& source, WORD firstText,
                  FarPtr<FORMTYPE> record, std::vector<machine::FarAddr>& blocks) {
  FarPtr<FRMGRAPHICTYPE> graphics;
  if (!source.graphics.empty()) {
    graphics =
        take(env, sizeof(FRMGRAPHICTYPE) * source.graphics.size(), blocks).as<FRMGRAPHICTYPE>();
    if (graphics.isNull()) {
      return errors::kNoMemory;
    }
  }
  for (std::size_t i = 0; i < source.graphics.size(); ++i) {
    const rsc::Graphic& g = source.graphics[i];
    FRMGRAPHICTYPE entry{};
    entry.userID = g.id;
    // With five strings ahead of the graphics, firstText is 5 and the third graphic (i = 2) gets
    // index 7.
    entry.textStrIndex = static_cast<WORD>(firstText + i);
    entry.gfxType = kGraphicText;
    entry.pattern = g.pattern;
    entry.font = g.font;
    entry.rect = toRecord(g.rect);
    (graphics + static_cast<std::int32_t>(i)).set(entry);
  }

  FarPtr<FRMCANVASTYPE> canvases;
  if (!source.canvases.empty()) {
    canvases =
        take(env, sizeof(FRMCANVASTYPE) * source.canvases.size(), blocks).as<FRMCANVASTYPE>();
    if (canvases.isNull()) {
      return errors::kNoMemory;
    }
  }
  for (std::size_t i = 0; i < source.canvases.size(); ++i) {
    const rsc::Canvas& c = source.canvases[i];
    const rsc::Image* image = &c.image;
    // A resourceId of 0 means the picture is stored with the form's own canvas entry; any other ID
    // is looked up among the environment's canvas resources.
    if (c.resourceId != 0) {
      const rsc::CanvasResource* shared = env.findCanvasResource(c.resourceId);
      if (shared == nullptr) {
        return errors::kCanvasNotFound;
      }
      image = &shared->image;
    }
    FRMCANVASTYPE entry{};
    entry.userID = c.id;
    entry.rect = toRecord(c.rect);
    entry.canvasRscID = c.resourceId;
    entry.pCanvas = buildCanvas(env, *image, blocks);
    if (entry.pCanvas.isNull()) {
      return errors::kNoMemory;
    }
    (canvases + static_cast<std::int32_t>(i)).set(entry);
  }

  // The record is touched only here, after everything has succeeded, so a failed load leaves its
  // counts and pointers as they were.
  record->numGraphics = static_cast<WORD>(source.graphics.size());
  record->graphic = graphics;
  record->numCanvases = static_cast<WORD>(source.canvases.size());
  record->canvas = canvases;
  return 0;
}

PATTERNTYPE graphicPattern(const Environment& env, BYTE pattern) {
  switch (pattern) {
    case 0:
      return Screen::kSolid;
    case 2:
      return Screen::kGrey;
    default:
      return env.pattern();
  }
}

// Canvases go first so that a text placed over a picture stays readable.
void drawPictures(Environment& env, const LoadedForm& f) {
  const Box window = windowBox(env, f.window);
  const FORMTYPE& r = *f.record;
  Screen screen(env.machine());
  for (WORD i = 0; i < r.numCanvases; ++i) {
    const FRMCANVASTYPE c = (r.canvas + i).get();
    const auto rows = canvasRows(env, c.pCanvas);
    if (!rows) {
      continue;  // not a picture this environment can draw: the program changed its record
    }
    const Box at = onDisplay(window, c.rect);
    // The part of the canvas's rect inside the window: with a window at x 10, 100 wide, and a rect
    // at x 90, 40 wide, it is min(130, 110) - 90 = 20 wide. Without an overlap a side comes out
    // zero or negative, and the canvas is skipped.
    const Box shown{
        std::max(at.x, window.x), std::max(at.y, window.y),
        std::min(at.x + at.width, window.x + window.width) - std::max(at.x, window.x),
        std::min(at.y + at.height, window.y + window.height) - std::max(at.y, window.y)};
    if (shown.width <= 0 || shown.height <= 0) {
      continue;
    }
    screen.setClip(shown);
    // Drawn from the rect's own corner, not the clipped one, so that a picture partly outside the
    // window is cut off rather than shifted.
    screen.picture(at.x, at.y, rows->width, rows->height, rows->stride, rows->rows);
  }
  // The last canvas left its own narrower clip, which would cut the texts. They are clipped to the
  // window alone; their rect gives only the top left corner.
  screen.setClip(window);
  for (WORD i = 0; i < r.numGraphics; ++i) {
    const FRMGRAPHICTYPE g = (r.graphic + i).get();
    const FarPtr<char> text = tableString(r.staticStrs, g.textStrIndex);
    if (text.isNull()) {
      continue;
    }
    screen.text(window.x + g.rect.topLeft.x, window.y + g.rect.topLeft.y,
                env.machine().memory().readCString(text.as<void>()), g.font,
                graphicPattern(env, g.pattern));
  }
}

}  // namespace scribant

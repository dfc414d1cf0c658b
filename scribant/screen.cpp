/*
 * Draws on the machine's display memory by handing each operation to a gfx painter made for that
 * one call. Boxes and patterns are converted to the gfx types on the way in, and areas back to
 * boxes on the way out. Between calls only the machine reference and the clip box are kept. Text
 * measuring, wrapping and frame boxes touch no display and so are static.
 */
#include "scribant/screen.h"

#include "scribant/gfx/font.h"
#include "scribant/gfx/painter.h"
#include "scribant/gfx/picture.h"
#include "scribant/gfx/wrap.h"

namespace scribant {

namespace {

gfx::Rect toGfx(const Box& b) {
  return gfx::Rect{b.x, b.y, b.width, b.height};
}
Box fromGfx(const gfx::Rect& r) {
  return Box{r.x, r.y, r.width, r.height};
}

// The copy checks no size: out.rows must hold at least as many rows as p.row.
gfx::Pattern toGfx(const PATTERNTYPE& p) {
  gfx::Pattern out;
  std::copy(std::begin(p.row), std::end(p.row), out.rows.begin());
  return out;
}

// A painter on the picture in the display memory, laid out as the display shows it now and
// clipped to clip. Made for each operation: the display's bytes and layout are reached afresh
// every time rather than held.
gfx::Painter painter(machine::Machine& m, const Box& clip) {
  const machine::DisplayLayout& layout = m.displayLayout();
  gfx::Painter p(gfx::Surface(machine::displayBytes(m.memory(), layout), layout.width,
                              layout.height, layout.stride));
  p.setClip(toGfx(clip));
  return p;
}

}  // namespace

// bounds() reads machine_, so machine_ must stay declared before clip_, as members are initialized
// in the order of their declaration. The clip is taken from the layout at construction and does
// not follow a later change of layout; setClip has to be called for that.
Screen::Screen(machine::Machine& m) : machine_(m), clip_(bounds()) {}

Box Screen::bounds() const {
  const machine::DisplayLayout& layout = machine_.displayLayout();
  return Box{0, 0, layout.width, layout.height};
}

// The box is kept as given, without cutting it to the display, and holds for every later operation
// until it is set again.
void Screen::setClip(const Box& clip) {
  clip_ = clip;
}

void Screen::fill(const Box& box, const PATTERNTYPE& pattern, int cornerDiameter) {
  painter(machine_, clip_).fill(toGfx(box), toGfx(pattern), cornerDiameter);
}

void Screen::erase(const Box& box, int cornerDiameter) {
  painter(machine_, clip_).erase(toGfx(box), cornerDiameter);
}

void Screen::invert(const Box& box, int cornerDiameter) {
  painter(machine_, clip_).invert(toGfx(box), cornerDiameter);
}

void Screen::dim(const Box& box, const PATTERNTYPE& pattern, int cornerDiameter) {
  painter(machine_, clip_).dim(toGfx(box), toGfx(pattern), cornerDiameter);
}

void Screen::frame(const Box& inner, WORD frameType, int cornerDiameter,
                   const PATTERNTYPE& pattern) {
  painter(machine_, clip_).frame(toGfx(inner), frameType, cornerDiameter, toGfx(pattern));
}

void Screen::text(int x, int y, std::string_view bytes, WORD font, const PATTERNTYPE& pattern) {
  painter(machine_, clip_).text(x, y, bytes, gfx::fontById(font), toGfx(pattern));
}

void Screen::picture(int x, int y, int width, int height, int stride,
                     std::span<std::uint8_t> rows) {
  gfx::Painter p = painter(machine_, clip_);
  // The rows get a surface with their own stride, so their length in bytes need not match that of
  // the display's rows.
  gfx::drawPicture(p, x, y, gfx::Surface(rows, width, height, stride));
}

Screen::Saved Screen::save(const Box& box) const {
  // The box kept is the area the painter reports, not the box asked for. The bits belong to that
  // area, so the two must stay together until restore.
  const gfx::SavedArea area = painter(machine_, clip_).save(toGfx(box));
  return Saved{fromGfx(area.area), area.bytes};
}

void Screen::restore(const Saved& saved) {
  // The painter gets the clip in force now, which need not be the one save ran under.
  painter(machine_, clip_).restore(gfx::SavedArea{toGfx(saved.box), saved.bits});
}

int Screen::textWidth(std::string_view bytes, WORD font) {
  return gfx::textWidth(gfx::fontById(font), bytes);
}

int Screen::fontHeight(WORD font) {
  return gfx::fontById(font).height;
}

Box Screen::frameBox(WORD frameType, const Box& inner) {
  return fromGfx(gfx::frameRect(frameType, toGfx(inner)));
}

std::vector<std::string> Screen::wrap(std::string_view bytes, WORD font, int width) {
  return gfx::wrapText(bytes, gfx::fontById(font), width);
}

}  // namespace scribant

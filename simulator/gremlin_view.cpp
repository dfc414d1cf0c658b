/*
 * Lists the places on the shown picture that a gremlin's pen can act on, read afresh from the
 * environment's records at each call. gremlinView takes the window and form records from
 * shownForm, boxOf shifts an object's rectangle from the window to the display, and pictureBox
 * turns that box to the picture. While a notice waits, its buttons are listed and the form is not
 * looked at.
 */
#include "simulator/gremlin_view.h"

#include <algorithm>

#include "scribant/orientation.h"

namespace simulator {

namespace {

// Objects taken from one array at most: a record the program damaged may hold any count.
constexpr WORD kMaxObjects = 256;

using scribant::Box;
using scribant::Point;

}  // namespace

// The device's point p reaches the program as turned(overlay, unturned(display, p)), so the way
// back is turned(display, unturned(overlay, q)).
PictureBox pictureBox(const scribant::Environment& env, const Box& box) {
  const auto back = [&env](Point q) {
    return scribant::turned(env.displayOrientation(),
                            scribant::unturned(env.overlayOrientation(), q));
  };
  // The second corner is the last pixel inside the box, not the one past it: x 10 and width 5 give
  // 14. Turning 15 instead would shift a mirrored box by a pixel.
  const Point a = back({box.x, box.y});
  const Point b = back({box.x + box.width - 1, box.y + box.height - 1});
  PictureBox t;
  // A turn can exchange left with right or top with bottom, so the corners are sorted again; the +
  // 1 counts both ends, 10 to 14 being 5 pixels.
  t.x = std::min(a.x, b.x);
  t.y = std::min(a.y, b.y);
  t.width = std::max(a.x, b.x) - t.x + 1;
  t.height = std::max(a.y, b.y) - t.y + 1;
  return t;
}

Box boxOf(const RECTANGLETYPE& r, const RECTANGLETYPE& window) {
  return Box{window.topLeft.x + r.topLeft.x, window.topLeft.y + r.topLeft.y, r.extent.x,
             r.extent.y};
}

std::optional<ShownForm> shownForm(const scribant::Environment& env) {
  const scribant::Window* w = env.window(env.activeWindow());
  // The record handle is tested before its get(), as the form handle is below.
  if (w == nullptr || w->form == 0 || w->record.isNull()) {
    return std::nullopt;
  }
  const scribant::WindowRecord window = w->record.get();
  if (window.form.isNull()) {
    return std::nullopt;
  }
  const FORMTYPE form = window.form.get();
  if (form.formVisible == 0) {
    return std::nullopt;
  }
  return ShownForm{w->form, window.bounds, form};
}

FORMID activeForm(const scribant::Environment& env) {
  const scribant::Window* w = env.window(env.activeWindow());
  return w == nullptr ? 0 : w->form;
}

device::GremlinView gremlinView(const scribant::Environment& env) {
  device::GremlinView view;
  const machine::DisplayLayout picture = scribant::layoutOf(env.displayOrientation());
  view.width = picture.width;
  view.height = picture.height;
  using Kind = device::GremlinTarget::Kind;
  const auto add = [&](const Box& box, Kind kind) {
    // Only what the pen can reach on the picture.
    if (box.width > 0 && box.height > 0 && box.x <= device::kMaxPictureCoordinate &&
        box.y <= device::kMaxPictureCoordinate && box.x + box.width > 0 && box.y + box.height > 0) {
      // A box that is partly in reach passes whole, unclipped: x -5 with width 5 ends at -1 and is
      // left out, with width 6 it covers pixel 0 and stays.
      const PictureBox b = pictureBox(env, box);
      view.targets.push_back(device::GremlinTarget{kind, b.x, b.y, b.width, b.height});
    }
  };
  if (const auto& notice = env.notice()) {
    view.notice = true;
    for (const Box& b : notice->buttons) {
      add(b, Kind::NoticeButton);
    }
    return view;
  }
  const std::optional<ShownForm> shown = shownForm(env);
  if (!shown) {
    return view;
  }
  const FORMTYPE& form = shown->form;
  const RECTANGLETYPE& window = shown->window;
  if (!form.control.isNull()) {
    for (WORD i = 0; i < std::min(form.numControls, kMaxObjects); ++i) {
      const ctlStruct c = (form.control + i).get().theControl;
      if (c.enabled != 0 && c.visible != 0) {
        add(boxOf(c.rect, window), Kind::Control);
      }
    }
  }
  if (!form.field.isNull()) {
    for (WORD i = 0; i < std::min(form.numFields, kMaxObjects); ++i) {
      const FIELDTYPE f = (form.field + i).get().theField;
      // The disabled bit alone leaves a field out; visibility is not asked, as it is for controls
      // and lists.
      if ((f.kind & kFieldDisabled) == 0) {
        add(boxOf(f.rect, window), Kind::Field);
      }
    }
  }
  if (!form.list.isNull()) {
    for (WORD i = 0; i < std::min(form.numLists, kMaxObjects); ++i) {
      const LISTTYPE l = (form.list + i).get().theList;
      if (l.visible != 0) {
        add(boxOf(l.rect, window), Kind::List);
      }
    }
  }
  return view;
}

}  // namespace simulator

/*
 * Walks the object arrays of the active form's record in simulated memory and turns their entries
 * into named boxes for the device. boundsView finds the shown form, then takes symbols from its
 * resource file and the keyboard focus from the LoadedForm. A Collector, holding references to the
 * window rectangle and the result, converts each rectangle and appends it, so the order of the
 * loops is the order of the objects.
 */
#include "simulator/bounds_view.h"

#include <algorithm>
#include <cstdio>

#include "scribant/rsc/model.h"
#include "simulator/gremlin_view.h"

namespace simulator {

namespace {

// Objects taken from one array at most: a record the program damaged may hold any count.
constexpr WORD kMaxObjects = 256;

using Kind = device::BoundsObject::Kind;

std::string hexId(WORD id) {
  // Six characters and the terminating null, as in "0x8003", fit in the eight bytes.
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", id);
  return text;
}

// The symbol the source gave the object of that ID, or its ID.
template <class Objects>
std::string symbolOf(const Objects* objects, WORD id) {
  // objects is null when no open resource file holds the form; then, as for an object without a
  // symbol, the ID stands in.
  if (objects != nullptr) {
    for (const auto& o : *objects) {
      if (o.id == id && !o.symbol.empty()) {
        return o.symbol;
      }
    }
  }
  return hexId(id);
}

class Collector {
 public:
  Collector(const scribant::Environment& env, const RECTANGLETYPE& window, device::Bounds& out)
      : env_(env), window_(window), out_(out) {}

  void add(Kind kind, const RECTANGLETYPE& rect, std::string symbol, bool current = false,
           bool focus = false) {
    const scribant::Box box = boxOf(rect, window_);
    // An object with no area is left out, so a zero or negative size never reaches pictureBox.
    if (box.width <= 0 || box.height <= 0) {
      return;
    }
    const PictureBox b = pictureBox(env_, box);
    out_.objects.push_back(
        device::BoundsObject{kind, b.x, b.y, b.width, b.height, std::move(symbol), current, focus});
  }

 private:
  const scribant::Environment& env_;
  const RECTANGLETYPE& window_;
  device::Bounds& out_;
};

}  // namespace

device::Bounds boundsView(const scribant::Environment& env) {
  device::Bounds bounds;
  if (env.notice()) {
    return bounds;
  }
  const std::optional<ShownForm> shown = shownForm(env);
  if (!shown) {
    return bounds;
  }
  const FORMTYPE& form = shown->form;
  const std::optional<scribant::Environment::FoundForm> found = env.findForm(shown->id);
  // source may be null although a form is shown, so each use below tests it first.
  const scribant::rsc::Form* source = found ? &found->file->forms[found->index] : nullptr;
  bounds.form = source != nullptr && !source->symbol.empty() ? source->symbol : hexId(shown->id);
  const scribant::LoadedForm* loaded = env.form(shown->id);
  const WORD focus = loaded != nullptr ? loaded->focus : 0;
  Collector c(env, shown->window, bounds);
  if (!form.control.isNull()) {
    // The count comes from memory the program can change: a numControls of 60000 still stops the
    // loop after 256 entries.
    for (WORD i = 0; i < std::min(form.numControls, kMaxObjects); ++i) {
      const ctlStruct ctl = (form.control + i).get().theControl;
      if (ctl.visible != 0) {
        // focus counts controls from 1, with 0 for none: the third control, at i = 2, is marked
        // when focus is 3.
        c.add(Kind::Control, ctl.rect, symbolOf(source ? &source->controls : nullptr, ctl.ctrlId),
              false, focus == i + 1);
      }
    }
  }
  if (!form.field.isNull()) {
    for (WORD i = 0; i < std::min(form.numFields, kMaxObjects); ++i) {
      const FIELDTYPE f = (form.field + i).get().theField;
      // Fields have no visible test here. currentField also counts from 1, so 0 marks none.
      c.add(Kind::Field, f.rect, symbolOf(source ? &source->fields : nullptr, f.userID),
            form.currentField == i + 1);
    }
  }
  if (!form.list.isNull()) {
    for (WORD i = 0; i < std::min(form.numLists, kMaxObjects); ++i) {
      const LISTTYPE l = (form.list + i).get().theList;
      if (l.visible != 0) {
        c.add(Kind::List, l.rect, symbolOf(source ? &source->lists : nullptr, l.listId));
      }
    }
  }
  if (!form.graphic.isNull()) {
    for (WORD i = 0; i < std::min(form.numGraphics, kMaxObjects); ++i) {
      const FRMGRAPHICTYPE g = (form.graphic + i).get();
      c.add(Kind::Graphic, g.rect, symbolOf(source ? &source->graphics : nullptr, g.userID));
    }
  }
  if (!form.canvas.isNull()) {
    for (WORD i = 0; i < std::min(form.numCanvases, kMaxObjects); ++i) {
      const FRMCANVASTYPE cv = (form.canvas + i).get();
      c.add(Kind::Canvas, cv.rect, symbolOf(source ? &source->canvases : nullptr, cv.userID));
    }
  }
  return bounds;
}

}  // namespace simulator

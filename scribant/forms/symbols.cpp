#include "scribant/forms/symbols.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "device/script_text.h"
#include "scribant/forms/fields.h"
#include "scribant/forms/list_layout.h"
#include "scribant/forms/lists.h"
#include "scribant/forms/view.h"
#include "scribant/nearest_names.h"
#include "scribant/rsc/model.h"

namespace scribant {

namespace {

// What a symbol of a resource file names.
enum class What { Form, Control, Field, List, Graphic, Canvas, StringTable, CanvasResource };

const char* nameOf(What what) {
  switch (what) {
    case What::Form:
      return "a form";
    case What::Control:
      return "control";
    case What::Field:
      return "field";
    case What::List:
      return "list";
    case What::Graphic:
      return "graphic";
    case What::Canvas:
      return "canvas";
    case What::StringTable:
      return "a string table";
    case What::CanvasResource:
      return "a canvas resource";
  }
  return "?";
}

bool onAForm(What what) {
  return what != What::Form && what != What::StringTable && what != What::CanvasResource;
}

std::string hex(WORD id) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(id));
  return text;
}

struct Definition {
  What what = What::Form;
  WORD id = 0;
  FORMID form = 0;                          // the form an object is on
  const std::string* formSymbol = nullptr;  // its symbol, kept by its resource file
};

// Calls f(symbol, definition) for every symbol the file defines, in the file's order.
template <class F>
void eachDefinition(const rsc::ResourceFile& file, F&& f) {
  for (const rsc::Form& form : file.forms) {
    f(form.symbol, Definition{What::Form, form.id, 0, nullptr});
    const auto on = [&](What what, const auto& objects) {
      for (const auto& o : objects) {
        f(o.symbol, Definition{what, o.id, form.id, &form.symbol});
      }
    };
    on(What::Control, form.controls);
    on(What::Field, form.fields);
    on(What::List, form.lists);
    on(What::Graphic, form.graphics);
    on(What::Canvas, form.canvases);
  }
  for (const rsc::StringTable& t : file.stringTables) {
    f(t.symbol, Definition{What::StringTable, t.id, 0, nullptr});
  }
  for (const rsc::CanvasResource& c : file.canvasResources) {
    f(c.symbol, Definition{What::CanvasResource, c.id, 0, nullptr});
  }
}

// The rect, relative to its form, of the form's object of that kind and ID, as its record holds
// it now.
std::optional<RECTANGLETYPE> rectOf(const LoadedForm& f, What what, WORD id) {
  const FORMTYPE form = f.record.get();
  switch (what) {
    case What::Control:
      for (WORD i = 1; i != 0 && i <= form.numControls; ++i) {
        const ctlStruct c = controlRecord(f, i).get();
        if (c.ctrlId == id) {
          return c.rect;
        }
      }
      break;
    case What::Field:
      for (WORD i = 1; i != 0 && i <= form.numFields; ++i) {
        const FIELDTYPE c = fieldRecord(f, i).get();
        if (c.userID == id) {
          return c.rect;
        }
      }
      break;
    case What::List:
      for (WORD i = 1; i != 0 && i <= form.numLists; ++i) {
        const LISTTYPE c = listRecord(f, i).get();
        if (c.listId == id) {
          return c.rect;
        }
      }
      break;
    case What::Graphic:
      for (WORD i = 0; i < form.numGraphics && !form.graphic.isNull(); ++i) {
        const FRMGRAPHICTYPE c = (form.graphic + i).get();
        if (c.userID == id) {
          return c.rect;
        }
      }
      break;
    case What::Canvas:
      for (WORD i = 0; i < form.numCanvases && !form.canvas.isNull(); ++i) {
        const FRMCANVASTYPE c = (form.canvas + i).get();
        if (c.userID == id) {
          return c.rect;
        }
      }
      break;
    case What::Form:
    case What::StringTable:
    case What::CanvasResource:
      break;
  }
  return std::nullopt;
}

// Where a symbol leads: the object found on the active form and its centre, or why nothing was
// found. The text saying what was found is made only when someone reads it.
struct Located {
  bool found = false;
  std::string why;  // when not found
  Definition definition;
  const LoadedForm* active = nullptr;
  Box box;  // the object's rect on the display
  Point centre;
  WORD item = 0;          // the list item whose row the centre is of; 0: the object itself
  std::string itemShown;  // its text, for the trace
};

Located refused(std::string why) {
  Located l;
  l.why = std::move(why);
  return l;
}

// "control 0x7001 of form Objects_FRM (0x7000)"
std::string objectText(const Definition& d) {
  return std::string(nameOf(d.what)) + " " + hex(d.id) + " of form " + *d.formSymbol + " (" +
         hex(d.form) + ")";
}

Located locate(const Environment& env, std::string_view symbol) {
  const std::vector<const rsc::ResourceFile*> files = env.resourceFiles();
  if (files.empty()) {
    return refused("no resource file is open, so no symbol is known");
  }
  const Window* window = env.window(env.activeWindow());
  const LoadedForm* active =
      window == nullptr || window->form == 0 ? nullptr : env.form(window->form);
  // The definition on the active form, if there is one; else the first, of the file opened last
  // (a source defines each symbol once, but files written otherwise may repeat one).
  std::optional<Definition> first, onActive;
  for (const rsc::ResourceFile* file : files) {
    eachDefinition(*file, [&](const std::string& s, const Definition& d) {
      if (s != symbol || onActive) {
        return;
      }
      if (!first) {
        first = d;
      }
      if (active != nullptr && onAForm(d.what) && d.form == active->id) {
        onActive = d;
      }
    });
  }
  // The texts of a refusal, and only they, name the symbol.
  const auto name = [symbol] { return std::string(symbol); };
  if (!first) {
    std::vector<std::string> all;
    for (const rsc::ResourceFile* file : files) {
      eachDefinition(*file, [&](const std::string& s, const Definition&) { all.push_back(s); });
    }
    const std::string near = nearestNames(symbol, all, std::max<std::size_t>(2, symbol.size() / 3));
    return refused("no open resource file defines " + name() +
                   (near.empty() ? std::string() : " (the nearest: " + near + ")"));
  }
  const Definition d = onActive ? *onActive : *first;
  if (!onAForm(d.what)) {
    return refused(name() + " is " + nameOf(d.what) + " (ID " + hex(d.id) +
                   "), not an object of a form");
  }
  if (active == nullptr) {
    return refused(name() + " is " + objectText(d) + ", and no form is active");
  }
  const auto activeName = [&] {
    return "the active form " + active->symbol + " (" + hex(active->id) + ")";
  };
  if (d.form != active->id) {
    return refused(name() + " is " + objectText(d) + ", not of " + activeName());
  }
  const std::optional<RECTANGLETYPE> rect = rectOf(*active, d.what, d.id);
  if (!rect) {
    return refused(name() + " is " + objectText(d) + ", but " + activeName() + " holds no " +
                   nameOf(d.what) + " of that ID now");
  }
  const Box box = onDisplay(windowBox(env, active->window), *rect);
  if (box.width <= 0 || box.height <= 0) {
    return refused(name() + " (" + objectText(d) + ") has no area to touch: its rect is " +
                   std::to_string(box.width) + " x " + std::to_string(box.height));
  }
  Located found;
  found.found = true;
  found.definition = d;
  found.active = active;
  found.box = box;
  found.centre = Point{box.x + box.width / 2, box.y + box.height / 2};
  return found;
}

// The picture's point must lie on the picture as the display is turned.
Located onPicture(const Environment& env, std::string_view symbol, Located l) {
  const machine::DisplayLayout picture = layoutOf(env.displayOrientation());
  const Point c = l.centre;
  if (c.x < 0 || c.y < 0 || c.x >= picture.width || c.y >= picture.height) {
    return refused(std::string(symbol) + " (" + objectText(l.definition) + ") has " +
                   (l.item != 0 ? "the centre of item " + std::to_string(l.item) + "'s row"
                                : std::string("its centre")) +
                   " at " + std::to_string(c.x) + "," + std::to_string(c.y) + ", off the " +
                   std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                   " picture");
  }
  return l;
}

// The text of a list's item as its record holds it.
std::string textOf(const Environment& env, const LISTTYPE& list, WORD item) {
  const TEXTPTRTYPE p = listItem(list, item);
  return p.ptr.isNull() ? std::string()
                        : env.machine().memory().readText(p.ptr.as<void>(), p.length);
}

// A list's text, in Latin-1, as a message shows it.
std::string shownText(std::string_view latin1) {
  return device::script::shown(device::script::utf8FromLatin1(latin1));
}

// The row of the list item a place names, on the list l found: the item must be one of the
// list's and shown in its rows now, as a person sees it.
Located itemRow(const Environment& env, const device::Place& place, Located l) {
  const Definition& d = l.definition;
  const std::string& symbol = place.symbol;
  if (d.what != What::List) {
    return refused(symbol + " is " + objectText(d) + ", not a list: it has no items");
  }
  // The list is there: its rect was found by its ID.
  const LISTTYPE list = listRecord(*l.active, listIndexOf(*l.active, d.id)).get();
  const std::string named = symbol + " (" + objectText(d) + ")";
  const WORD count = list.numItems;
  WORD item = 0;
  if (place.byText) {
    std::vector<std::string> texts;
    for (WORD i = 1; i != 0 && i <= count; ++i) {
      texts.push_back(textOf(env, list, i));
      if (item == 0 && texts.back() == place.itemText) {
        item = i;
      }
    }
    if (item == 0) {
      const std::string near =
          nearestNames(place.itemText, texts, std::max<std::size_t>(2, place.itemText.size() / 3));
      return refused(named + " has no item \"" + shownText(place.itemText) + "\"" +
                     (near.empty() ? std::string() : " (the nearest: " + shownText(near) + ")"));
    }
  } else {
    item = static_cast<WORD>(place.item);
    if (item > count) {
      return refused(named +
                     (count == 0
                          ? std::string(" has no items")
                          : " has " + std::to_string(count) + (count == 1 ? " item" : " items")) +
                     ": there is no item " + std::to_string(item));
    }
  }
  const ListLayout layout = layoutOf(l.box, list);
  const WORD top = list.topItem;
  const int r = static_cast<int>(item) - static_cast<int>(top);
  const Box row =
      top == 0 || r < 0 || r >= layout.rowCount
          ? Box{}
          : intersection(intersection(windowBox(env, l.active->window), l.box), layout.row(r));
  if (row.width <= 0 || row.height <= 0) {
    const int last = std::min<int>(top + layout.rowCount - 1, count);
    return refused("item " + std::to_string(item) + " of " + named +
                   " is scrolled out of view: the rows show items " + std::to_string(top) + " to " +
                   std::to_string(last));
  }
  l.item = item;
  l.itemShown = textOf(env, list, item);
  l.centre = Point{row.x + row.width / 2, row.y + row.height / 2};
  return l;
}

Located locate(const Environment& env, const device::Place& place) {
  Located l = locate(env, place.symbol);
  if (l.found && place.namesItem()) {
    l = itemRow(env, place, std::move(l));
  }
  return l.found ? onPicture(env, place.symbol, std::move(l)) : l;
}

std::string foundText(const Located& l) {
  const std::string centre =
      ", centre " + std::to_string(l.centre.x) + "," + std::to_string(l.centre.y);
  if (l.item != 0) {
    return "item " + std::to_string(l.item) + " (\"" + shownText(l.itemShown) + "\") of " +
           objectText(l.definition) + centre;
  }
  return objectText(l.definition) + centre;
}

}  // namespace

SymbolLookup locateSymbol(const Environment& env, const device::Place& place) {
  const Located l = locate(env, place);
  return SymbolLookup{l.found, l.centre, l.found ? foundText(l) : l.why};
}

SymbolLookup locateSymbol(const Environment& env, std::string_view symbol) {
  device::Place place;
  place.symbol = symbol;
  return locateSymbol(env, place);
}

device::SymbolLocator symbolLocator(Environment& env) {
  return [&env](const device::Place& place) {
    Located l = locate(env, place);
    if (!l.found) {
      return device::SymbolPlace{false, 0, 0, std::move(l.why)};
    }
    env.noteWhileWaiting([&] { return device::placeName(place) + ": " + foundText(l); });
    return device::SymbolPlace{true, l.centre.x, l.centre.y, {}};
  };
}

}  // namespace scribant

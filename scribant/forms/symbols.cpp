#include "scribant/forms/symbols.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "scribant/forms/fields.h"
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
  FORMID form = 0;  // the form an object is on
  std::string formSymbol;
};

// Every definition of the symbol in the file (a source defines each symbol once, but files
// written otherwise may repeat one), and every symbol the file defines.
void search(const rsc::ResourceFile& file, std::string_view symbol, std::vector<Definition>& found,
            std::vector<std::string>& all) {
  const auto consider = [&](const std::string& s, What what, WORD id, const rsc::Form* form) {
    all.push_back(s);
    if (s == symbol) {
      found.push_back(Definition{what, id, form == nullptr ? FORMID{0} : form->id,
                                 form == nullptr ? std::string() : form->symbol});
    }
  };
  for (const rsc::Form& f : file.forms) {
    consider(f.symbol, What::Form, f.id, nullptr);
    for (const rsc::Control& c : f.controls) {
      consider(c.symbol, What::Control, c.id, &f);
    }
    for (const rsc::Field& c : f.fields) {
      consider(c.symbol, What::Field, c.id, &f);
    }
    for (const rsc::List& c : f.lists) {
      consider(c.symbol, What::List, c.id, &f);
    }
    for (const rsc::Graphic& c : f.graphics) {
      consider(c.symbol, What::Graphic, c.id, &f);
    }
    for (const rsc::Canvas& c : f.canvases) {
      consider(c.symbol, What::Canvas, c.id, &f);
    }
  }
  for (const rsc::StringTable& t : file.stringTables) {
    consider(t.symbol, What::StringTable, t.id, nullptr);
  }
  for (const rsc::CanvasResource& c : file.canvasResources) {
    consider(c.symbol, What::CanvasResource, c.id, nullptr);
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

SymbolLookup refused(std::string why) {
  return SymbolLookup{false, {}, std::move(why)};
}

}  // namespace

SymbolLookup locateSymbol(const Environment& env, std::string_view symbol) {
  const std::string name(symbol);
  std::vector<Definition> found;
  std::vector<std::string> all;
  const std::vector<const rsc::ResourceFile*> files = env.resourceFiles();
  for (const rsc::ResourceFile* file : files) {
    search(*file, symbol, found, all);
  }
  if (files.empty()) {
    return refused("no resource file is open, so no symbol is known");
  }
  if (found.empty()) {
    const std::string near = nearestNames(symbol, all, std::max<std::size_t>(2, name.size() / 3));
    return refused("no open resource file defines " + name +
                   (near.empty() ? std::string() : " (the nearest: " + near + ")"));
  }

  const Window* window = env.window(env.activeWindow());
  const LoadedForm* active =
      window == nullptr || window->form == 0 ? nullptr : env.form(window->form);
  // The definition on the active form, if there is one; else the one of the file opened last.
  const Definition* d = &found.front();
  for (const Definition& each : found) {
    if (active != nullptr && onAForm(each.what) && each.form == active->id) {
      d = &each;
      break;
    }
  }
  if (!onAForm(d->what)) {
    return refused(name + " is " + nameOf(d->what) + " (ID " + hex(d->id) +
                   "), not an object of a form");
  }
  const std::string what = std::string(nameOf(d->what)) + " " + hex(d->id) + " of form " +
                           d->formSymbol + " (" + hex(d->form) + ")";
  if (active == nullptr) {
    return refused(name + " is " + what + ", and no form is active");
  }
  const std::string activeName = "the active form " + active->symbol + " (" + hex(active->id) + ")";
  if (d->form != active->id) {
    return refused(name + " is " + what + ", not of " + activeName);
  }
  const std::optional<RECTANGLETYPE> rect = rectOf(*active, d->what, d->id);
  if (!rect) {
    return refused(name + " is " + what + ", but " + activeName + " holds no " + nameOf(d->what) +
                   " of that ID now");
  }
  const Box box = onDisplay(windowBox(env, active->window), *rect);
  if (box.width <= 0 || box.height <= 0) {
    return refused(name + " (" + what + ") has no area to touch: its rect is " +
                   std::to_string(box.width) + " x " + std::to_string(box.height));
  }
  const Point centre{box.x + box.width / 2, box.y + box.height / 2};
  const machine::DisplayLayout picture = layoutOf(env.displayOrientation());
  if (centre.x < 0 || centre.y < 0 || centre.x >= picture.width || centre.y >= picture.height) {
    return refused(name + " (" + what + ") has its centre at " + std::to_string(centre.x) + "," +
                   std::to_string(centre.y) + ", off the " + std::to_string(picture.width) + "x" +
                   std::to_string(picture.height) + " picture");
  }
  return SymbolLookup{
      true, centre, what + ", centre " + std::to_string(centre.x) + "," + std::to_string(centre.y)};
}

device::SymbolLocator symbolLocator(Environment& env) {
  return [&env](const std::string& symbol) {
    const SymbolLookup found = locateSymbol(env, symbol);
    if (found.found) {
      env.noteWhileWaiting([&] { return symbol + ": " + found.text; });
    }
    return device::SymbolPlace{found.found, found.centre.x, found.centre.y, found.text};
  };
}

}  // namespace scribant

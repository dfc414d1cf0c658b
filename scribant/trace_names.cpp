#include "scribant/trace_names.h"

#include <string_view>

#include "scribant/environment.h"
#include "scribant/rsc/model.h"
#include "scribant/service_call.h"
#include "scribant/trace.h"

namespace scribant {

namespace {

// What an ID stands for.
enum class Named : std::uint8_t { Form, Control, Field, List };

const rsc::Form* sourceForm(const Environment& env, FORMID id) {
  const std::optional<Environment::FoundForm> found = id == 0 ? std::nullopt : env.findForm(id);
  return found ? &found->file->forms[found->index] : nullptr;
}

template <class Objects>
std::string symbolIn(const Objects& objects, WORD id) {
  for (const auto& o : objects) {
    if (o.id == id) {
      return o.symbol;
    }
  }
  return {};
}

// The symbol of the form's object of that kind and ID, as its source gave it.
std::string objectSymbol(const Environment& env, FORMID form, Named what, WORD id) {
  const rsc::Form* source = sourceForm(env, form);
  if (source == nullptr || id == 0) {
    return {};
  }
  switch (what) {
    case Named::Form:
      return source->symbol;
    case Named::Control:
      return symbolIn(source->controls, id);
    case Named::Field:
      return symbolIn(source->fields, id);
    case Named::List:
      return symbolIn(source->lists, id);
  }
  return {};
}

// The form shown in a window, 0 for none.
FORMID formIn(const Environment& env, WORD window) {
  const Window* w = env.window(window);
  return w == nullptr ? 0 : w->form;
}

// A name that says an ID stands for a form or an object: of an argument, or of the service whose
// result it is.
struct IdName {
  std::string_view name;
  Named what;
};
constexpr IdName kIdArguments[] = {
    {"formId", Named::Form},
    {"controlId", Named::Control},
    {"fieldId", Named::Field},
    {"listId", Named::List},
};
constexpr IdName kIdResults[] = {
    {"FRMGETFORMID", Named::Form},
    {"FRMGETCONTROLID", Named::Control},
    {"FRMGETFIELDID", Named::Field},
};

// The symbol of an ID that stands for `what`, the objects being the window's form's.
std::string symbolOf(const Environment& env, Named what, WORD id, WORD window) {
  return what == Named::Form ? formSymbol(env, id)
                             : objectSymbol(env, formIn(env, window), what, id);
}

}  // namespace

std::string formSymbol(const Environment& env, FORMID id) {
  const rsc::Form* source = sourceForm(env, id);
  return source == nullptr ? std::string() : source->symbol;
}

std::string eventSymbol(const Environment& env, const EVENTTYPE& e) {
  const SWORD type = e.eType;
  if (type > 20) {
    return formSymbol(env, e.data1);
  }
  Named what = Named::Control;
  switch (type) {
    case ctlEnterEvent:
    case ctlSelectEvent:
    case ctlExitEvent:
    case ctlRepeatEvent:
      break;
    case fldEnterEvent:
    case fldChangedEvent:
      what = Named::Field;
      break;
    case lstEnterEvent:
    case lstSelectEvent:
      what = Named::List;
      break;
    default:
      return {};
  }
  return objectSymbol(env, formIn(env, env.activeWindow()), what, e.data1);
}

void nameIds(const Environment& env, const ServiceCall& call, TraceEntry& entry) {
  const gate::ServiceSignature& s = call.signature();
  WORD window = 0;
  for (std::size_t i = 0; i < s.argCount; ++i) {
    if (s.argName(i) == "window") {
      window = call.word(i);
    }
  }
  for (std::size_t i = 0; i < s.argCount; ++i) {
    for (const IdName& a : kIdArguments) {
      if (s.argName(i) == a.name) {
        if (std::string symbol = symbolOf(env, a.what, call.word(i), window); !symbol.empty()) {
          entry.symbols.emplace_back(std::string(a.name), std::move(symbol));
        }
      }
    }
  }
  for (const IdName& r : kIdResults) {
    if (r.name == s.name && !entry.result.empty()) {
      const WORD id = call.machine().regs().ax;
      if (std::string symbol = symbolOf(env, r.what, id, window); !symbol.empty()) {
        entry.symbols.emplace_back(std::string(), std::move(symbol));
      }
    }
  }
}

}  // namespace scribant

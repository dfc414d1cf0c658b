// Editing fields in the form manager's default handling: the pen makes a field current and
// puts the insertion point where it touched; keys edit the current field and Tab moves from
// field to field. Every change redraws the field whole, so the display always shows exactly
// what its records hold.
#pragma once

#include "scribant/environment.h"
#include "scribant/service_call.h"

namespace scribant {

// The pen going down on the form at a point of the display: true when it went down on an
// enabled, editable field (which is then current, and fldEnterEvent queued).
bool penDownOnField(Environment& env, ServiceCall& call, LoadedForm& form, const EVENTTYPE& e);

// A key for the active form's fields: true when a field took it. Keys a field does not take are
// left to the keyboard user interface.
bool keyForField(Environment& env, ServiceCall& call, const EVENTTYPE& e);

}  // namespace scribant

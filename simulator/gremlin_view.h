// What the gremlins see of the panel: the active form's controls, fields and lists, or the
// buttons of a notice that waits, found as the program's view of the form would find them,
// through the records in the environment's memory (the window record, the form record and its
// object arrays), and placed on the picture the device shows.
#pragma once

#include "device/gremlins.h"
#include "scribant/environment.h"

namespace simulator {

device::GremlinView gremlinView(const scribant::Environment& env);

// The form of the active window, or 0 when none is active.
FORMID activeForm(const scribant::Environment& env);

}  // namespace simulator

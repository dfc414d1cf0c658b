// The bounds of the active form's objects for a device to draw over the display (device/bounds.h),
// found as the gremlins find their targets: through the records in the environment's memory (the
// active window's record, its form record and the form's object arrays), which are the truth
// about where the objects are now, with the symbols the open resource files give them. Nothing
// is written anywhere.
#pragma once

#include "device/bounds.h"
#include "scribant/environment.h"

namespace simulator {

// The active form's controls and lists that are shown, its fields, graphics and canvases, in the
// form's order; none while a notice waits for an answer or no form is shown.
device::Bounds boundsView(const scribant::Environment& env);

}  // namespace simulator

// The built-in fonts; their definitions are generated from the console fonts at build time.
#pragma once

#include "scribant/gfx/font.h"

namespace scribant::gfx::detail {

extern const Font kStandardFont;
extern const Font kBoldFont;
extern const Font kLargeFont;

}  // namespace scribant::gfx::detail

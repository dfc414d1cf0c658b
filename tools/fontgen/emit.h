// The C++ source that holds the display's built-in fonts.
#pragma once

#include <string>
#include <vector>

#include "tools/fontgen/psf.h"

namespace fontgen {

struct NamedFont {
  std::string variable;  // the name of the scribant::gfx::detail::Font it defines
  Latin1Font font;
};

// A translation unit that defines each font as `const scribant::gfx::Font` in
// scribant::gfx::detail, as declared in scribant/gfx/font_data.h.
std::string emitFontSource(const std::vector<NamedFont>& fonts);

}  // namespace fontgen

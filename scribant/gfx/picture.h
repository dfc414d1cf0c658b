// Pictures: a 1 bit-a-pixel image put on a surface as it is, ink and paper both.
#pragma once

#include "scribant/gfx/painter.h"
#include "scribant/gfx/surface.h"

namespace scribant::gfx {

// Puts the picture with its top-left pixel at (x, y): every pixel of the picture that falls in
// the painter's clip becomes the picture's pixel, ink or paper (unlike text, which only adds
// ink). Nothing outside the clip changes.
void drawPicture(Painter& painter, int x, int y, const Surface& picture);

}  // namespace scribant::gfx

// What the terminal view says while the terminal is too small for the picture: how large it is,
// how large it must be, and how to get out. The lines fit the terminal, so that on any size the
// size it needs can be read: the whole message wrapped at spaces where it fits, else a shorter
// one, and on the smallest terminals only the size needed, broken where it must be.
#pragma once

#include <string>
#include <vector>

#include "device/terminal/layout.h"

namespace device::terminal {

// The lines to show on a terminal of the size (columns x rows) that is too small for a picture
// of pictureWidth x pictureHeight; none longer than the columns, no more of them than the rows.
std::vector<std::string> tooSmallMessage(Cell terminal, int pictureWidth, int pictureHeight);

}  // namespace device::terminal

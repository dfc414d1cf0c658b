// Pictures for canvases: PNG files read into the 1 bit-a-pixel images of the resource format,
// and written back out for the dump.
//
// Any PNG is read (1 to 16 bits, grey, colour or a palette, with or without transparency,
// interlaced or not) as 8-bit RGBA: samples as they stand (16-bit ones scaled to 8 bits),
// converted to sRGB only when the file carries gamma or colour space information. A pixel
// becomes ink when it is at least half opaque (alpha 128 or more of 255) and darker than middle
// grey: 299 R + 587 G + 114 B below 128000. Every other pixel, transparent ones included, is
// paper.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scribant/rsc/model.h"

namespace rc {

// The image of a PNG file's bytes; nothing, with why set, when they are not a PNG, are damaged,
// or hold more than maxSide pixels either way (refused before it is decoded).
std::optional<scribant::rsc::Image> decodePicture(std::span<const std::uint8_t> bytes, int maxSide,
                                                  std::string& why);

// The image as a 1-bit grey PNG, ink black on white; the same image always gives the same
// bytes.
std::vector<std::uint8_t> encodePicture(const scribant::rsc::Image& image);

}  // namespace rc

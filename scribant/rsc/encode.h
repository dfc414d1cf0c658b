// Storing a resource file: the model as the bytes of a plain resource file.
#pragma once

#include <cstdint>
#include <vector>

#include "scribant/rsc/model.h"

namespace scribant::rsc {

// The bytes of a plain resource file of the current version. Throws FormatError when the model
// cannot be stored: a zero or repeated ID, a text or list longer than its length field holds, a
// control kind this version does not know, a file larger than 4 GiB.
std::vector<std::uint8_t> encode(const ResourceFile& file);

}  // namespace scribant::rsc

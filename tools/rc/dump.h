// A decoded resource file shown readably: as a source in the resource language, which compiles
// back to the same file when its symbols are valid.
#pragma once

#include <string>

#include "scribant/rsc/decode.h"
#include "scribant/rsc/model.h"

namespace rc {

std::string dumpSource(const scribant::rsc::ResourceFile& file);

// The source with a comment first that tells the version and where the block lies.
std::string dumpText(const scribant::rsc::ResourceFile& file,
                     const scribant::rsc::BlockInfo& block);

}  // namespace rc

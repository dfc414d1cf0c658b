// A decoded resource file shown readably: as a source in the resource language, which compiles
// back to the same file when its symbols are valid.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "scribant/rsc/decode.h"
#include "scribant/rsc/model.h"

namespace rc {

// Puts a canvas's picture where the dump's source can name it: given the picture and a file
// name made from the canvas's symbol (or its ID), it answers the path the source is to write,
// or nothing when the picture is not written out.
using ImageWriter = std::function<std::optional<std::string>(const scribant::rsc::Image& image,
                                                             const std::string& fileName)>;

// Without an image writer, each picture is named by its file name and a comment says that it
// was not written.
std::string dumpSource(const scribant::rsc::ResourceFile& file, const ImageWriter& images = {});

// The source with a comment first that tells the version and where the block lies.
std::string dumpText(const scribant::rsc::ResourceFile& file, const scribant::rsc::BlockInfo& block,
                     const ImageWriter& images = {});

}  // namespace rc

// The resource compiler: a source in the resource language (docs/resource-language.md) becomes
// the model of a resource file, the symbols for the header, and every fault found.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scribant/rsc/model.h"
#include "tools/rc/diagnostic.h"

namespace rc {

struct Symbol {
  std::string name;
  std::uint16_t id = 0;
  Location at;
};

struct Compiled {
  scribant::rsc::ResourceFile file;  // meaningful only when ok()
  std::vector<Symbol> symbols;       // in source order
  // The first ErrorList::kKept errors in source order, and how many there are in all.
  std::vector<Diagnostic> errors;
  std::size_t errorCount = 0;
  bool ok() const { return errorCount == 0; }
};

// Reads the picture a source names (`image "FILE.png"`, the name as the source writes it): the
// image, or nothing with why set to what is wrong ("cannot read ...: No such file or directory",
// "not a PNG file", ...).
using ImageReader =
    std::function<std::optional<scribant::rsc::Image>(const std::string& name, std::string& why)>;

// Without an image reader, a source that names a picture is refused.
Compiled compile(std::string_view source, const ImageReader& images = {});

}  // namespace rc

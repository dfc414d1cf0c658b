// The resource compiler: a source in the resource language (docs/resource-language.md) becomes
// the model of a resource file, the symbols for the header, and every fault found.
#pragma once

#include <cstdint>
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
  std::vector<Diagnostic> errors;    // in source order
  bool ok() const { return errors.empty(); }
};

Compiled compile(std::string_view source);

}  // namespace rc

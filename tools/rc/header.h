// The C++ header of a source's symbols and IDs, which the program includes so that every ID is
// written once, in the resource source.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tools/rc/compiler.h"

namespace rc {

// sourceName is the source's path as it is to be shown in the header's first comment.
std::string headerText(std::span<const Symbol> symbols, std::string_view sourceName);

}  // namespace rc

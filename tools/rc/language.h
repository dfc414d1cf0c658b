// The words of the resource language that name values: control kinds, fonts, frames and text
// justifications, in both directions (the compiler reads them, the dump writes them).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scribant/rsc/model.h"

namespace rc {

struct Word {
  std::string_view name;
  std::uint16_t value;
};

std::span<const Word> controlKindWords();  // button pushbutton checkbox repeatbutton
std::span<const Word> fontWords();         // standard bold large
std::span<const Word> frameWords();        // none rectangle bold rounded popup
std::span<const Word> justifyWords();      // center centre left right
std::span<const Word> patternWords();      // solid current grey gray

std::optional<std::uint16_t> lookUp(std::span<const Word> words, std::string_view name);
// The word for a value, or the value as a decimal number when no word names it.
std::string nameOf(std::span<const Word> words, std::uint16_t value);
// "standard, bold, large"
std::string listOf(std::span<const Word> words);

// Why a name cannot be a symbol, or nothing when it can: a letter or '_', then letters, digits
// and '_', and not a C++ keyword or reserved name (symbols become names in the C++ header).
std::optional<std::string> symbolFault(std::string_view name);
bool isCppKeyword(std::string_view name);

}  // namespace rc

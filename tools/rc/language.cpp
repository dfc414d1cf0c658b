/*
 * Holds constant tables that pair words with numbers, and the rules for symbol names. Each
 * accessor hands out a span over a table that lives as long as the program, and lookUp, nameOf and
 * listOf work on whichever span they are given. Searches run from the front, so the order of a
 * table's entries decides which spelling is written back.
 */
#include "tools/rc/language.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace rc {

namespace {

constexpr std::array kControlKinds{Word{"button", 0}, Word{"pushbutton", 1}, Word{"checkbox", 2},
                                   Word{"repeatbutton", 3}};
constexpr std::array kFonts{Word{"standard", 0}, Word{"bold", 1}, Word{"large", 2}};
constexpr std::array kFrames{Word{"none", 0}, Word{"rectangle", 1}, Word{"bold", 2},
                             Word{"rounded", 3}, Word{"popup", 4}};
// The first word of a value is the one written back.
constexpr std::array kJustify{Word{"center", 0}, Word{"centre", 0}, Word{"left", 1},
                              Word{"right", 2}};
// Both spellings of 2 are read; "grey" stands first, so it is the one written back.
constexpr std::array kPatterns{Word{"solid", 0}, Word{"current", 1}, Word{"grey", 2},
                               Word{"gray", 2}};

// The list is searched from end to end, so its order is free. Words such as final and override are
// absent because C++ allows them as identifiers.
constexpr std::string_view kCppKeywords[] = {
    "alignas",       "alignof",     "and",
    "and_eq",        "asm",         "auto",
    "bitand",        "bitor",       "bool",
    "break",         "case",        "catch",
    "char",          "char8_t",     "char16_t",
    "char32_t",      "class",       "compl",
    "concept",       "const",       "consteval",
    "constexpr",     "constinit",   "const_cast",
    "continue",      "co_await",    "co_return",
    "co_yield",      "decltype",    "default",
    "delete",        "do",          "double",
    "dynamic_cast",  "else",        "enum",
    "explicit",      "export",      "extern",
    "false",         "float",       "for",
    "friend",        "goto",        "if",
    "inline",        "int",         "long",
    "mutable",       "namespace",   "new",
    "noexcept",      "not",         "not_eq",
    "nullptr",       "operator",    "or",
    "or_eq",         "private",     "protected",
    "public",        "register",    "reinterpret_cast",
    "requires",      "return",      "short",
    "signed",        "sizeof",      "static",
    "static_assert", "static_cast", "struct",
    "switch",        "template",    "this",
    "thread_local",  "throw",       "true",
    "try",           "typedef",     "typeid",
    "typename",      "union",       "unsigned",
    "using",         "virtual",     "void",
    "volatile",      "wchar_t",     "while",
    "xor",           "xor_eq",
};

// '_' counts as a letter. Plain ASCII ranges keep the locale out of it and refuse the bytes of
// accented letters.
bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::span<const Word> controlKindWords() {
  return kControlKinds;
}
std::span<const Word> fontWords() {
  return kFonts;
}
std::span<const Word> frameWords() {
  return kFrames;
}
std::span<const Word> justifyWords() {
  return kJustify;
}
std::span<const Word> patternWords() {
  return kPatterns;
}

// Matches byte for byte: "bold" is found among the fonts, "Bold" is not.
std::optional<std::uint16_t> lookUp(std::span<const Word> words, std::string_view name) {
  for (const Word& w : words) {
    if (w.name == name) {
      return w.value;
    }
  }
  return std::nullopt;
}

// Returns the first match, so 3 among the frames gives "rounded". A value without a word, such as
// 9, becomes "9", which keeps it from being lost.
std::string nameOf(std::span<const Word> words, std::uint16_t value) {
  for (const Word& w : words) {
    if (w.value == value) {
      return std::string(w.name);
    }
  }
  return std::to_string(value);
}

// Second spellings are listed as well: the justifications give "center, centre, left, right".
std::string listOf(std::span<const Word> words) {
  std::string out;
  for (const Word& w : words) {
    out += out.empty() ? "" : ", ";
    out += w.name;
  }
  return out;
}

bool isCppKeyword(std::string_view name) {
  return std::find(std::begin(kCppKeywords), std::end(kCppKeywords), name) !=
         std::end(kCppKeywords);
}

// Tests shape, then keywords, then reserved names, and reports the first that fails: "2nd" fails
// on shape, "class" as a keyword, "a__b" and "_Big" as reserved. The test for an empty name must
// come first, since name[0] is read right after it.
std::optional<std::string> symbolFault(std::string_view name) {
  if (name.empty() || !isLetter(name[0]) ||
      !std::all_of(name.begin(), name.end(), [](char c) { return isLetter(c) || isDigit(c); })) {
    return "a symbol is a letter or '_' followed by letters, digits and '_'";
  }
  if (isCppKeyword(name)) {
    return "a symbol must not be a C++ keyword";
  }
  // The size test guards name[1], so a lone "_" passes.
  if (name.find("__") != std::string_view::npos ||
      (name.size() > 1 && name[0] == '_' && name[1] >= 'A' && name[1] <= 'Z')) {
    return "names with '__' or starting with '_' and a capital are reserved in C++";
  }
  return std::nullopt;
}

}  // namespace rc

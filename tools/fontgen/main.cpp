// fontgen: makes the C++ source of the display's built-in fonts from console font files.
//
//   fontgen --output FILE.cpp --font VARIABLE=PATH [--font VARIABLE=PATH ...]
//
// Each PATH is a PSF1 or PSF2 font, plain or gzip-compressed, with or without a unicode table.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fontgen/emit.h"
#include "tools/fontgen/psf.h"

namespace {

// Derives from std::runtime_error so that the one handler in main() reports it like any other
// failure.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool isIdentifier(std::string_view s) {
  // The empty test must come first, because s[0] does not exist in an empty view.
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) {
    return false;
  }
  for (const char c : s) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) {
      return false;
    }
  }
  return true;
}

// The arguments are parsed and the fonts loaded before the output is touched, so a bad option or
// font leaves an existing file as it was.
int run(int argc, char** argv) {
  std::filesystem::path output;
  std::vector<fontgen::NamedFont> fonts;
  std::set<std::string> variables;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Checked once for both options, which makes the ++i in either branch stay within argv.
    if ((arg == "--output" || arg == "--font") && i + 1 >= argc) {
      throw UsageError("argument " + std::to_string(i) + ": " + std::string(arg) +
                       " needs a value");
    }
    if (arg == "--output") {
      output = argv[++i];
    } else if (arg == "--font") {
      const std::string_view spec = argv[++i];
      // Splits at the first '=', so the path may contain more: A=b=c.psf gives A and b=c.psf. An
      // empty name gets past this test and is refused by isIdentifier().
      const auto eq = spec.find('=');
      if (eq == std::string_view::npos || eq + 1 == spec.size()) {
        throw UsageError("argument " + std::to_string(i) + ": '" + std::string(spec) +
                         "' is not VARIABLE=PATH");
      }
      const std::string variable(spec.substr(0, eq));
      // insert() runs only for a valid name and reports false for a repeated one, so no variable
      // is defined twice.
      if (!isIdentifier(variable) || !variables.insert(variable).second) {
        throw UsageError("argument " + std::to_string(i) + ": '" + variable +
                         "' is not a new C++ identifier");
      }
      const std::filesystem::path path(spec.substr(eq + 1));
      fonts.push_back(
          {variable, fontgen::toLatin1(fontgen::loadPsf(path), fontgen::fontName(path))});
    } else {
      throw UsageError("argument " + std::to_string(i) + ": unknown option '" + std::string(arg) +
                       "'");
    }
  }
  if (output.empty() || fonts.empty()) {
    throw UsageError("usage: fontgen --output FILE.cpp --font VARIABLE=PATH [--font ...]");
  }
  // Written beside the target and renamed, so that an interrupted run leaves no half file.
  const std::filesystem::path partial = output.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << fontgen::emitFontSource(fonts);
    // Closing flushes the buffer, so the test below also catches a late write error, as well as a
    // failed open.
    out.close();
    if (!out) {
      throw std::runtime_error(partial.string() + ": cannot write");
    }
  }
  // Replaces an existing target; a failure throws and is reported by main().
  std::filesystem::rename(partial, output);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "fontgen: " << e.what() << "\n";
    return 1;
  }
}

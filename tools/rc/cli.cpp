#include "tools/rc/cli.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "scribant/rsc/appended.h"
#include "scribant/rsc/decode.h"
#include "scribant/rsc/encode.h"
#include "scribant/rsc/errors.h"
#include "scribant/rsc/format.h"
#include "tools/rc/compiler.h"
#include "tools/rc/dump.h"
#include "tools/rc/files.h"
#include "tools/rc/header.h"

namespace rc {

namespace {

namespace rsc = scribant::rsc;

constexpr std::string_view kUsage =
    "usage: latchet-rc SOURCE [-o OUT.rsc] [--header OUT.h] [--append PROGRAM]\n"
    "       latchet-rc --dump FILE\n"
    "       latchet-rc --help | --version\n"
    "\n"
    "Compiles a resource source into a resource file.\n"
    "  -o OUT.rsc         write the resource file\n"
    "  --header OUT.h     write the C++ header of the source's symbols and IDs\n"
    "                     (either is written only when its contents change)\n"
    "  --append PROGRAM   append the resources to PROGRAM in place, replacing resources\n"
    "                     appended to it before\n"
    "  --dump FILE        show a resource file, plain or appended to a program, as a source\n"
    "Nothing is written when the source has errors.\n";

struct Options {
  std::string source;
  std::optional<std::string> output, header, append, dump;
};

struct UsageError {
  std::string message;
};

Options parse(std::span<const std::string> args) {
  Options o;
  bool haveSource = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&](std::optional<std::string>& slot) {
      if (slot) {
        throw UsageError{"'" + a + "' is given twice"};
      }
      if (i + 1 == args.size()) {
        throw UsageError{"'" + a + "' needs a file name"};
      }
      slot = args[++i];
    };
    if (a == "-o") {
      value(o.output);
    } else if (a == "--header") {
      value(o.header);
    } else if (a == "--append") {
      value(o.append);
    } else if (a == "--dump") {
      value(o.dump);
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError{"unknown option '" + a + "'"};
    } else if (haveSource) {
      throw UsageError{"more than one source given ('" + o.source + "' and '" + a + "')"};
    } else {
      o.source = a;
      haveSource = true;
    }
  }
  if (o.dump) {
    if (haveSource || o.output || o.header || o.append) {
      throw UsageError{"'--dump' takes a file and no other arguments"};
    }
    return o;
  }
  if (!haveSource) {
    throw UsageError{"no source given"};
  }
  if (!o.output && !o.header && !o.append) {
    throw UsageError{"nothing to do: give -o, --header or --append"};
  }
  return o;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec) &&
         !ec;
}

int dump(const std::string& path, std::ostream& out, std::ostream& err) {
  std::string why;
  const auto bytes = readFile(path, why);
  if (!bytes) {
    err << "latchet-rc: cannot read '" << path << "': " << why << "\n";
    return 1;
  }
  const rsc::DecodeResult decoded = rsc::decode(*bytes);
  if (!decoded) {
    err << path << ": error: " << rsc::toString(decoded.error().kind) << ": "
        << decoded.error().message << "\n";
    return 1;
  }
  out << dumpText(decoded.file(), decoded.block());
  return 0;
}

int build(const Options& o, std::ostream& err) {
  for (const auto* target : {&o.output, &o.header, &o.append}) {
    if (*target && sameFile(**target, o.source)) {
      err << "latchet-rc: '" << **target << "' is the source itself\n";
      return 2;
    }
  }
  std::string why;
  const auto source = readFile(o.source, why);
  if (!source) {
    err << "latchet-rc: cannot read '" << o.source << "': " << why << "\n";
    return 1;
  }
  const Compiled compiled =
      compile(std::string_view(reinterpret_cast<const char*>(source->data()), source->size()));
  if (!compiled.ok()) {
    for (const Diagnostic& d : compiled.errors) {
      err << formatDiagnostic(o.source, d) << "\n";
    }
    err << "latchet-rc: " << compiled.errors.size()
        << (compiled.errors.size() == 1 ? " error" : " errors") << "; nothing written\n";
    return 1;
  }

  // Everything is prepared before the first file is written.
  std::vector<std::uint8_t> block, program;
  try {
    block = rsc::encode(compiled.file);
  } catch (const rsc::FormatError& e) {
    err << o.source << ": error: " << e.what() << "\n";
    return 1;
  }
  if (o.append) {
    const auto bytes = readFile(*o.append, why);
    if (!bytes) {
      err << "latchet-rc: cannot read '" << *o.append << "': " << why << "\n";
      return 1;
    }
    try {
      program = rsc::appendTo(*bytes, block);
    } catch (const rsc::FormatError& e) {
      err << "latchet-rc: cannot append to '" << *o.append << "': " << e.what() << "\n";
      return 1;
    }
  }
  // A file whose contents would not change is left alone, so that what depends on it is not
  // rebuilt.
  const auto changes = [&](const std::string& path, std::span<const std::uint8_t> bytes) {
    std::string ignored;
    const auto existing = readFile(path, ignored);
    return !existing || !std::equal(existing->begin(), existing->end(), bytes.begin(), bytes.end());
  };
  const std::string header = o.header ? headerText(compiled.symbols, o.source) : std::string();
  const std::span headerBytes(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());

  const auto write = [&](const std::string& path, std::span<const std::uint8_t> bytes,
                         const std::string& keepModeOf) {
    if (!writeFile(path, bytes, why, keepModeOf)) {
      err << "latchet-rc: cannot write '" << path << "': " << why << "\n";
      return false;
    }
    return true;
  };
  if (o.output && changes(*o.output, block) && !write(*o.output, block, {})) {
    return 1;
  }
  if (o.header && changes(*o.header, headerBytes) && !write(*o.header, headerBytes, {})) {
    return 1;
  }
  if (o.append && !write(*o.append, program, *o.append)) {
    return 1;
  }
  return 0;
}

}  // namespace

int run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (std::any_of(args.begin(), args.end(),
                  [](const std::string& a) { return a == "--help" || a == "-h"; })) {
    out << kUsage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "latchet-rc, resource format " << rsc::format::kMajor << "." << rsc::format::kMinor
        << "\n";
    return 0;
  }
  Options options;
  try {
    options = parse(args);
  } catch (const UsageError& e) {
    err << "latchet-rc: " << e.message << "\ntry 'latchet-rc --help'\n";
    return 2;
  }
  return options.dump ? dump(*options.dump, out, err) : build(options, err);
}

}  // namespace rc

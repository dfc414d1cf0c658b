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
#include "tools/rc/picture.h"

namespace rc {

namespace {

namespace rsc = scribant::rsc;

constexpr std::string_view kUsage =
    "usage: latchet-rc SOURCE [-o OUT.rsc] [--header OUT.h] [--append PROGRAM]\n"
    "                         [--depfile OUT.d]\n"
    "       latchet-rc --dump FILE [--images DIR]\n"
    "       latchet-rc --help | --version\n"
    "\n"
    "Compiles a resource source into a resource file.\n"
    "  -o OUT.rsc         write the resource file\n"
    "  --header OUT.h     write the C++ header of the source's symbols and IDs\n"
    "                     (either is written only when its contents change)\n"
    "  --append PROGRAM   append the resources to PROGRAM in place, replacing resources\n"
    "                     appended to it before\n"
    "  --depfile OUT.d    write the files the output depends on (the source and its\n"
    "                     images), as a rule for make or ninja\n"
    "  --dump FILE        show a resource file, plain or appended to a program, as a source\n"
    "  --images DIR       with --dump: write the canvases' pictures into DIR as PNG files\n"
    "Images are named relative to the source's directory. Nothing is written when the source\n"
    "has errors.\n";

struct Options {
  std::string source;
  std::optional<std::string> output, header, append, dump, depfile, images;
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
    } else if (a == "--depfile") {
      value(o.depfile);
    } else if (a == "--images") {
      value(o.images);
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
    if (haveSource || o.output || o.header || o.append || o.depfile) {
      throw UsageError{"'--dump' takes a file and no other arguments but '--images'"};
    }
    return o;
  }
  if (o.images) {
    throw UsageError{"'--images' goes with '--dump'"};
  }
  if (!haveSource) {
    throw UsageError{"no source given"};
  }
  if (!o.output && !o.header && !o.append) {
    throw UsageError{"nothing to do: give -o, --header or --append"};
  }
  if (o.depfile && !o.output && !o.header) {
    throw UsageError{"'--depfile' needs -o or --header, the output its rule is for"};
  }
  return o;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec) &&
         !ec;
}

// Writes the dump's pictures into the directory, each as the PNG of its file name; the source
// names them by the directory's path as given.
class PictureDirectory {
 public:
  explicit PictureDirectory(std::string dir) : dir_(std::move(dir)) {}

  std::optional<std::string> operator()(const rsc::Image& image, const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(dir_) / name;
    const std::vector<std::uint8_t> bytes = encodePicture(image);
    std::string why;
    if (!writeFile(path.string(), bytes, why)) {
      failure_ = "cannot write '" + path.string() + "': " + why;
      return std::nullopt;
    }
    return path.string();
  }
  // The first picture that could not be written, if any.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  std::string dir_;
  std::optional<std::string> failure_;
};

int dump(const std::string& path, const std::optional<std::string>& images, std::ostream& out,
         std::ostream& err) {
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
  if (!images) {
    out << dumpText(decoded.file(), decoded.block());
    return 0;
  }
  std::error_code ec;
  std::filesystem::create_directories(*images, ec);
  if (ec || !std::filesystem::is_directory(*images)) {
    err << "latchet-rc: cannot make the directory '" << *images << "'"
        << (ec ? ": " + ec.message() : std::string()) << "\n";
    return 1;
  }
  PictureDirectory directory(*images);
  const std::string text = dumpText(
      decoded.file(), decoded.block(),
      [&](const rsc::Image& image, const std::string& name) { return directory(image, name); });
  if (directory.failure()) {
    err << "latchet-rc: " << *directory.failure() << "\n";
    return 1;
  }
  out << text;
  return 0;
}

// The pictures a source names, read relative to the source's directory; every file read is
// kept for the dependency rule.
class SourceImages {
 public:
  explicit SourceImages(const std::string& source)
      : dir_(std::filesystem::path(source).parent_path()) {}

  std::optional<rsc::Image> operator()(const std::string& name, std::string& why) {
    const std::filesystem::path path = dir_ / name;
    read_.push_back(path.string());
    const auto bytes = readFile(path.string(), why);
    if (!bytes) {
      why = "cannot read '" + path.string() + "': " + why;
      return std::nullopt;
    }
    std::string fault;
    auto image = decodePicture(*bytes, rsc::kMaxImageSide, fault);
    if (!image) {
      why = "'" + path.string() + "': " + fault;
    }
    return image;
  }
  const std::vector<std::string>& read() const { return read_; }

 private:
  std::filesystem::path dir_;
  std::vector<std::string> read_;
};

// A rule for make and ninja: the target, then every file it was made from, absolute, with the
// characters those tools read specially escaped.
std::string dependencyRule(const std::string& target, const std::vector<std::string>& inputs) {
  const auto escaped = [](const std::string& path) {
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    std::string out;
    for (const char c : ec ? path : absolute) {
      if (c == ' ' || c == '#' || c == '\\') {
        out += '\\';
      } else if (c == '$') {
        out += '$';
      }
      out += c;
    }
    return out;
  };
  std::string rule = escaped(target) + ":";
  for (const std::string& input : inputs) {
    rule += " \\\n  " + escaped(input);
  }
  return rule + "\n";
}

int build(const Options& o, std::ostream& err) {
  for (const auto* target : {&o.output, &o.header, &o.append, &o.depfile}) {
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
  SourceImages images(o.source);
  const Compiled compiled =
      compile(std::string_view(reinterpret_cast<const char*>(source->data()), source->size()),
              [&](const std::string& name, std::string& reason) { return images(name, reason); });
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
  if (o.depfile) {
    std::vector<std::string> inputs{o.source};
    inputs.insert(inputs.end(), images.read().begin(), images.read().end());
    const std::string rule = dependencyRule(o.output ? *o.output : *o.header, inputs);
    const std::span ruleBytes(reinterpret_cast<const std::uint8_t*>(rule.data()), rule.size());
    if (changes(*o.depfile, ruleBytes) && !write(*o.depfile, ruleBytes, {})) {
      return 1;
    }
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
  return options.dump ? dump(*options.dump, options.images, out, err) : build(options, err);
}

}  // namespace rc

/*
 * Runs the latchet-rc command: turns the arguments into options, then either shows a resource file
 * as source text or builds one from a source. A build checks the output paths, reads and compiles
 * the source with a picture reader that remembers what it read, and encodes the result. The block,
 * the patched program and the header text are all held in memory before the first write. Faults
 * are printed to the error stream where they are found and travel back as the exit status; bad
 * arguments travel as an exception that run() turns into status 2.
 */
#include "tools/rc/cli.h"

#include <algorithm>
#include <filesystem>
#include <map>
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
#include "tools/rc/lexer.h"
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

// An unset optional means the option was not given. After parse(), either dump is set, with images
// at most beside it, or source is given with at least one of output, header and append.
struct Options {
  std::string source;
  std::optional<std::string> output, header, append, dump, depfile, images;
};

// Thrown by parse() and caught in run(), which adds the program's name and the hint about --help.
struct UsageError {
  std::string message;
};

Options parse(std::span<const std::string> args) {
  Options o;
  // A flag of its own, because an empty argument also lands in the source branch and o.source
  // would then look unset.
  bool haveSource = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option as its value, whatever it looks like, and moves i onto
    // it so that the loop does not read it again. With "-o a.rsc x.rc", i goes from 0 to 1 here
    // and the loop goes on at 2 with the source.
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
      // A lone "-" has size 1, so it passes this test and is taken as a source name.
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
  // Returns before the checks below, which demand a source and an output that a dump does not
  // have.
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
  // build() falls back on the header's path as the rule's target when there is no -o; this check
  // guarantees that one of the two is set.
  if (o.depfile && !o.output && !o.header) {
    throw UsageError{"'--depfile' needs -o or --header, the output its rule is for"};
  }
  return o;
}

// Writes the dump's pictures into the directory, each as the PNG of its file name; the source
// names them by the directory's path as given.
class PictureDirectory {
 public:
  explicit PictureDirectory(std::string dir) : dir_(std::move(dir)) {}

  // Gives back the path written, or nothing on a fault. A fault does not stop the pictures that
  // follow; dump() asks failure() once the whole text is made.
  std::optional<std::string> operator()(const rsc::Image& image, const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(dir_) / name;
    const std::vector<std::uint8_t> bytes = encodePicture(image);
    std::string why;
    // A FIFO or a device of that name would be replaced by the picture: refused.
    if (const auto fault = notWritable(path.string())) {
      why = *fault;
    } else if (writeFile(path.string(), bytes, why)) {
      return path.string();
    }
    if (!failure_) {
      failure_ = "cannot write '" + path.string() + "': " + why;
    }
    return std::nullopt;
  }
  // The first picture that could not be written, if any.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  std::string dir_;
  std::optional<std::string> failure_;
};

// Returns the exit status. The text goes to out as the last step, so a file that cannot be decoded
// or a picture that cannot be written leaves out empty.
int dump(const std::string& path, const std::optional<std::string>& images, std::ostream& out,
         std::ostream& err) {
  std::string why;
  const auto bytes = readRegularFile(path, kDumpLimit, why);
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
  // An existing directory is no error for create_directories. The message gives the system's
  // reason when there is one, and goes without when the path merely turns out not to be a
  // directory.
  std::error_code ec;
  std::filesystem::create_directories(*images, ec);
  if (ec || !std::filesystem::is_directory(*images)) {
    err << "latchet-rc: cannot make the directory '" << *images << "'"
        << (ec ? ": " + ec.message() : std::string()) << "\n";
    return 1;
  }
  PictureDirectory directory(*images);
  // Making the text is also what writes the pictures, through the callback, so failure() has its
  // answer only after this call.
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

// The pictures a source names, read relative to the source's directory. Each file is read once,
// however many canvases name it, and its canvases share the one picture; every file read is
// kept for the dependency rule. Pictures are refused once those read come to more than a
// resource file can hold.
class SourceImages {
 public:
  // For "res/a.rc" the picture "x.png" is looked up as "res/x.png"; for a bare "a.rc" the
  // directory is empty and the name stands alone. An absolute picture name replaces the directory
  // altogether.
  explicit SourceImages(const std::string& source)
      : dir_(std::filesystem::path(source).parent_path()) {}

  // The entry is made first and filled after, so a picture that failed is remembered too: a second
  // canvas naming it gets the same reason without another read. Paths are compared as text, so
  // "x.png" and "./x.png" count as two files.
  std::optional<rsc::Image> operator()(const std::string& name, std::string& why) {
    const std::string path = (dir_ / name).string();
    auto [it, fresh] = read_.try_emplace(path);
    if (fresh) {
      order_.push_back(path);
      it->second = readPicture(path);
    }
    if (!it->second.image) {
      why = it->second.why;
    }
    return it->second.image;
  }
  // The files read, in the order first named.
  const std::vector<std::string>& read() const { return order_; }

 private:
  // Holds either the decoded picture or the reason there is none.
  struct Picture {
    std::optional<rsc::Image> image;
    std::string why;
  };

  Picture readPicture(const std::string& path) {
    Picture p;
    // Tested before reading, against the sum so far: the picture that carries the sum past the
    // limit is still accepted and the next one is refused. The sum counts decoded bits, not the
    // size of the files; build() checks the encoded size separately.
    if (total_ > rsc::format::kMaxBlockBytes) {
      p.why = "not read: the pictures before it come to " + std::to_string(total_) +
              " bytes, more than a resource file holds (" +
              std::to_string(rsc::format::kMaxBlockBytes) + " bytes)";
      return p;
    }
    std::string why;
    const auto bytes = readRegularFile(path, kPictureLimit, why);
    if (!bytes) {
      p.why = "cannot read '" + shown(path) + "': " + why;
      return p;
    }
    std::string fault;
    p.image = decodePicture(*bytes, rsc::kMaxImageSide, fault);
    if (!p.image) {
      p.why = "'" + shown(path) + "': " + fault;
    } else {
      total_ += p.image->bits.size();
    }
    return p;
  }

  std::filesystem::path dir_;
  // Sorted by path, which is why order_ keeps the order of naming separately.
  std::map<std::string, Picture> read_;
  std::vector<std::string> order_;
  std::size_t total_ = 0;  // the bytes of the pictures read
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
    // Each input goes on a line of its own, joined to the one before by a backslash at its end.
    rule += " \\\n  " + escaped(input);
  }
  return rule + "\n";
}

// The outputs a command line names, each with the option that names it.
std::vector<std::pair<const char*, std::string>> outputsOf(const Options& o) {
  std::vector<std::pair<const char*, std::string>> outputs;
  // Holds pointers into o, so the paths are copied just for the options that were given. The order
  // fixes which of two clashing outputs checkOutputs() names first.
  const std::pair<const char*, const std::optional<std::string>*> named[] = {
      {"-o", &o.output},
      {"--header", &o.header},
      {"--depfile", &o.depfile},
      {"--append", &o.append}};
  for (const auto& [option, path] : named) {
    if (*path) {
      outputs.emplace_back(option, **path);
    }
  }
  return outputs;
}

// Refuses, before anything is read or written, an output that is the source or another output
// (one would overwrite the other) and one that is not a regular file (a device, a FIFO, a
// directory: writing would put a regular file in its place). The status to end with, or 0.
int checkOutputs(const Options& o, std::ostream& err) {
  const auto outputs = outputsOf(o);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const auto& [option, path] = outputs[i];
    if (sameFile(path, o.source)) {
      err << "latchet-rc: '" << path << "' is the source itself\n";
      return 2;
    }
    // Compares with the earlier outputs alone, so each pair is tested once: the third output is
    // held against the first and the second.
    for (std::size_t j = 0; j < i; ++j) {
      if (sameFile(path, outputs[j].second)) {
        err << "latchet-rc: " << outputs[j].first << " '" << outputs[j].second << "' and " << option
            << " '" << path << "' are the same file: one would overwrite the other\n";
        return 2;
      }
    }
    if (const auto why = notWritable(path)) {
      err << "latchet-rc: cannot write " << option << " '" << path << "': " << *why << "\n";
      return 1;
    }
  }
  return 0;
}

// The list may hold fewer errors than were counted. With 20 kept of 25, the extra line says "5
// more errors not shown (25 in all)".
void reportErrors(const std::string& source, const Compiled& compiled, std::ostream& err) {
  for (const Diagnostic& d : compiled.errors) {
    err << formatDiagnostic(source, d) << "\n";
  }
  const std::size_t count = compiled.errorCount;
  if (count > compiled.errors.size()) {
    const std::size_t rest = count - compiled.errors.size();
    err << source << ": " << rest << " more error" << (rest == 1 ? "" : "s") << " not shown ("
        << count << " in all)\n";
  }
  err << "latchet-rc: " << count << (count == 1 ? " error" : " errors") << "; nothing written\n";
}

int build(const Options& o, std::ostream& err) {
  if (const int status = checkOutputs(o, err); status != 0) {
    return status;
  }
  std::string why;
  const auto source = readRegularFile(o.source, kSourceLimit, why);
  if (!source) {
    err << "latchet-rc: cannot read '" << o.source << "': " << why << "\n";
    return 1;
  }
  // Must outlive compile(): the list of pictures it read is needed again for the clash check and
  // for the dependency rule.
  SourceImages images(o.source);
  const Compiled compiled =
      compile(std::string_view(reinterpret_cast<const char*>(source->data()), source->size()),
              [&](const std::string& name, std::string& reason) { return images(name, reason); });
  if (!compiled.ok()) {
    reportErrors(o.source, compiled, err);
    return 1;
  }
  // Which pictures the source names is known only after compiling, so checkOutputs() could not
  // test this. Without it an output could replace one of the source's own pictures.
  for (const auto& [option, path] : outputsOf(o)) {
    for (const std::string& picture : images.read()) {
      if (sameFile(path, picture)) {
        err << "latchet-rc: " << option << " '" << path << "' is a picture the source reads\n";
        return 2;
      }
    }
  }

  // Everything is prepared before the first file is written.
  std::vector<std::uint8_t> block, program;
  try {
    block = rsc::encode(compiled.file);
  } catch (const rsc::FormatError& e) {
    err << o.source << ": error: " << e.what() << "\n";
    return 1;
  }
  if (block.size() > rsc::format::kMaxBlockBytes) {
    err << o.source << ": error: the resource file would be " << block.size()
        << " bytes, more than the " << rsc::format::kMaxBlockBytes << " bytes ("
        << (rsc::format::kMaxBlockBytes >> 20) << " MiB) the environment opens; nothing written\n";
    return 1;
  }
  // The new program is put together in memory from the current one; the file itself is replaced
  // further down, once the header text is ready too.
  if (o.append) {
    const auto bytes = readRegularFile(*o.append, kProgramLimit, why);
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
  const std::string header = o.header ? headerText(compiled.symbols, o.source) : std::string();
  // A view into header, which therefore has to stay unchanged until it is written.
  const std::span headerBytes(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());

  // A file whose contents would not change is left alone, so that what depends on it is not
  // rebuilt.
  const auto write = [&](const std::string& path, std::span<const std::uint8_t> bytes,
                         const std::string& keepModeOf) {
    // The append passes its own path as keepModeOf, so it skips this comparison and is written
    // every time; the other outputs pass an empty string.
    if (keepModeOf.empty() && holds(path, bytes)) {
      return true;
    }
    if (!writeFile(path, bytes, why, keepModeOf)) {
      err << "latchet-rc: cannot write '" << path << "': " << why << "\n";
      return false;
    }
    return true;
  };
  if (o.output && !write(*o.output, block, {})) {
    return 1;
  }
  if (o.header && !write(*o.header, headerBytes, {})) {
    return 1;
  }
  if (o.append && !write(*o.append, program, *o.append)) {
    return 1;
  }
  // Comes last, so a rule is written only after the outputs have been written or found unchanged.
  if (o.depfile) {
    std::vector<std::string> inputs{o.source};
    inputs.insert(inputs.end(), images.read().begin(), images.read().end());
    // With both -o and --header given, the rule names the resource file alone as its target.
    const std::string rule = dependencyRule(o.output ? *o.output : *o.header, inputs);
    const std::span ruleBytes(reinterpret_cast<const std::uint8_t*>(rule.data()), rule.size());
    if (!write(*o.depfile, ruleBytes, {})) {
      return 1;
    }
  }
  return 0;
}

}  // namespace

int run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  // Looked for among all arguments before parsing, so help is shown even when the rest of the line
  // is wrong.
  if (std::any_of(args.begin(), args.end(),
                  [](const std::string& a) { return a == "--help" || a == "-h"; })) {
    out << kUsage;
    return 0;
  }
  // Accepted only as the sole argument; beside others it reaches parse(), which may refuse it as
  // an unknown option.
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

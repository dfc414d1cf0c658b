// The resource compiler on any source, and the round trips of what it makes. A source is
// compiled or refused with errors that say where (a line and column inside the source). What it
// compiles is stored, and the stored bytes decode to the same file; the file's dump compiles
// back to the same bytes; and the dump of the decoded file is the same text.
//
// Pictures: every `image "NAME"` reads a small picture made from NAME's bytes, so that canvases
// compile; a name that starts with '!' cannot be read.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "scribant/rsc/decode.h"
#include "scribant/rsc/encode.h"
#include "scribant/rsc/errors.h"
#include "tools/rc/compiler.h"
#include "tools/rc/dump.h"
#include "world.h"

namespace {

namespace rsc = scribant::rsc;

std::optional<rsc::Image> pictureNamed(const std::string& name, std::string& why) {
  if (!name.empty() && name.front() == '!') {
    why = "cannot read " + name + ": No such file or directory";
    return std::nullopt;
  }
  rsc::Image image;
  image.width = static_cast<std::uint16_t>(1 + name.size() % 23);
  image.height = static_cast<std::uint16_t>(1 + (name.empty() ? 0 : name[0] & 7));
  std::vector<std::uint8_t> bits(image.byteSize());
  for (std::size_t i = 0; i < bits.size(); ++i) {
    bits[i] = name.empty() ? 0 : static_cast<std::uint8_t>(name[i % name.size()]);
  }
  // Padding bits past the width mean nothing: the compiler keeps them clear.
  const unsigned padding = static_cast<unsigned>(image.rowBytes() * 8 - image.width);
  for (std::size_t row = 0; row < image.height; ++row) {
    bits[row * image.rowBytes() + image.rowBytes() - 1] &=
        static_cast<std::uint8_t>(0xFFU << padding);
  }
  image.bits = std::move(bits);
  return image;
}

std::size_t linesOf(std::string_view text) {
  std::size_t lines = 1;
  for (const char c : text) {
    lines += c == '\n' ? 1 : 0;
  }
  return lines;
}

std::vector<std::uint8_t> encodeOrFault(const rsc::ResourceFile& file, const char* what) {
  try {
    return rsc::encode(file);
  } catch (const rsc::FormatError& e) {
    fuzz::fault(std::string(what) + " cannot be stored: " + e.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const rc::Compiled compiled = rc::compile(source, pictureNamed);
  if (!compiled.ok()) {
    const std::size_t lines = linesOf(source);
    for (const rc::Diagnostic& d : compiled.errors) {
      if (d.message.empty() || d.at.line < 1 || static_cast<std::size_t>(d.at.line) > lines ||
          d.at.column < 1) {
        fuzz::fault("an error at " + rc::formatLocation(d.at) + " of " + std::to_string(lines) +
                    " lines: " + d.message);
      }
    }
    return 0;
  }

  const std::vector<std::uint8_t> bytes = encodeOrFault(compiled.file, "a compiled file");
  const rsc::DecodeResult decoded = rsc::decode(bytes);
  if (!decoded) {
    fuzz::fault("a compiled file does not decode: " + decoded.error().message);
  }
  if (!(decoded.file() == compiled.file)) {
    fuzz::fault("a compiled file decodes to another file");
  }

  // The dump names each picture; compiling it again reads the pictures the dump wrote.
  std::map<std::string, rsc::Image> written;
  const rc::ImageWriter writer = [&](const rsc::Image& image, const std::string& fileName) {
    written[fileName] = image;
    return std::optional<std::string>(fileName);
  };
  const std::string dumped = rc::dumpSource(decoded.file(), writer);
  const rc::Compiled again = rc::compile(dumped, [&](const std::string& name, std::string& why) {
    const auto it = written.find(name);
    if (it == written.end()) {
      why = "not written by the dump";
      return std::optional<rsc::Image>();
    }
    return std::optional<rsc::Image>(it->second);
  });
  if (!again.ok()) {
    fuzz::fault("the dump does not compile: " + rc::formatDiagnostic("dump", again.errors[0]) +
                "\n" + dumped);
  }
  if (encodeOrFault(again.file, "the dump's file") != bytes) {
    fuzz::fault("the dump compiles to other bytes:\n" + dumped);
  }
  if (rc::dumpSource(again.file, writer) != dumped) {
    fuzz::fault("the dump of the dump differs");
  }
  return 0;
}

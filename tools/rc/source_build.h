// A resource source compiled from its file into the bytes of a resource file, as latchet-rc
// writes them with -o: the source read, the pictures it names read relative to its directory,
// the compilation, the encoding and the size limit. latchet-rc and the simulator's --watch
// (which compiles a source again in process whenever it changes) both build through here, so
// that the two give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/rc/compiler.h"

namespace rc {

// A source compiled from its file.
struct CompiledSource {
  bool readable = false;  // false: the source could not be read (why says so)
  std::string why;
  Compiled compiled;                // when readable
  std::vector<std::string> images;  // the picture files read, in the order first named
  bool ok() const { return readable && compiled.ok(); }
};

// Reads the source at path and compiles it, its pictures named relative to its directory.
CompiledSource compileSource(const std::string& path);

// The resource file's bytes of a source that compiled, or nothing with why set to the one line
// that says why there are none ("SOURCE: error: ...").
struct EncodedBlock {
  std::vector<std::uint8_t> bytes;
  std::string why;  // empty when the bytes are there
};
EncodedBlock encodeBlock(const std::string& path, const Compiled& compiled);

// The source's resource file as latchet-rc -o writes it; why is the first problem, as one line
// that names the file, and where in it ("notes.rsrc:12:5: error: ..."), or why it cannot be
// read.
struct SourceBlock {
  std::vector<std::uint8_t> bytes;
  std::string why;                  // empty when the bytes are there
  std::vector<std::string> images;  // the picture files read
  bool ok() const { return why.empty(); }
};
SourceBlock buildSourceBlock(const std::string& path);

}  // namespace rc

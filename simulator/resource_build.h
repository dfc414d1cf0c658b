// A resource source compiled in process, for --watch: the bytes latchet-rc -o writes of it, or
// the one line that says why there are none. The native build compiles with the resource
// compiler's library; the web build has no source files to compile (the page gives the program
// the resources it was built with) and says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simulator {

struct BuiltResources {
  std::vector<std::uint8_t> bytes;
  std::string why;                  // empty when the bytes are there
  std::vector<std::string> images;  // the picture files the source named and that were read
  bool ok() const { return why.empty(); }
};

BuiltResources buildResources(const std::string& source);

}  // namespace simulator

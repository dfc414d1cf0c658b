/*
 * Answers each source with a reason and no bytes, so ok() is false.
 */
#include "simulator/resource_build.h"

namespace simulator {

BuiltResources buildResources(const std::string& source) {
  return BuiltResources{{}, source + ": the web build compiles no resource source", {}};
}

}  // namespace simulator

/*
 * Has rc::buildSourceBlock compile the source, then moves its bytes, reason and images into a
 * BuiltResources.
 */
#include "simulator/resource_build.h"

#include "tools/rc/source_build.h"

namespace simulator {

BuiltResources buildResources(const std::string& source) {
  rc::SourceBlock built = rc::buildSourceBlock(source);
  return BuiltResources{std::move(built.bytes), std::move(built.why), std::move(built.images)};
}

}  // namespace simulator

// The horde's plan as --horde gives it: checked by the option table in every build, also in the
// web build, which runs no horde (horde_web.cpp).
#include <string>

#include "device/gremlins.h"
#include "simulator/horde.h"

namespace simulator {

std::optional<HordePlan> parseHordePlan(const std::string& text, std::string* problem) {
  HordePlan plan;
  const std::size_t dots = text.find("..");
  const std::size_t colon = text.find(':');
  const std::string range = text.substr(0, colon);
  if (dots == std::string::npos || dots > range.size() ||
      !device::parseDecimal(range.substr(0, dots), plan.first) ||
      !device::parseDecimal(range.substr(dots + 2), plan.last)) {
    *problem = "give the seeds as FIRST..LAST, whole numbers, as in --horde 1..1000";
    return std::nullopt;
  }
  if (plan.last < plan.first) {
    *problem = "the last seed comes before the first";
    return std::nullopt;
  }
  if (colon != std::string::npos) {
    if (!device::parseDecimal(text.substr(colon + 1), plan.events) || plan.events < 1 ||
        plan.events > device::GremlinPlan::kMaxEvents) {
      *problem = "the number of events a seed must be a whole number from 1 to " +
                 std::to_string(device::GremlinPlan::kMaxEvents);
      return std::nullopt;
    }
  }
  return plan;
}

}  // namespace simulator

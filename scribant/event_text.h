// Events in words, for the trace.
#pragma once

#include <string>

#include "gate/records.h"

namespace scribant {

std::string eventName(SWORD eType);
std::string describeEvent(const EVENTTYPE& event);

}  // namespace scribant

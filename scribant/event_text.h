// Events in words, for the trace.
#pragma once

#include <string>

#include "gate/records.h"

namespace scribant {

std::string eventName(SWORD eType);
// The event in words; symbol, when not empty, is shown after data1, the ID it names
// ("ctlSelectEvent data1=0x8003 Latchet_BTN data2=0x0000").
std::string describeEvent(const EVENTTYPE& event, const std::string& symbol = {});

}  // namespace scribant

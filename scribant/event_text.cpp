/*
 * Puts event records into words: a table gives the name of the event's code, and the code also
 * decides which fields of the record follow the name.
 */
#include "scribant/event_text.h"

#include <cstdio>

namespace scribant {

namespace {

struct Named {
  SWORD code;
  const char* name;
};

constexpr Named kEvents[] = {
    {nilEvent, "nilEvent"},
    {penDownEvent, "penDownEvent"},
    {penUpEvent, "penUpEvent"},
    {penMoveEvent, "penMoveEvent"},
    {keyDownEvent, "keyDownEvent"},
    {winEnterEvent, "winEnterEvent"},
    {winExitEvent, "winExitEvent"},
    {appTickEvent, "appTickEvent"},
    {ctlEnterEvent, "ctlEnterEvent"},
    {ctlSelectEvent, "ctlSelectEvent"},
    {ctlExitEvent, "ctlExitEvent"},
    {fldEnterEvent, "fldEnterEvent"},
    {fldChangedEvent, "fldChangedEvent"},
    {lstEnterEvent, "lstEnterEvent"},
    {lstSelectEvent, "lstSelectEvent"},
    {ctlRepeatEvent, "ctlRepeatEvent"},
    {appStartEvent, "appStartEvent"},
    {appStopEvent, "appStopEvent"},
    {frmInitEvent, "frmInitEvent"},
    {frmOpenEvent, "frmOpenEvent"},
    {frmCloseEvent, "frmCloseEvent"},
};

}  // namespace

std::string eventName(SWORD eType) {
  // A linear search; a code without an entry still gets a text, its number after "event".
  for (const Named& e : kEvents) {
    if (e.code == eType) {
      return e.name;
    }
  }
  return "event " + std::to_string(eType);
}

std::string describeEvent(const EVENTTYPE& e, const std::string& symbol) {
  char text[160];
  // The range test takes in the three pen events only while no other event's code lies between
  // penDownEvent and penMoveEvent.
  if (e.eType >= penDownEvent && e.eType <= penMoveEvent) {
    std::snprintf(text, sizeof text, "%s at %d,%d", eventName(e.eType).c_str(), e.screenX,
                  e.screenY);
  } else if (e.eType == keyDownEvent) {
    std::snprintf(text, sizeof text, "%s ch=0x%04X", eventName(e.eType).c_str(), e.ch);
  } else {
    char data1[8], data2[8];
    std::snprintf(data1, sizeof data1, "0x%04X", static_cast<unsigned>(e.data1));
    std::snprintf(data2, sizeof data2, "0x%04X", static_cast<unsigned>(e.data2));
    // Joined as strings because the symbol may be of any length, which the fixed buffer would cut
    // off. It follows data1, as in "ctlSelectEvent data1=0x0005 OK data2=0x0000"; pen and key
    // events ignore it.
    return eventName(e.eType) + " data1=" + data1 + (symbol.empty() ? "" : " " + symbol) +
           " data2=" + data2;
  }
  return text;
}

}  // namespace scribant

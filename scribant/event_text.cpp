#include "scribant/event_text.h"

#include <cstdio>

namespace scribant {

std::string eventName(SWORD eType) {
  switch (eType) {
    case nilEvent: return "nilEvent";
    case penDownEvent: return "penDownEvent";
    case penUpEvent: return "penUpEvent";
    case penMoveEvent: return "penMoveEvent";
    case keyDownEvent: return "keyDownEvent";
    case winEnterEvent: return "winEnterEvent";
    case winExitEvent: return "winExitEvent";
    case appTickEvent: return "appTickEvent";
    case ctlEnterEvent: return "ctlEnterEvent";
    case ctlSelectEvent: return "ctlSelectEvent";
    case ctlExitEvent: return "ctlExitEvent";
    case fldEnterEvent: return "fldEnterEvent";
    case fldChangedEvent: return "fldChangedEvent";
    case lstEnterEvent: return "lstEnterEvent";
    case lstSelectEvent: return "lstSelectEvent";
    case ctlRepeatEvent: return "ctlRepeatEvent";
    case appStartEvent: return "appStartEvent";
    case appStopEvent: return "appStopEvent";
    case frmInitEvent: return "frmInitEvent";
    case frmOpenEvent: return "frmOpenEvent";
    case frmCloseEvent: return "frmCloseEvent";
    default: return "event " + std::to_string(eType);
  }
}

std::string describeEvent(const EVENTTYPE& e) {
  char text[160];
  if (e.eType >= penDownEvent && e.eType <= penMoveEvent) {
    std::snprintf(text, sizeof text, "%s at %d,%d", eventName(e.eType).c_str(), e.screenX,
                  e.screenY);
  } else if (e.eType == keyDownEvent) {
    std::snprintf(text, sizeof text, "%s ch=0x%04X", eventName(e.eType).c_str(), e.ch);
  } else {
    std::snprintf(text, sizeof text, "%s data1=0x%04X data2=0x%04X", eventName(e.eType).c_str(),
                  e.data1, e.data2);
  }
  return text;
}

}  // namespace scribant

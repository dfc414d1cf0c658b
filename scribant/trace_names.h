// The symbols the trace shows beside the IDs of forms and objects. Every form and object of a
// resource file keeps the symbol its source gave it, and a person reading the trace knows them
// by those ("controlId=0x8003 Latchet_BTN"). An ID that no open file gives a symbol (a file
// written without symbols, an ID the program made up) is shown alone. Only a traced call looks
// symbols up, so a call that nobody traces costs nothing more.
#pragma once

#include <string>

#include "gate/records.h"

namespace scribant {

class Environment;
class ServiceCall;
struct TraceEntry;

// The symbol of the form with that ID in the open resource files; empty when none gives one.
std::string formSymbol(const Environment& env, FORMID id);

// The symbol of what an event's data1 names: for codes 8 to 15 the control, field or list of
// the active form, for codes above 20 a form; empty otherwise, or when none has a symbol.
std::string eventSymbol(const Environment& env, const EVENTTYPE& event);

// Notes in the entry the symbols of the call's arguments and result that are IDs: a formId
// argument, the controlId, fieldId and listId arguments of the form in the call's window, and
// the results of FRMGETFORMID, FRMGETCONTROLID and FRMGETFIELDID.
void nameIds(const Environment& env, const ServiceCall& call, TraceEntry& entry);

}  // namespace scribant

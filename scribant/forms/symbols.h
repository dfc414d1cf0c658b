// Objects of the active form found by the symbols their resource source gave them, for a script
// that taps an object rather than a point. The symbol is looked up among the open resource
// files' forms and their objects (the file keeps every symbol), then the object of that kind and
// ID is found in the active form's records, which are the truth about where it is now: a
// program that moved or resized it is followed.
#pragma once

#include <string>
#include <string_view>

#include "device/script_player.h"
#include "scribant/environment.h"
#include "scribant/orientation.h"

namespace scribant {

struct SymbolLookup {
  bool found = false;
  // The centre of the object on the picture the display shows: where a person would touch it.
  Point centre;
  // When found, what was found ("control 0x8003 of form Latchet_FRM", "item 2 ("Letter") of
  // list 0x8104 of form Note_FRM"); else why nothing was, as one line for the person who wrote
  // the script.
  std::string text;
};

SymbolLookup locateSymbol(const Environment& env, std::string_view symbol);
// The same for a script's place: the object with its symbol, or the row of the list item it
// names, which must be one of the list's items and shown in its rows now.
SymbolLookup locateSymbol(const Environment& env, const device::Place& place);

// A script player's locator of the environment's objects: each symbol found is noted in the
// trace of the call that waits for the pen line's input.
device::SymbolLocator symbolLocator(Environment& env);

}  // namespace scribant

// Lists on forms: their records, how they look, and how they answer the pen and the keys.
//
// A list's record (LISTTYPE, inside its FRMLISTTYPE entry) is the truth about it: the program
// may change it, and everything here reads it afresh. Items are numbered from 1; curItem is the
// chosen item (0: none), topItem the item in the top row, firstItem and lastItem the first and
// last items shown (all 0 for a list without items); visible says whether the list is shown with
// its form.
#pragma once

#include <string>
#include <vector>

#include "scribant/environment.h"
#include "scribant/service_call.h"

namespace scribant {

namespace rsc {
struct Form;
}

// The list entry of index (from 1) of a form and the list record in it; null outside
// 1..numLists.
FarPtr<FRMLISTTYPE> listEntry(const LoadedForm& form, WORD index);
FarPtr<LISTTYPE> listRecord(const LoadedForm& form, WORD index);
// The loaded form a list record belongs to, and the list's index; null for any other address.
LoadedForm* formOfList(Environment& env, FarPtr<LISTTYPE> list, WORD* index);
// The index of the form's first list with that ID, or 0.
WORD listIndexOf(const LoadedForm& form, WORD id);
// The text pointer and length of a list's item (from 1) as its record holds them; empty for a
// list without item pointers.
TEXTPTRTYPE listItem(const LISTTYPE& list, WORD item);
// How the trace names a list: its symbol, or its ID.
std::string listName(const LoadedForm& form, WORD index);

// --- loading (list_loader.cpp) ---

// Adds the lists' strings to a form's static strings, two a list in list order: its title, then
// its items, each followed by a NUL. Returns the index of the first.
WORD addListStrings(const rsc::Form& source, std::vector<std::string>& strings);
// Builds the list array and the lists' item pointers in the environment's memory, for a form
// whose string table is in memory; the blocks it takes go to form.blocks. The error code, or 0.
WORD buildLists(Environment& env, LoadedForm& form, FarPtr<FORMTYPE> record,
                const rsc::Form& source, WORD firstString);

// --- choosing and scrolling ---

// Makes item (from 1, at most numItems) the choice, or clears it with 0, and scrolls the list so
// that the choice is shown; the list is drawn again if it is on the display.
void chooseItem(Environment& env, const LoadedForm& form, WORD index, WORD item);
// Scrolls the list by rows (up when negative) as far as it goes; whether it moved.
bool scrollList(Environment& env, const LoadedForm& form, WORD index, int rows);

// --- drawing (list_view.cpp) ---

// Whether the list is on the display: it is visible and its form is drawn.
bool listShown(const LoadedForm& form, WORD index);
// Draws the list (frame, title, the rows shown, the scroll bar when it has more items than
// rows), its choice inverted, or the item the pen holds while the pen chooses in it. Also sets
// topItem, firstItem and lastItem to what is shown.
void drawList(Environment& env, const LoadedForm& form, WORD index);
// Erases the list and its frame.
void eraseList(Environment& env, const LoadedForm& form, WORD index);
// The form's visible lists, in list order.
void drawLists(Environment& env, const LoadedForm& form);

// --- the default form handling (list_input.cpp) ---

// The pen going down, moving and lifting; whether the event was the lists'.
bool listPenDown(Environment& env, ServiceCall& call, const EVENTTYPE& e);
bool listPenMoveOrUp(Environment& env, ServiceCall& call, const EVENTTYPE& e);
// Up and Down for the form's current list; whether the key was the list's.
bool listKey(Environment& env, ServiceCall& call, const EVENTTYPE& e);
// Lets go of a list that the pen holds on the window's form (or on any form when window is 0)
// and shows the list's own choice again if it is on the display.
void endListTracking(Environment& env, WORD window);

}  // namespace scribant

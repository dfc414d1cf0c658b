// Fields on forms: their records in the environment's memory, how their text is laid out and
// drawn, and the insertion point. A field's records are the truth about it: its text is dataLen
// bytes at pData (with a NUL after them, in storage of dataMax + 1 bytes), the insertion point
// stands at the text position selFirstPos (= selLastPos: an empty selection), and the chain of
// display lines from `display` holds what the field shows, one entry a row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scribant/environment.h"

namespace scribant {

namespace rsc {
struct Form;
}

// The property bits of a field record's kind word. The program gives meaning only to
// kFieldDisabled (gate/records.h, 0x0080: drawn grey, takes neither the insertion point nor
// keys), which it writes; these are the environment's.
enum : WORD {
  kFieldEditable = 0x0001,      // the pen and the keys edit it
  kFieldSingleLine = 0x0002,    // one line, scrolled sideways; else the text wraps
  kFieldUnderlined = 0x0004,    // each row is underlined with a dotted line
  kFieldNumeric = 0x0008,       // the keys type only digits and a leading '-'
  kFieldRightAligned = 0x0010,  // each line ends at the right edge
};

// The record of a field of index (1 to numFields), and its box on the display.
FarPtr<FIELDTYPE> fieldRecord(const LoadedForm& form, WORD index);
Box fieldBox(const Environment& env, const LoadedForm& form, WORD index);
// The loaded form a field record belongs to and the field's index, or null.
LoadedForm* formOfField(Environment& env, FarPtr<FIELDTYPE> field, WORD* index);

// Whether the pen and the keys may edit the field: editable and not disabled.
bool takesInput(const FIELDTYPE& field);

// Builds the form's field array and each field's storage (blocks go to `blocks`); the error
// code, or 0. The insertion point of each field stands at the end of its text.
WORD buildFields(ResidentHeap& heap, const rsc::Form& source, FarPtr<FORMTYPE> record,
                 std::vector<machine::FarAddr>& blocks);

// The field's text as its record holds it.
std::string fieldText(const FIELDTYPE& field);
// Replaces the text (at most dataMax bytes; the caller checks) and puts the insertion point at
// position; nothing is drawn.
void setFieldText(const LoadedForm& form, WORD index, std::string_view text, std::size_t position);
// Puts the insertion point at a position of the text (held to the text), scrolls the field so
// that it shows, and writes the display lines; for the form's current field also the form's
// insertPt. Nothing is drawn.
void placeInsertionPoint(const LoadedForm& form, WORD index, std::size_t position);
// The text position nearest to a point of the display inside the field.
std::size_t positionAt(const Environment& env, const LoadedForm& form, WORD index, int x, int y);
// The first and the last position of the line a position stands on (Home and End go there).
struct LineEnds {
  std::size_t first = 0, last = 0;
};
LineEnds lineEnds(const LoadedForm& form, WORD index, std::size_t position);

// Draws the field as its records hold it (the current field with the insertion point, while
// the form's insertPt is enabled); erasing blanks its box. Both are clipped to the form.
void drawField(Environment& env, const LoadedForm& form, WORD index);
void eraseField(Environment& env, const LoadedForm& form, WORD index);
void drawFields(Environment& env, const LoadedForm& form);

// Makes a field the form's current field with the insertion point at position, and draws the
// field that was current and the new one.
void makeCurrentField(Environment& env, const LoadedForm& form, WORD index, std::size_t position);

}  // namespace scribant

// How forms and their controls look: a form is its frame, its title bar and its visible
// controls; a button is a rounded frame with its label centred in the control's font.
#pragma once

#include "scribant/environment.h"
#include "scribant/screen.h"

namespace scribant {

// The ctrlType of a control record.
enum : WORD { kButton = 0, kPushButton = 1, kCheckBox = 2, kRepeatButton = 3 };

// The control record of index (from 1) of a form, and its box on the display.
FarPtr<ctlStruct> controlRecord(const LoadedForm& form, WORD index);
WORD controlFont(const LoadedForm& form, WORD index);
Box controlBox(const Environment& env, const LoadedForm& form, WORD index);
// The box of a window on the display, and a rectangle of its coordinates on the display.
Box windowBox(const Environment& env, WORD window);
Box onDisplay(const Box& window, const RECTANGLETYPE& r);

void drawForm(Environment& env, const LoadedForm& form);
void eraseForm(Environment& env, const LoadedForm& form);
// A visible control as its record says: a disabled one greyed whole (its frame, label and mark
// through the grey pattern, a chosen push button's face dimmed).
void drawControl(Environment& env, const LoadedForm& form, WORD index);
// A push button becoming its group's choice: the other controls of its group that were chosen
// are chosen no more (and drawn again while the form is shown).
void unchooseOthers(Environment& env, const LoadedForm& form, WORD index);
// The look of a control held down by the pen: inverted, so that showing it twice restores
// whatever was drawn on it.
void showPressed(Environment& env, const LoadedForm& form, WORD index);
// The keyboard focus: an inverted ring around the control's frame; showing it twice removes it.
void showFocus(Environment& env, const LoadedForm& form, WORD index);

}  // namespace scribant

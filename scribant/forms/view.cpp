/*
 * Paints a loaded form and its controls from the records in memory, and supplies the geometry that
 * other form code shares. Rects in the records are relative to the form's window, and onDisplay
 * moves them to display coordinates just before use. drawForm paints from back to front, while
 * drawControl can also redraw a single control in place. Pressed looks and the focus ring are made
 * by inverting pixels, so a second identical call takes them away and callers must keep track of
 * which state is showing.
 */
#include "scribant/forms/view.h"

#include <algorithm>

#include "scribant/forms/fields.h"
#include "scribant/forms/lists.h"
#include "scribant/forms/pictures.h"
#include "scribant/string_table.h"

namespace scribant {

namespace {

constexpr WORD kTitleFont = 1;
constexpr int kCheckBoxSize = 14;

// Measures a frame by asking frameBox for the outer box round a sample one: if that begins at x 98
// rather than 100, the frame is 2 wide. formInside then takes this width off all four sides.
int frameWidth(WORD frameType) {
  const Box inner{100, 100, 10, 10};
  return inner.x - Screen::frameBox(frameType, inner).x;
}

// The inside of a form: its box less its frame, which is drawn inside the form's box so that a
// form filling the display shows its frame.
Box formInside(const Environment& env, const LoadedForm& f) {
  const Box box = windowBox(env, f.window);
  const int w = frameWidth(f.record->frameType);
  return Box{box.x + w, box.y + w, box.width - 2 * w, box.height - 2 * w};
}

std::string label(const ctlStruct& c) {
  return c.text.isNull()
             ? std::string()
             : machine::Machine::current().memory().readText(c.text.as<void>(), c.textLen);
}

void drawLabel(Screen& screen, const Box& area, const ctlStruct& c, WORD font) {
  const std::string text = label(c);
  const int w = Screen::textWidth(text, font);
  // In an area at x 10, 60 wide, a text 20 wide starts at 30 when centred, at 14 for textJust 1
  // and at 46 for textJust 2.
  int x = area.x + (area.width - w) / 2;
  if (c.textJust == 1) {
    x = area.x + 4;
  } else if (c.textJust == 2) {
    x = area.x + area.width - 4 - w;
  }
  const int y = area.y + (area.height - Screen::fontHeight(font)) / 2;
  screen.text(x, y, text, font, c.enabled != 0 ? Screen::kSolid : Screen::kGrey);
}

}  // namespace

// Indexes count from 1, so 0 must not be passed. The result points into the form's own record,
// past the fields of FRMCONTROLTYPE that come before theControl, so writing through it changes the
// form.
FarPtr<ctlStruct> controlRecord(const LoadedForm& form, WORD index) {
  return (form.record->control + (index - 1))
      .as<BYTE>()
      .byteOffset(offsetof(FRMCONTROLTYPE, theControl))
      .as<ctlStruct>();
}

WORD controlFont(const LoadedForm& form, WORD index) {
  return (form.record->control + (index - 1))->font;
}

// An unknown window gives a default Box, which spares callers a null test.
Box windowBox(const Environment& env, WORD window) {
  const Window* w = env.window(window);
  return w == nullptr ? Box{} : w->bounds;
}

// extent is a size, not a second corner: a 30 x 12 rect at (5, 8) in a window at (20, 40) lands at
// (25, 48), still 30 x 12.
Box onDisplay(const Box& window, const RECTANGLETYPE& r) {
  return Box{window.x + r.topLeft.x, window.y + r.topLeft.y, r.extent.x, r.extent.y};
}

Box controlBox(const Environment& env, const LoadedForm& form, WORD index) {
  return onDisplay(windowBox(env, form.window), controlRecord(form, index)->rect);
}

void drawForm(Environment& env, const LoadedForm& f) {
  Screen screen(env.machine());
  const Box box = windowBox(env, f.window);
  screen.setClip(box);
  screen.erase(box);
  const Box inside = formInside(env, f);
  screen.frame(inside, f.record->frameType);
  const FORMTYPE& r = *f.record;
  const FarPtr<char> titleText = tableString(r.staticStrs, r.titleStrIndex);
  const std::string title =
      titleText.isNull() ? std::string() : env.machine().memory().readCString(titleText.as<void>());
  if (!title.empty()) {
    // The 6 extra pixels leave 3 above and 3 below the title, which is why the text starts at
    // bar.y + 3.
    const Box bar{inside.x, inside.y, inside.width, Screen::fontHeight(kTitleFont) + 6};
    screen.text(bar.x + (bar.width - Screen::textWidth(title, kTitleFont)) / 2, bar.y + 3, title,
                kTitleFont, Screen::kSolid);
    // The title is drawn solid first and the whole bar inverted after it, which leaves light text
    // on a dark bar.
    screen.invert(bar);
  }
  drawPictures(env, f);
  // Testing i against 0 ends the loop when the WORD wraps: with numControls at 0xFFFF, i <=
  // numControls would hold for every value.
  for (WORD i = 1; i != 0 && i <= r.numControls; ++i) {
    drawControl(env, f, i);
  }
  drawFields(env, f);
  drawLists(env, f);
  // The keyboard focus stays where it was: drawn afresh, the form shows its ring again, so that
  // moving the focus later takes the ring away rather than drawing a second one.
  if (f.focus != 0 && f.focus <= r.numControls) {
    showFocus(env, f, f.focus);
  }
}

void eraseForm(Environment& env, const LoadedForm& f) {
  endListTracking(env, f.window);
  Screen screen(env.machine());
  screen.erase(windowBox(env, f.window));
}

void drawControl(Environment& env, const LoadedForm& f, WORD index) {
  const ctlStruct c = controlRecord(f, index).get();
  // A hidden control is left alone, not erased: whatever is on the display in its place stays.
  if (c.visible == 0) {
    return;
  }
  Screen screen(env.machine());
  screen.setClip(windowBox(env, f.window));
  const Box box = controlBox(env, f, index);
  const WORD font = controlFont(f, index);
  // A disabled control is greyed whole, as a disabled field's text is: its frame is drawn grey,
  // and what it shows inside (its label, its check mark, a chosen push button's face) is dimmed
  // through the grey pattern.
  const bool disabled = c.enabled == 0;
  const PATTERNTYPE& ink = disabled ? Screen::kGrey : Screen::kSolid;
  switch (c.ctrlType) {
    case kCheckBox: {
      screen.erase(box);
      // The mark is centred in the control's height: in a box 20 high it starts (20 - 14) / 2 = 3
      // pixels down.
      const Box mark{box.x, box.y + (box.height - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize};
      screen.frame(Box{mark.x + 1, mark.y + 1, mark.width - 2, mark.height - 2},
                   Screen::kRectangleFrame, 0, ink);
      if (c.value != 0) {
        screen.fill(Box{mark.x + 4, mark.y + 4, mark.width - 8, mark.height - 8}, ink);
      }
      // The label of a check box always runs on from its mark, so the justification is overridden
      // in a local copy and the record keeps its own.
      ctlStruct text = c;
      text.textJust = 1;
      drawLabel(screen,
                Box{box.x + kCheckBoxSize + 2, box.y, box.width - kCheckBoxSize - 2, box.height},
                text, font);
      break;
    }
    default: {
      screen.erase(box, c.frameDiam);
      screen.frame(box, c.frameType, c.frameDiam, ink);
      drawLabel(screen, box, c, font);
      // A chosen push button is inverted after its label is drawn, so the label turns light with
      // the face. Dimming has to come last, because it greys the face that the inversion has just
      // made.
      if (c.ctrlType == kPushButton && c.value != 0) {
        screen.invert(box, c.frameDiam);
        if (disabled) {
          screen.dim(box, Screen::kGrey, c.frameDiam);
        }
      }
      break;
    }
  }
  // Drawn while the pen holds it down, it still shows pressed: lifting the pen takes that away.
  const std::optional<Tracking>& held = env.tracking();
  // The control was erased and redrawn above, so one inversion brings the pressed look back. On an
  // enabled push button already chosen the two inversions cancel, and it looks unchosen while
  // held.
  if (held && held->window == f.window && held->control == index && held->shownPressed) {
    showPressed(env, f, index);
  }
}

// Clears the value of every other control in the same group, leaving the value of index itself to
// the caller. Group 0 means no group, and the loop then ends at once.
void unchooseOthers(Environment& env, const LoadedForm& f, WORD index) {
  const WORD group = (f.record->control + (index - 1))->group;
  for (WORD i = 1; i != 0 && i <= f.record->numControls && group != 0; ++i) {
    const FarPtr<ctlStruct> other = controlRecord(f, i);
    if (i != index && (f.record->control + (i - 1))->group == group && other->value != 0) {
      // Cleared before the redraw, since drawControl reads the value from the record.
      other->value = 0;
      if (f.record->formVisible != 0) {
        drawControl(env, f, i);
      }
    }
  }
}

void showPressed(Environment& env, const LoadedForm& f, WORD index) {
  Screen screen(env.machine());
  screen.setClip(windowBox(env, f.window));
  screen.invert(controlBox(env, f, index), controlRecord(f, index)->frameDiam);
}

void showFocus(Environment& env, const LoadedForm& f, WORD index) {
  Screen screen(env.machine());
  screen.setClip(windowBox(env, f.window));
  const ctlStruct c = controlRecord(f, index).get();
  const Box frame = Screen::frameBox(c.frameType, controlBox(env, f, index));
  const Box outer{frame.x - 3, frame.y - 3, frame.width + 6, frame.height + 6};
  const Box inner{frame.x - 2, frame.y - 2, frame.width + 4, frame.height + 4};
  // Inverting the outer box and then the inner one restores all but a ring one pixel wide. For a
  // frame at x 50, 40 wide, outer covers 47 to 92 and inner 48 to 91, so columns 47 and 92 stay
  // inverted, two pixels clear of the frame.
  screen.invert(outer);
  screen.invert(inner);
}

}  // namespace scribant

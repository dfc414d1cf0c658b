/*
 * Turns pen touches and key presses into edits of a form's fields. A touch finds the field, works
 * out the text position, makes the field current and queues fldEnterEvent; a key other than Tab
 * works on the current field of the active window's form. Edits of the text go through change,
 * which stores, redraws and queues fldChangedEvent, while plain moves of the insertion point queue
 * nothing. The result says whether the input was used up: a key refused by a full or numeric field
 * still counts as taken, so that nothing else acts on it.
 */
#include "scribant/forms/field_editing.h"

#include <string>

#include "scribant/forms/fields.h"
#include "scribant/post_event.h"

namespace scribant {

namespace {

// The field of the form under a point of the display that takes input, or 0; the last one in
// form order lies on top.
WORD fieldAt(const Environment& env, const LoadedForm& f, int x, int y) {
  for (WORD i = f.record->numFields; i >= 1; --i) {
    if (takesInput(fieldRecord(f, i).get()) && fieldBox(env, f, i).contains(x, y)) {
      return i;
    }
  }
  return 0;
}

// The field after `from` in form order that takes input, going round; 0 when none does.
WORD nextField(const LoadedForm& f, WORD from) {
  const WORD count = f.record->numFields;
  // step is a WORD and could wrap round to 0 after the highest count, so 0 ends the loop as well.
  for (WORD step = 1; step != 0 && step <= count; ++step) {
    // From field 3 of 3, step 1 gives (3 + 1 - 1) % 3 + 1 = 1, and from 0 it gives 1 too. The last
    // step comes back to `from`, so a sole input field finds itself.
    const auto i = static_cast<WORD>((from + step - 1) % count + 1);
    if (takesInput(fieldRecord(f, i).get())) {
      return i;
    }
  }
  return 0;
}

// A character the keyboard types into a field: printable Latin-1.
bool printable(WORD ch) {
  return (ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch <= 0xFF);
}

std::string fieldName(const LoadedForm& f, WORD index) {
  return index <= f.fieldSymbols.size() && !f.fieldSymbols[index - 1].empty()
             ? f.fieldSymbols[index - 1]
             : "field " + std::to_string(index);
}

// A change of the current field's text: stored, drawn, and told with fldChangedEvent.
void change(Environment& env, ServiceCall& call, const LoadedForm& f, WORD index,
            const std::string& text, std::size_t position) {
  setFieldText(f, index, text, position);
  drawField(env, f, index);
  postEvent(env, call, fldChangedEvent, fieldRecord(f, index)->userID);
}

// The text stays as it is, but the field may have scrolled, so it is still redrawn whole.
void move(Environment& env, const LoadedForm& f, WORD index, std::size_t position) {
  placeInsertionPoint(f, index, position);
  drawField(env, f, index);
}

bool type(Environment& env, ServiceCall& call, const LoadedForm& f, WORD index, char ch) {
  const FIELDTYPE r = fieldRecord(f, index).get();
  std::string text = fieldText(r);
  const std::size_t pos = std::min<std::size_t>(r.selFirstPos, text.size());
  if (text.size() >= r.dataMax) {
    call.note([&] { return fieldName(f, index) + " is full; nothing typed"; });
    return true;
  }
  // A '-' goes in only at position 0, and only while the text does not already begin with one. A
  // line end from Enter is refused here too.
  if ((r.kind & kFieldNumeric) != 0 &&
      !((ch >= '0' && ch <= '9') || (ch == '-' && pos == 0 && text.rfind('-', 0) != 0))) {
    call.note([&] { return fieldName(f, index) + " is numeric; the key is refused"; });
    return true;
  }
  text.insert(pos, 1, ch);
  change(env, call, f, index, text, pos + 1);
  return true;
}

}  // namespace

bool penDownOnField(Environment& env, ServiceCall& call, LoadedForm& form, const EVENTTYPE& e) {
  const WORD index = fieldAt(env, form, e.screenX, e.screenY);
  if (index == 0) {
    return false;
  }
  // Worked out before the field becomes current, because that may scroll it, while the touch
  // refers to what was on display.
  const std::size_t position = positionAt(env, form, index, e.screenX, e.screenY);
  makeCurrentField(env, form, index, position);
  call.note([&] {
    return fieldName(form, index) + " is current, the insertion point at " +
           std::to_string(position);
  });
  postEvent(env, call, fldEnterEvent, fieldRecord(form, index)->userID);
  return true;
}

bool keyForField(Environment& env, ServiceCall& call, const EVENTTYPE& e) {
  LoadedForm* f = env.formOfWindow(env.activeWindow());
  if (f == nullptr || f->record->formVisible == 0 || f->record->numFields == 0) {
    return false;
  }
  const WORD current = f->record->currentField;
  const bool hasCurrent =
      current >= 1 && current <= f->record->numFields && takesInput(fieldRecord(*f, current).get());
  // Tab is handled before the check for a current field, so it can also enter the form's fields
  // when none is current.
  if (e.ch == keyTab) {
    const WORD next = nextField(*f, current <= f->record->numFields ? current : 0);
    if (next == 0) {
      return false;
    }
    // The field keeps the insertion point its record already held.
    makeCurrentField(env, *f, next, fieldRecord(*f, next)->selFirstPos);
    call.note([&] { return fieldName(*f, next) + " is current"; });
    return true;
  }
  if (!hasCurrent) {
    return false;
  }
  const FIELDTYPE r = fieldRecord(*f, current).get();
  std::string text = fieldText(r);
  const std::size_t pos = std::min<std::size_t>(r.selFirstPos, text.size());
  const bool singleLine = (r.kind & kFieldSingleLine) != 0;
  switch (e.ch) {
    case keyBackspace:
      if (pos == 0) {
        call.note("at the start of the text; nothing removed");
      } else {
        text.erase(pos - 1, 1);
        change(env, call, *f, current, text, pos - 1);
      }
      return true;
    case keyDelete:
      if (pos == text.size()) {
        call.note("at the end of the text; nothing removed");
      } else {
        text.erase(pos, 1);
        change(env, call, *f, current, text, pos);
      }
      return true;
    case keyLeft:
      // pos is unsigned, so 0 must not be lowered.
      move(env, *f, current, pos == 0 ? 0 : pos - 1);
      return true;
    case keyRight:
      // No check is needed at the end of the text: place holds the position to its length.
      move(env, *f, current, pos + 1);
      return true;
    case keyHome:
      move(env, *f, current, lineEnds(*f, current, pos).first);
      return true;
    case keyEnd:
      move(env, *f, current, lineEnds(*f, current, pos).last);
      return true;
    case keyEnter:
      // A line end in a field of several lines; a single line leaves Enter to the form.
      return !singleLine && type(env, call, *f, current, '\n');
    default:
      if (printable(e.ch)) {
        return type(env, call, *f, current, static_cast<char>(e.ch));
      }
      return false;
  }
}

}  // namespace scribant

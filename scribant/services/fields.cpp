// Fields reached by their record: drawing and erasing, their value as text and as a number, and
// the insertion point of the drawing window's form.
#include <cerrno>
#include <cstdint>
#include <string>

#include "scribant/errors.h"
#include "scribant/forms/fields.h"
#include "scribant/services/services.h"

namespace scribant::services {

namespace {

// The form and index of the field record argument 0, with a note in the trace when it is none.
LoadedForm* fieldOf(Environment& env, ServiceCall& call, WORD* index) {
  const FarPtr<FIELDTYPE> field = call.pointer<FIELDTYPE>(0);
  if (field.isNull()) {
    call.note("null field; nothing done");
    return nullptr;
  }
  LoadedForm* f = formOfField(env, field, index);
  if (f == nullptr) {
    call.note("not a field of a loaded form; nothing done");
  }
  return f;
}

// fieldOf for a service with an error word: it says why there is no field.
LoadedForm* fieldOrError(Environment& env, ServiceCall& call, WORD* index) {
  LoadedForm* f = fieldOf(env, call, index);
  if (f == nullptr) {
    // fieldOf returns null in both cases, so the argument is read again to tell a null pointer
    // from a record that is not a field.
    call.writeError(call.pointer<FIELDTYPE>(0).isNull() ? errors::kBadArgument
                                                        : errors::kNotAField);
  }
  return f;
}

// A field's text changed by the program: shown at once while the form is.
void store(Environment& env, ServiceCall& call, const LoadedForm& f, WORD index,
           const std::string& text) {
  // Both callers compare the length with dataMax before they come here; this function does not
  // check it.
  setFieldText(f, index, text, text.size());
  if (f.record->formVisible != 0) {
    drawField(env, f, index);
  }
  call.note([&] { return "text now \"" + text + "\""; });
  call.writeError(0);
}

// A decimal number with an optional sign, blanks allowed around it.
struct Parsed {
  // The value counts only when both flags are true. For "12x" number is false, yet inRange is true
  // and value is 12.
  bool number = false;
  bool inRange = false;
  SWORD value = 0;
};

// Takes blanks, at most one sign, digits and blanks, in that order, and must reach the end of the
// text. " -42 " gives -42, but "- 5" is no number, as no blank may stand between sign and digits.
// Only the space counts as a blank.
Parsed parseInteger(const std::string& text) {
  std::size_t i = 0;
  const auto blanks = [&] {
    while (i < text.size() && text[i] == ' ') {
      ++i;
    }
  };
  blanks();
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t digits = i;
  std::int64_t magnitude = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // The cap of 1048576 keeps a long run of digits from overflowing: the largest value before the
    // cap is applied is 10485769. It lies far outside 16 bits, so a capped number still fails the
    // range test.
    magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - '0'), 1 << 20);
    ++i;
  }
  // Must be taken before the trailing blanks are skipped, since they move i too: "- " would
  // otherwise seem to have a digit.
  const bool anyDigit = i > digits;
  blanks();
  Parsed p;
  p.number = anyDigit && i == text.size();
  // The sign is applied before the range test because the limits are not symmetric: -32768 fits,
  // 32768 does not.
  const std::int64_t value = negative ? -magnitude : magnitude;
  p.inRange = value >= INT16_MIN && value <= INT16_MAX;
  p.value = p.inRange ? static_cast<SWORD>(value) : SWORD{0};
  return p;
}

}  // namespace

void FLDDRAWFIELD(Environment& env, ServiceCall& call) {
  WORD index = 0;
  if (const LoadedForm* f = fieldOf(env, call, &index)) {
    drawField(env, *f, index);
  }
}

void FLDERASEFIELD(Environment& env, ServiceCall& call) {
  WORD index = 0;
  if (const LoadedForm* f = fieldOf(env, call, &index)) {
    eraseField(env, *f, index);
  }
}

void FLDGETSTRINGVALUE(Environment& env, ServiceCall& call) {
  WORD index = 0;
  const LoadedForm* f = fieldOrError(env, call, &index);
  if (f == nullptr) {
    // On failure the result is a null pointer and the length word is left as it was.
    call.returnPointer(FarPtr<char>());
    return;
  }
  // One copy of the record serves both results, so the length and the pointer describe the same
  // state of the field.
  const FIELDTYPE r = fieldRecord(*f, index).get();
  const FarPtr<WORD> length = call.pointer<WORD>(1);
  // The length is optional: a null pointer here is noted but is no error, and the text is still
  // returned.
  if (length.isNull()) {
    call.note("no length word to write");
  } else {
    length.set(static_cast<WORD>(fieldText(r).size()));
  }
  // This is the field's own text pointer, not a copy of the text, so the caller reads the memory
  // the field itself uses.
  call.returnPointer(r.pData.as<char>());
  call.writeError(0);
}

void FLDSETSTRINGVALUE(Environment& env, ServiceCall& call) {
  WORD index = 0;
  const LoadedForm* f = fieldOrError(env, call, &index);
  if (f == nullptr) {
    return;
  }
  const FarPtr<const char> text = call.pointer<const char>(1);
  const WORD length = call.word(2);
  const WORD max = fieldRecord(*f, index)->dataMax;
  if (length > max) {
    call.note([&] {
      return std::to_string(length) + " bytes are more than the field's " + std::to_string(max) +
             "; nothing changed";
    });
    call.writeError(errors::kTextTooLong);
    return;
  }
  // Null text is accepted with length 0, which empties the field.
  if (text.isNull() && length != 0) {
    call.note("null text; nothing changed");
    call.writeError(errors::kBadArgument);
    return;
  }
  // The bytes are copied out before the field changes, so the source may lie in the field's own
  // buffer. With length 0 no memory is read, as the pointer may be null.
  const std::string copy =
      length == 0 ? std::string() : env.machine().memory().readText(text, length);
  // The field hands its text out NUL-terminated: a NUL inside would cut it short.
  if (copy.find('\0') != std::string::npos) {
    call.note("the text holds a NUL byte; nothing changed");
    call.writeError(errors::kBadArgument);
    return;
  }
  store(env, call, *f, index, copy);
}

void FLDGETINTEGERVALUE(Environment& env, ServiceCall& call) {
  WORD index = 0;
  const LoadedForm* f = fieldOrError(env, call, &index);
  // Set first, so that every failure below returns 0. As 0 is also a valid number, only the error
  // word tells the two apart.
  call.returnWord(0);
  if (f == nullptr) {
    return;
  }
  const std::string text = fieldText(fieldRecord(*f, index).get());
  const Parsed p = parseInteger(text);
  if (!p.number) {
    call.note([&] { return "\"" + text + "\" is not a number"; });
    call.writeError(errors::kNotANumber);
    return;
  }
  if (!p.inRange) {
    call.note([&] { return text + " does not fit 16 bits"; });
    call.writeError(ERANGE);
    return;
  }
  // The cast keeps the bits, so -1 is returned as 0xFFFF and the caller reads it as signed.
  call.returnWord(static_cast<WORD>(p.value));
  call.writeError(0);
}

void FLDSETINTEGERVALUE(Environment& env, ServiceCall& call) {
  WORD index = 0;
  const LoadedForm* f = fieldOrError(env, call, &index);
  if (f == nullptr) {
    return;
  }
  // The argument is taken at its full 32 bits so that the range can be tested before anything is
  // narrowed: 40000 is refused rather than becoming -25536.
  const SDWORD value = call.sdword(1);
  if (value < INT16_MIN || value > INT16_MAX) {
    call.note("the value does not fit 16 bits; nothing changed");
    call.writeError(ERANGE);
    return;
  }
  const std::string text = std::to_string(value);
  // The sign takes a byte as well: -12345 needs a dataMax of at least 6.
  if (text.size() > fieldRecord(*f, index)->dataMax) {
    call.note("the number is longer than the field holds; nothing changed");
    call.writeError(errors::kTextTooLong);
    return;
  }
  store(env, call, *f, index, text);
}

void INSPTENABLE(Environment& env, ServiceCall& call) {
  // The service takes no form argument; it acts on whichever form the current drawing window
  // holds.
  const LoadedForm* f = env.formOfWindow(env.drawWindow());
  if (f == nullptr) {
    call.note("the drawing window holds no form; nothing done");
    return;
  }
  FORMTYPE& r = *f->record;
  // Stored before the test below, so the setting is kept even when there is nothing to redraw.
  r.insertPt.enabled = call.boolean(0) != 0 ? TRUE : FALSE;
  const WORD current = r.currentField;
  // currentField counts from 1. With 0 or a number past numFields there is no field to draw, and a
  // hidden form is not drawn either.
  if (current >= 1 && current <= r.numFields && r.formVisible != 0) {
    drawField(env, *f, current);
  } else {
    call.note("no current field shown; only the form's record changed");
  }
}

}  // namespace scribant::services

/*
 * Puts an address inside the environment's records into words, and tells which few bytes of them
 * count as writable. Layout tables give each record field its name, offset and size; fieldAt
 * searches them, while inArray finds the entry of a form's object array that holds the address.
 * Form records and their entries are copied from machine memory at each question, so the answers
 * follow the counts and pointers as they stand then. The last service and event are loaded from
 * atomics and turned into text that tells what the program was doing.
 */
#include "scribant/misuse_guide.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "gate/protocol.h"
#include "scribant/environment.h"
#include "scribant/event_text.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace scribant {

namespace {

// The fields of a record, for naming the one at a byte offset.
struct Field {
  const char* name;
  std::size_t offset, size;
  // Null for a plain field, which ends the search in fieldAt. Writing "struct Layout" here also
  // declares the type, which must come later because it holds Fields itself.
  const struct Layout* inner = nullptr;  // a record inside the record
};
struct Layout {
  const char* name;
  // The list does not own its elements. The array behind it lives as long as the layout because
  // each layout is a namespace-scope object initialised with braces; one built inside a function
  // and returned could outlive its fields.
  std::initializer_list<Field> fields;
};

// The member's spelling becomes the reported name, and offset and size come from the compiler, so
// an entry follows its struct when members move or change size. A member left out of a table is
// not named at all.
#define LATCHET_FIELD(T, f)          \
  Field {                            \
#f, offsetof(T, f), sizeof(T::f) \
  }
// As LATCHET_FIELD, but with the address of the layout that describes the member, so that layout
// has to be declared above the one using it.
#define LATCHET_INNER(T, f, layout)           \
  Field {                                     \
#f, offsetof(T, f), sizeof(T::f), &layout \
  }

// Stands before kForm, which takes its address; kControl, kField and kList stand before their
// entry layouts for the same reason.
const Layout kInsertPoint{"FRMINSPTTYPE",
                          {LATCHET_FIELD(FRMINSPTTYPE, enabled), LATCHET_FIELD(FRMINSPTTYPE, place),
                           LATCHET_FIELD(FRMINSPTTYPE, height)}};

// The order of the entries does not affect the search, since fieldAt tests each field's own range.
// An offset that falls in no listed field yields the bare record name.
const Layout kForm{"FORMTYPE",
                   {LATCHET_FIELD(FORMTYPE, displayRect),
                    LATCHET_FIELD(FORMTYPE, currentField),
                    LATCHET_FIELD(FORMTYPE, numFields),
                    LATCHET_FIELD(FORMTYPE, numControls),
                    LATCHET_FIELD(FORMTYPE, numGraphics),
                    LATCHET_FIELD(FORMTYPE, numLists),
                    LATCHET_FIELD(FORMTYPE, numCanvases),
                    LATCHET_FIELD(FORMTYPE, field),
                    LATCHET_FIELD(FORMTYPE, control),
                    LATCHET_FIELD(FORMTYPE, graphic),
                    LATCHET_FIELD(FORMTYPE, list),
                    LATCHET_FIELD(FORMTYPE, canvas),
                    LATCHET_FIELD(FORMTYPE, staticStrs),
                    LATCHET_FIELD(FORMTYPE, highlightOn),
                    LATCHET_FIELD(FORMTYPE, highlightCurFld),
                    LATCHET_FIELD(FORMTYPE, errorPending),
                    LATCHET_FIELD(FORMTYPE, formChanged),
                    LATCHET_FIELD(FORMTYPE, formVisible),
                    LATCHET_FIELD(FORMTYPE, modalForm),
                    LATCHET_FIELD(FORMTYPE, fldChangedPending),
                    LATCHET_INNER(FORMTYPE, insertPt, kInsertPoint),
                    LATCHET_FIELD(FORMTYPE, bitsOfForm),
                    LATCHET_FIELD(FORMTYPE, frameType),
                    LATCHET_FIELD(FORMTYPE, staticTextFont),
                    LATCHET_FIELD(FORMTYPE, fieldFont),
                    LATCHET_FIELD(FORMTYPE, windowIdOfForm),
                    LATCHET_FIELD(FORMTYPE, titleStrIndex),
                    LATCHET_FIELD(FORMTYPE, currentTextField),
                    LATCHET_FIELD(FORMTYPE, formRscId),
                    LATCHET_FIELD(FORMTYPE, reserved1),
                    LATCHET_FIELD(FORMTYPE, userData)}};

const Layout kControl{"ctlStruct",
                      {LATCHET_FIELD(ctlStruct, rect), LATCHET_FIELD(ctlStruct, ctrlId),
                       LATCHET_FIELD(ctlStruct, ctrlType), LATCHET_FIELD(ctlStruct, frameType),
                       LATCHET_FIELD(ctlStruct, frameDiam), LATCHET_FIELD(ctlStruct, minValue),
                       LATCHET_FIELD(ctlStruct, maxValue), LATCHET_FIELD(ctlStruct, value),
                       LATCHET_FIELD(ctlStruct, enabled), LATCHET_FIELD(ctlStruct, visible),
                       LATCHET_FIELD(ctlStruct, textJust), LATCHET_FIELD(ctlStruct, text),
                       LATCHET_FIELD(ctlStruct, textLen), LATCHET_FIELD(ctlStruct, customFunction),
                       LATCHET_FIELD(ctlStruct, userData)}};
// One entry of a form's control array. The control record lies inside it, so a byte of its value
// is named in two steps: "FRMCONTROLTYPE.theControl.value".
const Layout kControlEntry{
    "FRMCONTROLTYPE",
    {LATCHET_FIELD(FRMCONTROLTYPE, textStrIndex), LATCHET_FIELD(FRMCONTROLTYPE, group),
     LATCHET_FIELD(FRMCONTROLTYPE, codeResourceId), LATCHET_FIELD(FRMCONTROLTYPE, reserved1),
     LATCHET_FIELD(FRMCONTROLTYPE, reserved2), LATCHET_FIELD(FRMCONTROLTYPE, reserved3),
     LATCHET_INNER(FRMCONTROLTYPE, theControl, kControl), LATCHET_FIELD(FRMCONTROLTYPE, font)}};

const Layout kField{"FIELDTYPE",
                    {LATCHET_FIELD(FIELDTYPE, userID), LATCHET_FIELD(FIELDTYPE, rect),
                     LATCHET_FIELD(FIELDTYPE, dataType), LATCHET_FIELD(FIELDTYPE, kind),
                     LATCHET_FIELD(FIELDTYPE, dataLen), LATCHET_FIELD(FIELDTYPE, dataMax),
                     LATCHET_FIELD(FIELDTYPE, pData), LATCHET_FIELD(FIELDTYPE, highlight),
                     LATCHET_FIELD(FIELDTYPE, format), LATCHET_FIELD(FIELDTYPE, theNumber),
                     LATCHET_FIELD(FIELDTYPE, font), LATCHET_FIELD(FIELDTYPE, displayMask),
                     LATCHET_FIELD(FIELDTYPE, display), LATCHET_FIELD(FIELDTYPE, charCellExtent),
                     LATCHET_FIELD(FIELDTYPE, selFirstPos), LATCHET_FIELD(FIELDTYPE, selLastPos),
                     LATCHET_FIELD(FIELDTYPE, insPtXPos), LATCHET_FIELD(FIELDTYPE, insPtYPos),
                     LATCHET_FIELD(FIELDTYPE, userData)}};
// One entry of a form's field array; the offsets in kField count from theField, not from the start
// of the entry.
const Layout kFieldEntry{
    "FRMFIELDTYPE",
    {LATCHET_FIELD(FRMFIELDTYPE, required), LATCHET_FIELD(FRMFIELDTYPE, reserved0),
     LATCHET_FIELD(FRMFIELDTYPE, triggerFunction), LATCHET_FIELD(FRMFIELDTYPE, trigger),
     LATCHET_FIELD(FRMFIELDTYPE, reserved1), LATCHET_FIELD(FRMFIELDTYPE, reserved2),
     LATCHET_INNER(FRMFIELDTYPE, theField, kField)}};

const Layout kList{"LISTTYPE",
                   {LATCHET_FIELD(LISTTYPE, listId), LATCHET_FIELD(LISTTYPE, rect),
                    LATCHET_FIELD(LISTTYPE, frameType), LATCHET_FIELD(LISTTYPE, visible),
                    LATCHET_FIELD(LISTTYPE, visibleItems), LATCHET_FIELD(LISTTYPE, numItems),
                    LATCHET_FIELD(LISTTYPE, curItem), LATCHET_FIELD(LISTTYPE, topItem),
                    LATCHET_FIELD(LISTTYPE, firstItem), LATCHET_FIELD(LISTTYPE, lastItem),
                    LATCHET_FIELD(LISTTYPE, font), LATCHET_FIELD(LISTTYPE, title),
                    LATCHET_FIELD(LISTTYPE, titleLen), LATCHET_FIELD(LISTTYPE, choices),
                    LATCHET_FIELD(LISTTYPE, choicesLen), LATCHET_FIELD(LISTTYPE, pTextPtrs),
                    LATCHET_FIELD(LISTTYPE, userData)}};
const Layout kListEntry{
    "FRMLISTTYPE",
    {LATCHET_FIELD(FRMLISTTYPE, textStrIndex), LATCHET_FIELD(FRMLISTTYPE, titleStrIndex),
     LATCHET_INNER(FRMLISTTYPE, theList, kList)}};

const Layout kGraphicEntry{
    "FRMGRAPHICTYPE",
    {LATCHET_FIELD(FRMGRAPHICTYPE, userID), LATCHET_FIELD(FRMGRAPHICTYPE, textStrIndex),
     LATCHET_FIELD(FRMGRAPHICTYPE, gfxType), LATCHET_FIELD(FRMGRAPHICTYPE, pattern),
     LATCHET_FIELD(FRMGRAPHICTYPE, transferMode), LATCHET_FIELD(FRMGRAPHICTYPE, frameType),
     LATCHET_FIELD(FRMGRAPHICTYPE, font), LATCHET_FIELD(FRMGRAPHICTYPE, rect)}};

const Layout kCanvasEntry{
    "FRMCANVASTYPE",
    {LATCHET_FIELD(FRMCANVASTYPE, userID), LATCHET_FIELD(FRMCANVASTYPE, rect),
     LATCHET_FIELD(FRMCANVASTYPE, canvasRscID), LATCHET_FIELD(FRMCANVASTYPE, pCanvas)}};

// The name is plain words rather than a type, so describe yields text such as "window 3's record,
// window record.flags".
const Layout kWindow{"window record",
                     {LATCHET_FIELD(WindowRecord, handle), LATCHET_FIELD(WindowRecord, kind),
                      LATCHET_FIELD(WindowRecord, formId), LATCHET_FIELD(WindowRecord, flags),
                      LATCHET_FIELD(WindowRecord, bounds), LATCHET_FIELD(WindowRecord, form),
                      LATCHET_FIELD(WindowRecord, reserved)}};

#undef LATCHET_FIELD
#undef LATCHET_INNER

// "FORMTYPE.insertPt.enabled": the record's name and the field at the offset.
std::string fieldAt(const Layout& layout, std::size_t offset) {
  std::string out = layout.name;
  const Layout* l = &layout;
  // Goes one record deeper on each pass. It ends at a field with no inner layout, or when no field
  // holds the offset, and then the name built so far is the answer.
  while (l != nullptr) {
    const Layout* next = nullptr;
    for (const Field& f : l->fields) {
      if (offset >= f.offset && offset < f.offset + f.size) {
        out += std::string(".") + f.name;
        // The inner layout counts from the start of its own record. If insertPt began at 40, a
        // form offset of 42 would become 2. The break has to follow, because the remaining fields
        // of this layout still count from the old base.
        offset -= f.offset;
        next = f.inner;
        break;
      }
    }
    l = next;
  }
  return out;
}

std::string hex(unsigned value) {
  // Room for "0x", four digits and the terminator, 7 characters in all. The mask keeps the number
  // to four digits: 0x12345 comes out as "0x2345".
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFFU);
  return text;
}

// The environment's own reads of its records, past the checks (they are not the program's).
template <class T>
T peek(const machine::Machine& m, machine::Linear at) {
  // Copying the bytes into a local object avoids any demand on the alignment of the record in
  // machine memory. T has to be trivially copyable, and the result is a snapshot that does not
  // follow later changes.
  T value;
  std::memcpy(&value, m.memory().bytes(at, sizeof(T)).data(), sizeof(T));
  return value;
}

// Gives a plain number, so that addresses can be compared and subtracted to get offsets.
std::uint32_t linearOf(machine::FarAddr p) {
  return p.linear().value();
}

// An array of count entries of entrySize bytes at first; the index (from 0) of the entry that
// holds at, and the offset inside it.
bool inArray(std::uint32_t at, machine::FarAddr first, std::size_t count, std::size_t entrySize,
             std::size_t& index, std::size_t& offset) {
  const std::uint32_t base = linearOf(first);
  // An array with no entries is rejected too, as its end equals its base. On false, index and
  // offset keep their former values, so callers may use them only after true.
  if (first.isNull() || at < base || at >= base + count * entrySize) {
    return false;
  }
  // With base 1000 and entries of 20 bytes, address 1047 is 47 bytes in: index 2, offset 7.
  index = (at - base) / entrySize;
  offset = (at - base) % entrySize;
  return true;
}

// Gives, for example, "form 0x03E8 'main'" for ID 1000, and only "form 0x03E8" when the form has
// no symbol.
std::string formName(const LoadedForm& f) {
  std::string out = "form " + hex(f.id);
  if (!f.symbol.empty()) {
    out += " '" + f.symbol + "'";
  }
  return out;
}

// Numbers objects from 1 although index counts from 0: index 0 with ID 1001 gives "control 1 (ID
// 0x03E9 'ok')". The symbol is left out when symbols is null, is shorter than the index needs, or
// holds an empty string there.
std::string objectName(const char* kind, std::size_t index, WORD id,
                       const std::vector<std::string>* symbols) {
  std::string out = std::string(kind) + " " + std::to_string(index + 1) + " (ID " + hex(id);
  if (symbols != nullptr && index < symbols->size() && !(*symbols)[index].empty()) {
    out += " '" + (*symbols)[index] + "'";
  }
  return out + ")";
}

}  // namespace

// True for three places in a loaded form: the first byte of the insertion point's enabled member,
// each byte of a field's kind word, and the first byte of a graphic's pattern. Other bytes, those
// of window records included, give false.
bool MisuseGuide::writable(machine::Linear at) const {
  const machine::Machine& m = env_.machine();
  const std::uint32_t a = at.value();
  bool yes = false;
  env_.forEachForm([&](const LoadedForm& f) {
    const std::uint32_t record = linearOf(f.record);
    if (a == record + offsetof(FORMTYPE, insertPt) + offsetof(FRMINSPTTYPE, enabled)) {
      yes = true;
      // Leaves only the callback, which has no way to stop the walk over the forms. Nothing sets
      // yes back to false, so a later form cannot undo the match.
      return;
    }
    // The array addresses and counts are needed from the record itself, so it is read afresh for
    // each form.
    const auto form = peek<FORMTYPE>(m, f.record.linear());
    std::size_t index = 0, offset = 0;
    // Counted from the start of the array entry, as inArray's offset is: first to the nested field
    // record, then to kind inside it.
    const std::size_t kind = offsetof(FRMFIELDTYPE, theField) + offsetof(FIELDTYPE, kind);
    if (inArray(a, form.field, form.numFields, sizeof(FRMFIELDTYPE), index, offset) &&
        offset >= kind && offset < kind + sizeof(WORD)) {
      yes = true;
    }
    if (inArray(a, form.graphic, form.numGraphics, sizeof(FRMGRAPHICTYPE), index, offset) &&
        offset == offsetof(FRMGRAPHICTYPE, pattern)) {
      yes = true;
    }
  });
  return yes;
}

// Tries the handler header, then each form's record and its five object arrays, then the window
// records. The first match wins, and the general phrase at the end means the result is never
// empty.
std::string MisuseGuide::describe(machine::Linear at) const {
  const machine::Machine& m = env_.machine();
  const std::uint32_t a = at.value();
  // The range starts 2 bytes before the entry point and is 16 bytes long: for an entry point at
  // 0x1002 it covers 0x1000 to 0x100F.
  const std::uint32_t header = linearOf(env_.entryPoint()) - 2;
  if (a >= header && a < header + 16) {
    return "the environment's handler header";
  }
  std::string found;
  env_.forEachForm([&](const LoadedForm& f) {
    // The callback cannot end the walk, so a filled found serves as the sign that the search is
    // over, and later forms are passed by.
    if (!found.empty()) {
      return;
    }
    const std::uint32_t record = linearOf(f.record);
    // The form's own record is tested before its arrays, since this needs no read of machine
    // memory.
    if (a >= record && a < record + sizeof(FORMTYPE)) {
      found = formName(f) + ", " + fieldAt(kForm, a - record);
      return;
    }
    const auto form = peek<FORMTYPE>(m, f.record.linear());
    std::size_t i = 0, off = 0;
    if (inArray(a, form.control, form.numControls, sizeof(FRMCONTROLTYPE), i, off)) {
      // Reads the entry from its start, not from the address asked about, which may lie in its
      // middle. The ID has to be taken from the entry, while the symbol comes from the loaded form
      // by index.
      const auto entry = peek<FRMCONTROLTYPE>(
          m, machine::Linear(linearOf(form.control) +
                             static_cast<std::uint32_t>(i * sizeof(FRMCONTROLTYPE))));
      found = objectName("control", i, entry.theControl.ctrlId, &f.controlSymbols) + " of " +
              formName(f) + ", " + fieldAt(kControlEntry, off);
    } else if (inArray(a, form.field, form.numFields, sizeof(FRMFIELDTYPE), i, off)) {
      const auto entry = peek<FRMFIELDTYPE>(
          m, machine::Linear(linearOf(form.field) +
                             static_cast<std::uint32_t>(i * sizeof(FRMFIELDTYPE))));
      found = objectName("field", i, entry.theField.userID, &f.fieldSymbols) + " of " +
              formName(f) + ", " + fieldAt(kFieldEntry, off);
    } else if (inArray(a, form.list, form.numLists, sizeof(FRMLISTTYPE), i, off)) {
      const auto entry = peek<FRMLISTTYPE>(
          m, machine::Linear(linearOf(form.list) +
                             static_cast<std::uint32_t>(i * sizeof(FRMLISTTYPE))));
      found = objectName("list", i, entry.theList.listId, &f.listSymbols) + " of " + formName(f) +
              ", " + fieldAt(kListEntry, off);
    } else if (inArray(a, form.graphic, form.numGraphics, sizeof(FRMGRAPHICTYPE), i, off)) {
      const auto entry = peek<FRMGRAPHICTYPE>(
          m, machine::Linear(linearOf(form.graphic) +
                             static_cast<std::uint32_t>(i * sizeof(FRMGRAPHICTYPE))));
      // No symbol list is passed for graphics, nor for canvases below, so these are named by
      // number and ID alone.
      found = objectName("graphic", i, entry.userID, nullptr) + " of " + formName(f) + ", " +
              fieldAt(kGraphicEntry, off);
    } else if (inArray(a, form.canvas, form.numCanvases, sizeof(FRMCANVASTYPE), i, off)) {
      const auto entry = peek<FRMCANVASTYPE>(
          m, machine::Linear(linearOf(form.canvas) +
                             static_cast<std::uint32_t>(i * sizeof(FRMCANVASTYPE))));
      found = objectName("canvas", i, entry.userID, nullptr) + " of " + formName(f) + ", " +
              fieldAt(kCanvasEntry, off);
    }
  });
  if (!found.empty()) {
    return found;
  }
  env_.forEachWindow([&](const Window& w) {
    const std::uint32_t record = linearOf(w.record);
    // Testing found here keeps the first matching window, as this walk cannot be stopped early
    // either.
    if (found.empty() && a >= record && a < record + sizeof(WindowRecord)) {
      found = "window " + std::to_string(w.handle) + "'s record, " + fieldAt(kWindow, a - record);
    }
  });
  if (!found.empty()) {
    return found;
  }
  // Reached for an address that lies in none of the ranges above.
  return "the environment's records";
}

std::string MisuseGuide::callNow(const std::string& trap) const {
  // Loaded once into a local, so that the bounds check and the table lookup use the same value
  // even if another thread stores a new one in between. The result is empty for a trap other than
  // the service entry, or when last is not a valid table index.
  const std::size_t last = lastService_.load(std::memory_order_relaxed);
  return trap == kServiceEntryName && last < gate::kServiceCount ? gate::kServiceTable[last].name
                                                                 : "";
}

std::string MisuseGuide::situation() const {
  const std::size_t last = lastService_.load(std::memory_order_relaxed);
  // An index at or past kServiceCount stands for no service yet, and must not reach the table.
  std::string out = last < gate::kServiceCount
                        ? std::string("last service ") + gate::kServiceTable[last].name
                        : std::string("no service called yet");
  // The event part is added only once an event has been recorded; the text then ends like "(data1
  // 0x0001)", with hex showing just the low 16 bits.
  if (haveEvent_.load(std::memory_order_relaxed)) {
    out += ", handling " + eventName(lastEventType_.load(std::memory_order_relaxed)) + " (data1 " +
           hex(lastEventData1_.load(std::memory_order_relaxed)) + ")";
  }
  return out;
}

// Hands the line to the environment's trace and keeps no copy here.
void MisuseGuide::reported(const std::string& line) {
  env_.trace().misuse(line);
}

}  // namespace scribant

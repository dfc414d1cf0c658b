// Loading a form: its records are built in the environment's memory exactly as the program
// reads them (the form record, the control array, the table of the form's static strings, the
// field array with each field's storage, the list array, the graphics and canvases), with a
// window and its record. Index 0 of the string table is the title; index i the label of the
// control of index i; the lists' strings follow, then the graphics' texts.
#include <cstring>

#include "scribant/environment.h"
#include "scribant/errors.h"
#include "scribant/forms/fields.h"
#include "scribant/forms/lists.h"
#include "scribant/forms/pictures.h"
#include "scribant/rsc/model.h"
#include "scribant/string_table.h"

namespace scribant {

namespace {

RECTANGLETYPE toRecord(const rsc::Rect& r) {
  return RECTANGLETYPE{{r.x, r.y}, {r.width, r.height}};
}

}  // namespace

// Builds everything in the local f and moves it into forms_ as the last step, so a load that fails
// leaves no half-built form there and *windowOut stays 0. A form that is already loaded is not
// built again: the caller gets its existing window and 0.
WORD Environment::loadForm(FORMID id, WORD* windowOut) {
  *windowOut = 0;
  if (const LoadedForm* loaded = form(id)) {
    *windowOut = loaded->window;
    return 0;
  }
  const auto found = findForm(id);
  if (!found) {
    return errors::kFormNotFound;
  }
  const rsc::Form& source = found->file->forms[found->index];

  LoadedForm f;
  f.id = id;
  f.symbol = source.symbol;
  // Each failure after this point must return through here. It releases the blocks gathered in
  // f.blocks so far and erases the window if one was made; f.window stays 0 until then.
  const auto fail = [&](WORD code) {
    for (const machine::FarAddr block : f.blocks) {
      heap_.release(block);
    }
    if (f.window != 0) {
      windows_.erase(f.window);
    }
    return code;
  };

  std::vector<std::string> strings{source.title};
  for (const rsc::Control& c : source.controls) {
    strings.push_back(c.label);
  }
  const WORD firstListString = addListStrings(source, strings);
  // Taken after the lists' strings and before the graphics' texts are added, so it is the index of
  // the first graphic text.
  const auto firstGraphicText = static_cast<WORD>(strings.size());
  addGraphicTexts(source, strings);
  const std::vector<std::uint8_t> table = buildStringTable(strings);
  // One block each for the form record, its controls and its strings.
  const auto take = [&](std::size_t bytes) {
    const auto block = heap_.allocate(bytes);
    if (block) {
      f.blocks.push_back(*block);
    }
    // A failed allocation comes back as a null address, which lets the three requests below be
    // tested together; those that succeeded are already in f.blocks for fail to release.
    return block.value_or(machine::FarAddr());
  };
  const auto record = take(sizeof(FORMTYPE)).as<FORMTYPE>();
  const auto controls =
      take(sizeof(FRMCONTROLTYPE) * std::max<std::size_t>(source.controls.size(), 1))
          .as<FRMCONTROLTYPE>();
  const machine::FarAddr tableBlock = take(table.size());
  if (record.isNull() || controls.isNull() || tableBlock.isNull()) {
    return fail(errors::kNoMemory);
  }
  auto tableBytes = machine_.memory().bytes(tableBlock.linear(), table.size());
  std::copy(table.begin(), table.end(), tableBytes.begin());
  const FarPtr<RSCSTRINGTYPE> strs = tableBlock.as<RSCSTRINGTYPE>();
  // The characters start after the table's head, whose size depends on the number of strings.
  const FarPtr<char> characters =
      tableBlock.byteOffset(static_cast<std::int32_t>(stringTableHead(strings.size()))).as<char>();

  if (const WORD code = buildFields(heap_, source, record, f.blocks)) {
    return fail(code);
  }
  if (const WORD code = loadPictures(*this, source, firstGraphicText, record, f.blocks)) {
    return fail(code);
  }

  const Box bounds{source.rect.x, source.rect.y, source.rect.width, source.rect.height};
  const WORD handle = newWindow(bounds, id, record, f.blocks);
  if (handle == 0) {
    return fail(errors::kNoMemory);
  }
  f.window = handle;

  FORMTYPE& r = *record;
  r.displayRect = toRecord(source.rect);
  r.numControls = static_cast<WORD>(source.controls.size());
  r.control = controls;
  // Must be set before buildLists runs, which reads staticStrs from the record to find the lists'
  // titles and items.
  r.staticStrs = strs;
  r.modalForm = source.modal ? 1 : 0;
  r.frameType = source.frameType;
  r.staticTextFont = source.staticTextFont;
  r.fieldFont = source.fieldFont;
  r.windowIdOfForm = handle;
  r.titleStrIndex = 0;
  r.formRscId = id;

  // Walks the characters in the order the strings were added, counting a NUL after each. With the
  // title "Main" the first label starts at 5; if that label is "OK", the next starts at 5 + 2 + 1
  // = 8. Changing the order of the strings above breaks these pointers.
  std::size_t textOffset = source.title.size() + 1;
  for (std::size_t i = 0; i < source.controls.size(); ++i) {
    const rsc::Control& c = source.controls[i];
    FRMCONTROLTYPE& entry = *(controls + static_cast<std::int32_t>(i));
    // String 0 is the title, so the first control's label is string 1.
    entry.textStrIndex = static_cast<WORD>(i + 1);
    entry.group = c.group;
    entry.font = c.font;
    ctlStruct& ctl = entry.theControl;
    ctl.rect = toRecord(c.rect);
    ctl.ctrlId = c.id;
    ctl.ctrlType = static_cast<WORD>(c.kind);
    ctl.frameType = c.frameType;
    ctl.frameDiam = c.frameDiam;
    ctl.minValue = c.minValue;
    ctl.maxValue = c.maxValue;
    ctl.value = c.value;
    ctl.enabled = c.enabled ? 1 : 0;
    ctl.visible = c.visible ? 1 : 0;
    ctl.textJust = c.textJust;
    ctl.text = characters + static_cast<std::int32_t>(textOffset);
    ctl.textLen = static_cast<WORD>(c.label.size());
    textOffset += c.label.size() + 1;
    f.controlSymbols.push_back(c.symbol);
  }
  for (const rsc::Field& field : source.fields) {
    f.fieldSymbols.push_back(field.symbol);
  }
  // Its blocks go into f.blocks too, so a failure halfway through the lists is undone by fail
  // along with the window.
  if (const WORD code = buildLists(*this, f, record, source, firstListString); code != 0) {
    return fail(code);
  }
  f.record = record;
  forms_[id] = std::move(f);
  *windowOut = handle;
  return 0;
}

// First takes the window out of the environment's state, so nothing there still names it: the
// active and the drawing window fall back to kDisplayWindow, and a control or list held by the pen
// is dropped without being redrawn. Then the memory and the window go. The forms_ entry is erased
// last because the block list and the id are read from f until then. A handle without a form
// changes nothing.
void Environment::disposeForm(WORD handle) {
  LoadedForm* f = formOfWindow(handle);
  if (f == nullptr) {
    return;
  }
  if (activeWindow_ == handle) {
    activeWindow_ = kDisplayWindow;
  }
  if (drawWindow_ == handle) {
    drawWindow_ = kDisplayWindow;
  }
  if (tracking_ && tracking_->window == handle) {
    tracking_.reset();
  }
  if (listTracking_ && listTracking_->window == handle) {
    listTracking_.reset();
  }
  for (const machine::FarAddr block : f->blocks) {
    heap_.release(block);
  }
  windows_.erase(handle);
  forms_.erase(f->id);
}

}  // namespace scribant

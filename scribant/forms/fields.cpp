/*
 * Keeps each field's text, scroll position, display lines and insertion point in step in the
 * form's records, and draws from those records. buildFields lays the records out; after that,
 * setFieldText, placeInsertionPoint and makeCurrentField all pass through place, which works out
 * the scroll and the insertion point again. Cell geometry and line breaks are computed anew from
 * the record on each call, so placing, touching and drawing agree. Storing and drawing are
 * separate steps: after a change of text or position, drawField must follow, except that
 * makeCurrentField draws by itself.
 */
#include "scribant/forms/fields.h"

#include <algorithm>
#include <cstddef>

#include "scribant/errors.h"
#include "scribant/forms/field_layout.h"
#include "scribant/forms/view.h"
#include "scribant/rsc/format.h"
#include "scribant/rsc/model.h"
#include "scribant/screen.h"

namespace scribant {

namespace {

static_assert(kFieldEditable == rsc::format::kFieldEditable &&
                  kFieldSingleLine == rsc::format::kFieldSingleLine &&
                  kFieldUnderlined == rsc::format::kFieldUnderlined &&
                  kFieldNumeric == rsc::format::kFieldNumeric &&
                  kFieldRightAligned == rsc::format::kFieldRightAligned &&
                  kFieldDisabled == rsc::format::kFieldDisabled,
              "the resource file stores a field's bits as its record's kind word holds them");

constexpr int kInset = 2;       // paper left and right of the text, room for the insertion point
constexpr int kLineGap = 2;     // below a row's characters: a blank pixel row, then the underline
constexpr int kCaretWidth = 2;  // the insertion point: a bar between two characters
constexpr std::size_t kDlSize = sizeof(dl);

// A field's size in character cells of its font.
struct Geometry {
  int cellWidth = 1, cellHeight = 1, lineHeight = 1;
  std::size_t columns = 1;
  std::size_t rows = 1;
  bool singleLine = false;
  bool rightAligned = false;
  int width = 0, height = 0;
};

// Cell width, columns and rows are held to at least 1, so a tiny field neither divides by zero nor
// ends up without a row. With cells 6 by 10, a field 64 by 40 has (64 - 4) / 6 = 10 columns and 40
// / 12 = 3 rows.
Geometry geometryOf(const FIELDTYPE& f) {
  Geometry g;
  g.cellWidth = std::max(1, Screen::textWidth("0", f.font));
  g.cellHeight = Screen::fontHeight(f.font);
  g.lineHeight = g.cellHeight + kLineGap;
  g.width = f.rect.extent.x;
  g.height = f.rect.extent.y;
  g.singleLine = (f.kind & kFieldSingleLine) != 0;
  g.rightAligned = (f.kind & kFieldRightAligned) != 0;
  g.columns = static_cast<std::size_t>(std::max(1, (g.width - 2 * kInset) / g.cellWidth));
  g.rows = g.singleLine ? 1 : static_cast<std::size_t>(std::max(1, g.height / g.lineHeight));
  return g;
}

// The top of a row of characters and the left of a line of `drawn` characters, from the
// field's top-left corner. A single line sits in the middle of the field's height.
int rowTop(const Geometry& g, std::size_t row) {
  return g.singleLine ? std::max(0, (g.height - g.lineHeight) / 2)
                      : static_cast<int>(row) * g.lineHeight;
}
int lineLeft(const Geometry& g, std::size_t drawn) {
  // Right-aligned, 5 characters of 6 pixels in a width of 64 start at 64 - 2 - 30 = 32 and so end
  // at the inset.
  return g.rightAligned ? g.width - kInset - static_cast<int>(drawn) * g.cellWidth : kInset;
}

Box intersection(const Box& a, const Box& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width);
  const int y1 = std::min(a.y + a.height, b.y + b.height);
  return Box{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// index counts from 1 and is not checked. The way through bytes leads from the array's entry to
// the FIELDTYPE inside it.
FarPtr<FIELDTYPE> recordOf(FarPtr<FORMTYPE> form, WORD index) {
  return (form->field + (index - 1))
      .as<BYTE>()
      .byteOffset(offsetof(FRMFIELDTYPE, theField))
      .as<FIELDTYPE>();
}

// The display lines of a field, from the one in its record along the chain, at most `rows`.
std::vector<FarPtr<dl>> displayChain(FarPtr<FIELDTYPE> field, std::size_t rows) {
  // The first entry lies in the field record itself, so the result is never empty. The chain may
  // end before `rows`, so callers go by its size.
  std::vector<FarPtr<dl>> chain{field.as<BYTE>().byteOffset(offsetof(FIELDTYPE, display)).as<dl>()};
  while (chain.size() < rows && !chain.back()->next.isNull()) {
    chain.push_back(chain.back()->next);
  }
  return chain;
}

// Where the visible part of the text begins: the first character shown (single line), or the
// line the first row shows.
std::size_t firstShown(const FIELDTYPE& f, std::size_t length) {
  return std::min<std::size_t>(f.display.start, length);
}

// The common step behind every change of text or position. It reads the text, its length and the
// old scroll back from the record, so a new text must be stored before the call. The old scroll is
// kept where it still serves, so that the view moves no more than it must.
void place(FarPtr<FORMTYPE> form, WORD index, std::size_t position) {
  const FarPtr<FIELDTYPE> p = recordOf(form, index);
  const FIELDTYPE f = p.get();
  const std::string text = fieldText(f);
  const std::size_t length = text.size();
  const std::size_t pos = std::min(position, length);
  const Geometry g = geometryOf(f);
  const std::vector<TextLine> lines = layoutLines(text, g.columns, g.singleLine);
  const std::size_t line = lineOf(lines, pos);
  const std::vector<FarPtr<dl>> chain = displayChain(p, g.rows);

  std::size_t row = 0, column = 0, drawn = 0;
  if (g.singleLine) {
    // Scrolled sideways just enough to show the insertion point, and no further than needed
    // to fill the field.
    std::size_t start = firstShown(f, length);
    start = std::min(start, pos);
    // With 10 columns, 25 characters and start 0, position 25 moves start to 15.
    if (pos > start + g.columns) {
      start = pos - g.columns;
    }
    // If that text is then cut to 12 characters, start falls from 15 to 12 above and to 2 here, so
    // the field still shows ten characters.
    start = std::min(start, length > g.columns ? length - g.columns : 0);
    drawn = std::min(g.columns, length - start);
    chain[0]->start = static_cast<WORD>(start);
    chain[0]->length = static_cast<WORD>(drawn);
    column = pos - start;
  } else {
    // Scrolled by lines just enough to show the line of the insertion point.
    std::size_t top = lineOf(lines, firstShown(f, length));
    const std::size_t rows = chain.size();
    top = std::min(top, line);
    if (line >= top + rows) {
      top = line + 1 - rows;
    }
    top = std::min(top, lines.size() > rows ? lines.size() - rows : 0);
    for (std::size_t i = 0; i < rows; ++i) {
      // Rows below the text get an empty line at its end, replacing whatever they showed before.
      const TextLine shown = top + i < lines.size() ? lines[top + i] : TextLine{length, 0};
      chain[i]->start = static_cast<WORD>(shown.start);
      chain[i]->length = static_cast<WORD>(shown.length);
    }
    row = line - top;
    column = pos - lines[line].start;
    drawn = drawnLength(text, lines[line], g.columns);
  }
  p->selFirstPos = static_cast<WORD>(pos);
  p->selLastPos = static_cast<WORD>(pos);
  // Both count within the whole text, not within the visible part, so scrolling does not change
  // them.
  p->insPtXPos = static_cast<WORD>(pos - lines[line].start);
  p->insPtYPos = static_cast<WORD>(line);
  // The form has a single insertPt, so only its current field may move it.
  if (form->currentField == index) {
    FRMINSPTTYPE& ip = form->insertPt;
    // Relative to the window; drawField adds the window's corner. The bar straddles the boundary:
    // with the field at 10, left-aligned, column 3 of 6-pixel cells gives 10 + 2 + 18 - 1 = 29.
    ip.place.x = static_cast<SWORD>(f.rect.topLeft.x + lineLeft(g, drawn) +
                                    static_cast<int>(column) * g.cellWidth - kCaretWidth / 2);
    ip.place.y = static_cast<SWORD>(f.rect.topLeft.y + rowTop(g, row));
    ip.height = static_cast<SWORD>(g.cellHeight);
  }
}

}  // namespace

FarPtr<FIELDTYPE> fieldRecord(const LoadedForm& form, WORD index) {
  return recordOf(form.record, index);
}

Box fieldBox(const Environment& env, const LoadedForm& form, WORD index) {
  return onDisplay(windowBox(env, form.window), fieldRecord(form, index)->rect);
}

// *index is written only on a match. The records are compared by linear address, since different
// segment and offset pairs can name the same byte.
LoadedForm* formOfField(Environment& env, FarPtr<FIELDTYPE> field, WORD* index) {
  LoadedForm* found = nullptr;
  env.forEachForm([&](LoadedForm& f) {
    for (WORD i = 1; found == nullptr && i != 0 && i <= f.record->numFields; ++i) {
      if (fieldRecord(f, i).linear() == field.linear()) {
        found = &f;
        *index = i;
      }
    }
  });
  return found;
}

bool takesInput(const FIELDTYPE& field) {
  return (field.kind & kFieldEditable) != 0 && (field.kind & kFieldDisabled) == 0;
}

// Each block goes into `blocks` as soon as it is allocated, so after a failure halfway the caller
// still knows what was taken.
WORD buildFields(ResidentHeap& heap, const rsc::Form& source, FarPtr<FORMTYPE> record,
                 std::vector<machine::FarAddr>& blocks) {
  const auto take = [&](std::size_t bytes) {
    const auto block = heap.allocate(bytes);
    if (block) {
      blocks.push_back(*block);
    }
    return block.value_or(machine::FarAddr());
  };
  // The insertion point shows in the current field from the start; a program may turn it off.
  record->insertPt = FRMINSPTTYPE{TRUE, {0, 0}, 0};
  record->currentField = 0;
  const std::size_t count = source.fields.size();
  if (count == 0) {
    return 0;  // no field array
  }
  const auto array = take(sizeof(FRMFIELDTYPE) * count).as<FRMFIELDTYPE>();
  if (array.isNull()) {
    return errors::kNoMemory;
  }
  record->field = array;
  record->numFields = static_cast<WORD>(count);

  for (std::size_t i = 0; i < count; ++i) {
    const rsc::Field& src = source.fields[i];
    FIELDTYPE& f = (array + static_cast<std::int32_t>(i))->theField;
    f.userID = src.id;
    f.rect = RECTANGLETYPE{{src.rect.x, src.rect.y}, {src.rect.width, src.rect.height}};
    f.kind = static_cast<WORD>(
        (src.editable ? kFieldEditable : 0) | (src.singleLine ? kFieldSingleLine : 0) |
        (src.underlined ? kFieldUnderlined : 0) | (src.numeric ? kFieldNumeric : 0) |
        (src.rightAligned ? kFieldRightAligned : 0) | (src.enabled ? 0 : kFieldDisabled));
    f.dataMax = src.maxLength;
    f.font = src.font;
    const Geometry g = geometryOf(f);
    f.charCellExtent =
        CELLEXTENTTYPE{static_cast<BYTE>(g.cellWidth), static_cast<BYTE>(g.cellHeight)};
    // The text and its NUL, then the display lines after the first (which is in the record).
    const std::size_t textBytes = std::size_t{f.dataMax} + 1;
    // One block holds both parts: with dataMax 20 and 3 rows, the text and its NUL have bytes 0 to
    // 20, and two dl entries follow from byte 21.
    const machine::FarAddr storage = take(textBytes + kDlSize * (g.rows - 1));
    if (storage.isNull()) {
      return errors::kNoMemory;
    }
    f.pData = storage;
    f.dataLen = static_cast<WORD>(std::min<std::size_t>(src.text.size(), f.dataMax));
    machine::Machine::current().memory().writeText(storage, src.text.substr(0, f.dataLen));
    FarPtr<dl> next;
    // Linked from the last row back to the second, so that each entry's successor is already
    // known; the record's own entry then points to the head. With one row the loop does not run.
    for (std::size_t row = g.rows - 1; row >= 1; --row) {
      const FarPtr<dl> line =
          storage.byteOffset(static_cast<std::int32_t>(textBytes + kDlSize * (row - 1))).as<dl>();
      line->next = next;
      next = line;
    }
    f.display.next = next;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // currentField is still 0, so this sets up each field's own record and leaves insertPt alone.
    place(record, static_cast<WORD>(i + 1), recordOf(record, static_cast<WORD>(i + 1))->dataLen);
  }
  return 0;
}

std::string fieldText(const FIELDTYPE& field) {
  if (field.pData.isNull()) {
    return {};
  }
  // Copies of the packed words: no reference binds to them.
  const WORD length = field.dataLen, max = field.dataMax;
  // Taking the smaller keeps a dataLen above dataMax from reading past the text's storage.
  return machine::Machine::current().memory().readText(field.pData, std::min(length, max));
}

void setFieldText(const LoadedForm& form, WORD index, std::string_view text, std::size_t position) {
  const FarPtr<FIELDTYPE> p = fieldRecord(form, index);
  if (p->pData.isNull()) {
    return;
  }
  const std::size_t n = std::min<std::size_t>(text.size(), p->dataMax);
  auto& memory = machine::Machine::current().memory();
  memory.writeText(p->pData, text.substr(0, n));
  // n is at most dataMax, so the NUL fits in the extra byte. The length 1 is needed: a view made
  // from "\0" alone would be empty.
  memory.writeText(p->pData.byteOffset(static_cast<std::int32_t>(n)), std::string_view("\0", 1));
  p->dataLen = static_cast<WORD>(n);
  place(form.record, index, position);
}

void placeInsertionPoint(const LoadedForm& form, WORD index, std::size_t position) {
  place(form.record, index, position);
}

std::size_t positionAt(const Environment& env, const LoadedForm& form, WORD index, int x, int y) {
  const FIELDTYPE f = fieldRecord(form, index).get();
  const Box box = fieldBox(env, form, index);
  const std::string text = fieldText(f);
  const Geometry g = geometryOf(f);
  const std::vector<TextLine> lines = layoutLines(text, g.columns, g.singleLine);
  // The nearest boundary between two characters.
  const auto column = [&](std::size_t drawn, std::size_t last) {
    const int along = x - box.x - lineLeft(g, drawn);
    // Half a cell is added to round: with 6-pixel cells, 8 pixels along give 11 / 6 = 1, and 9
    // give 12 / 6 = 2.
    const int nearest = along <= 0 ? 0 : (along + g.cellWidth / 2) / g.cellWidth;
    return std::min(static_cast<std::size_t>(nearest), last);
  };
  if (g.singleLine) {
    const std::size_t start = firstShown(f, text.size());
    const std::size_t drawn = std::min(g.columns, text.size() - start);
    return start + column(drawn, drawn);
  }
  const std::size_t top = lineOf(lines, firstShown(f, text.size()));
  const int down = std::max(0, y - box.y) / g.lineHeight;
  const std::size_t row = std::min(static_cast<std::size_t>(down), g.rows - 1);
  const std::size_t line = std::min(top + row, lines.size() - 1);
  const TextLine& l = lines[line];
  // The cap keeps a touch to the right of a wrapped line on that line, not at the start of the
  // next.
  return l.start + column(drawnLength(text, l, g.columns), lastPositionOf(lines, line) - l.start);
}

// "hello world" in 8 columns breaks into "hello " and "world". Position 3 gives 0 and 5, because 6
// already stands on the second line; position 6 gives 6 and 11.
LineEnds lineEnds(const LoadedForm& form, WORD index, std::size_t position) {
  const FIELDTYPE f = fieldRecord(form, index).get();
  const std::string text = fieldText(f);
  const Geometry g = geometryOf(f);
  const std::vector<TextLine> lines = layoutLines(text, g.columns, g.singleLine);
  const std::size_t line = lineOf(lines, std::min(position, text.size()));
  return LineEnds{lines[line].start, lastPositionOf(lines, line)};
}

void drawField(Environment& env, const LoadedForm& form, WORD index) {
  const FarPtr<FIELDTYPE> p = fieldRecord(form, index);
  const FIELDTYPE f = p.get();
  const Box window = windowBox(env, form.window);
  const Box box = onDisplay(window, f.rect);
  Screen screen(env.machine());
  // Set before anything is drawn, so that a field reaching beyond its form leaves the rest of the
  // display alone.
  screen.setClip(intersection(box, window));
  screen.erase(box);
  const Geometry g = geometryOf(f);
  const std::string text = fieldText(f);
  const PATTERNTYPE& ink = (f.kind & kFieldDisabled) != 0 ? Screen::kGrey : Screen::kSolid;
  const std::vector<FarPtr<dl>> chain = displayChain(p, g.rows);
  for (std::size_t row = 0; row < chain.size(); ++row) {
    const dl d = chain[row].get();
    // The stored start and length are held to the present text, so that substr stays within it.
    const std::size_t start = std::min<std::size_t>(d.start, text.size());
    const TextLine line{start, std::min<std::size_t>(d.length, text.size() - start)};
    const std::size_t drawn = drawnLength(text, line, g.columns);
    const int top = box.y + rowTop(g, row);
    screen.text(box.x + lineLeft(g, drawn), top, std::string_view(text).substr(start, drawn),
                f.font, ink);
    if ((f.kind & kFieldUnderlined) != 0) {
      screen.fill(Box{box.x, top + g.lineHeight - 1, box.width, 1}, Screen::kGrey);
    }
  }
  const FORMTYPE& r = *form.record;
  // Inverting shows the bar only because the field has just been erased and redrawn; a second
  // inversion of the same pixels would remove it.
  if (r.currentField == index && r.insertPt.enabled != 0 && takesInput(f)) {
    screen.invert(Box{window.x + r.insertPt.place.x, window.y + r.insertPt.place.y, kCaretWidth,
                      r.insertPt.height});
  }
}

void eraseField(Environment& env, const LoadedForm& form, WORD index) {
  const Box window = windowBox(env, form.window);
  const Box box = fieldBox(env, form, index);
  Screen screen(env.machine());
  screen.setClip(intersection(box, window));
  screen.erase(box);
}

void drawFields(Environment& env, const LoadedForm& form) {
  // Drawing in form order puts later fields on top, which matches how fieldAt picks the field
  // under the pen.
  for (WORD i = 1; i != 0 && i <= form.record->numFields; ++i) {
    drawField(env, form, i);
  }
}

void makeCurrentField(Environment& env, const LoadedForm& form, WORD index, std::size_t position) {
  const WORD before = form.record->currentField;
  // Set before place and the drawing: place then moves insertPt for this field, and drawField
  // leaves the bar out of the old one.
  form.record->currentField = index;
  place(form.record, index, position);
  if (before != index && before >= 1 && before <= form.record->numFields) {
    drawField(env, form, before);
  }
  drawField(env, form, index);
}

}  // namespace scribant

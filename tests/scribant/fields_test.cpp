// Fields: the records FRMINITFORM builds for them, the lookups, their values as text and as
// numbers, drawing and erasing, the insertion point, and editing by pen and keys in the default
// form handling. After every edit the display must show exactly what the field holds.
#include <cerrno>
#include <filesystem>

#include "event_compare.h"
#include "fixture.h"
#include "pixels.h"
#include "scribant/errors.h"
#include "tests/scribant_test_fields.h"
#include "tests/support/golden.h"

namespace scribant_test {
namespace {

namespace errors = scribant::errors;
using scribant::gfx::Rect;

// Entry_FRM's fields by index (tests/scribant/fields.rsrc), and where the form lies.
enum : WORD { kName = 1, kAge, kNotes, kCode, kShown, kEmpty, kLarge, kEntryFields = kLarge };
constexpr int kFormX = 40, kFormY = 30;

// What the source of a field says.
struct SourceField {
  OBJECTID id;
  SWORD x, y, width, height;
  WORD kind, max, font;
  const char* text;
  BYTE cellWidth, cellHeight;
  WORD rows;  // display lines
};
constexpr SourceField kEntry[] = {
    {Name_FLD, 20, 40, 240, 22, 0x0007, 12, 1, "Maria", 8, 16, 1},
    {Age_FLD, 300, 40, 80, 22, 0x001F, 6, 1, "42", 8, 16, 1},
    {Notes_FLD, 20, 80, 200, 74, 0x0005, 200, 0, "The quick brown fox jumps over the lazy dog.", 8,
     16, 4},
    {Code_FLD, 300, 80, 120, 22, 0x0087, 4, 1, "X1", 8, 16, 1},
    {Shown_FLD, 300, 120, 200, 22, 0x0002, 20, 1, "read only", 8, 16, 1},
    {Empty_FLD, 20, 180, 240, 22, 0x0007, 40, 1, "", 8, 16, 1},
    {Large_FLD, 20, 220, 500, 28, 0x0003, 60, 2, "Large", 12, 24, 1},
};

class Fields : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    ASSERT_NE(open(FIELDS_RSC), 0);
    env->setKeyboardUi(false);  // as a program has it; the keys go to the fields alone
    window = show(Entry_FRM);
    ASSERT_NE(window, 0);
  }

  FarPtr<FIELDTYPE> field(WORD index) {
    FarPtr<FIELDTYPE> f;
    program([&] { f = FRMGETFIELDPTR(window, index); });
    return f;
  }
  FarPtr<FORMTYPE> form() {
    FarPtr<FORMTYPE> f;
    program([&] { f = FRMGETFORMPTR(window); });
    return f;
  }
  std::string text(WORD index) {
    const FIELDTYPE f = field(index).get();
    return m.memory().readText(f.pData, f.dataLen);
  }
  WORD position(WORD index) { return field(index)->selFirstPos; }
  WORD current() { return form()->currentField; }

  // The field's box on the display, and the display point in the middle of the boundary before
  // character `column` of row `row` (left-aligned fields; 2 pixels of paper before the text).
  Rect box(WORD index) {
    const SourceField& s = kEntry[index - 1];
    return {kFormX + s.x, kFormY + s.y, s.width, s.height};
  }
  Point boundary(WORD index, int column, int row = 0) {
    const SourceField& s = kEntry[index - 1];
    const Rect b = box(index);
    const int top = s.rows == 1 ? (s.height - (s.cellHeight + 2)) / 2 : row * (s.cellHeight + 2);
    return {b.x + 2 + column * s.cellWidth, b.y + top + s.cellHeight / 2};
  }

  bool tap(Point p) {
    const bool down = handle(penEvent(penDownEvent, p.x, p.y));
    handle(penEvent(penUpEvent, p.x, p.y));
    return down;
  }
  bool press(WORD ch) { return handle(keyEvent(ch)); }
  void type(const std::string& s) {
    for (const char c : s) {
      EXPECT_TRUE(press(static_cast<unsigned char>(c)));
    }
  }
  device::DisplayImage image() const { return env->displayImage(); }
  // The display as drawing the whole form afresh shows it.
  device::DisplayImage redrawn() {
    program([&] { FRMDRAWFORM(window, TRUE, TRUE); });
    return image();
  }
  void setString(WORD index, const std::string& s, WORD* error = nullptr) {
    program([&] {
      machine::LocalArray<char, 256> chars;
      m.memory().writeText(chars.far(), s);
      machine::Local<WORD> e(0xFFFF);
      FLDSETSTRINGVALUE(FRMGETFIELDPTR(window, index), chars.far(), static_cast<WORD>(s.size()),
                        e.far());
      if (error != nullptr) {
        *error = e;
      }
    });
  }
  void insertionPoint(BOOLEAN on) {
    program([&] { INSPTENABLE(on); });
  }
  // The events in the queue, taken out of it.
  std::vector<EVENTTYPE> takeQueued() {
    std::vector<EVENTTYPE> out = queued();
    env->queue().clear();
    return out;
  }

  WORD window = 0;
};

TEST_F(Fields, TheFieldArrayIsBuiltWithEachFieldsOwnStorage) {
  const FarPtr<FORMTYPE> f = form();
  EXPECT_EQ(WORD{f->numFields}, kEntryFields);
  EXPECT_EQ(WORD{f->currentField}, 0);
  EXPECT_EQ(BYTE{f->insertPt.enabled}, 1);
  const machine::FarAddr array = f->field;
  std::vector<machine::FarAddr> storage;
  for (WORD i = 1; i <= kEntryFields; ++i) {
    const SourceField& s = kEntry[i - 1];
    SCOPED_TRACE(s.text);
    // Entry i is 71 bytes from the one before it; the field record is at +12.
    const FarPtr<FIELDTYPE> p = field(i);
    EXPECT_EQ(machine::FarAddr(p), array.byteOffset((i - 1) * 71 + 12));
    const auto entry = m.memory().bytes(array.byteOffset((i - 1) * 71).linear(), 12);
    EXPECT_EQ(std::vector<std::uint8_t>(entry.begin(), entry.end()),
              std::vector<std::uint8_t>(12, 0));
    const FIELDTYPE r = p.get();
    EXPECT_EQ(WORD{r.userID}, s.id);
    EXPECT_EQ(SWORD{r.rect.topLeft.x}, s.x);
    EXPECT_EQ(SWORD{r.rect.topLeft.y}, s.y);
    EXPECT_EQ(SWORD{r.rect.extent.x}, s.width);
    EXPECT_EQ(SWORD{r.rect.extent.y}, s.height);
    EXPECT_EQ(WORD{r.kind}, s.kind);
    EXPECT_EQ(WORD{r.dataMax}, s.max);
    EXPECT_EQ(WORD{r.font}, s.font)
        << "a field without a font of its own has the form's field font";
    EXPECT_EQ(BYTE{r.charCellExtent.x}, s.cellWidth);
    EXPECT_EQ(BYTE{r.charCellExtent.y}, s.cellHeight);
    EXPECT_EQ(text(i), s.text);
    EXPECT_EQ(WORD{r.dataLen}, std::string(s.text).size());
    EXPECT_EQ(m.memory().read8(r.pData.byteOffset(r.dataLen).linear()), 0) << "NUL-terminated";
    EXPECT_EQ(WORD{r.selFirstPos}, WORD{r.dataLen}) << "the insertion point at the end";
    EXPECT_EQ(WORD{r.selLastPos}, WORD{r.dataLen});
    // One display line a row, chained through next.
    WORD rows = 1;
    for (FarPtr<dl> d = r.display.next; !d.isNull() && rows < 100; d = d->next) {
      ++rows;
    }
    EXPECT_EQ(rows, s.rows);
    storage.push_back(r.pData);
  }
  // Each field has storage of its own, none inside another's.
  for (std::size_t i = 0; i < storage.size(); ++i) {
    for (std::size_t j = 0; j < storage.size(); ++j) {
      const auto a = storage[i].linear().value(), b = storage[j].linear().value();
      EXPECT_TRUE(i == j || a + kEntry[i].max < b || b + kEntry[j].max < a) << i << " " << j;
    }
  }
  // The wrapped field's display lines: "The quick brown fox " and "jumps over the lazy dog.".
  const FIELDTYPE notes = field(kNotes).get();
  EXPECT_EQ(WORD{notes.display.start}, 0);
  EXPECT_EQ(WORD{notes.display.length}, 20);
  EXPECT_EQ(WORD{notes.display.next->start}, 20);
  EXPECT_EQ(WORD{notes.display.next->length}, 24);
  EXPECT_EQ(WORD{notes.display.next->next->length}, 0);
}

TEST_F(Fields, LookupsAnswerFromTheRecords) {
  for (WORD i = 1; i <= kEntryFields; ++i) {
    program([&] {
      EXPECT_EQ(FRMGETFIELDINDEX(window, kEntry[i - 1].id), i);
      EXPECT_EQ(FRMGETFIELDID(window, i), kEntry[i - 1].id);
    });
  }
  WORD bare = load(Bare_FRM);
  program([&] {
    EXPECT_EQ(FRMGETFIELDINDEX(window, 0x7999), 0);
    EXPECT_EQ(FRMGETFIELDINDEX(window, Done_BTN), 0) << "a control is no field";
    EXPECT_EQ(FRMGETFIELDINDEX(bare, Name_FLD), 0);
    EXPECT_TRUE(FRMGETFIELDPTR(window, 0).isNull());
    EXPECT_TRUE(FRMGETFIELDPTR(window, kEntryFields + 1).isNull());
    EXPECT_TRUE(FRMGETFIELDPTR(bare, 1).isNull());
    EXPECT_TRUE(FRMGETFIELDPTR(0, 1).isNull());
    EXPECT_EQ(FRMGETFIELDID(window, kEntryFields + 1), 0);
    EXPECT_EQ(FRMGETCURRENTFIELD(bare), 0);
    // Window 0 (a form not loaded) and the display window hold no form, so no fields.
    for (const WORD none : {WORD{0}, WORD{1}}) {
      EXPECT_EQ(FRMGETCURRENTFIELD(none), 0) << none;
      EXPECT_EQ(FRMGETFIELDINDEX(none, Name_FLD), 0) << none;
      EXPECT_EQ(FRMGETFIELDID(none, 1), 0) << none;
    }
  });
  // The program may change the ID in the record; the lookup follows it.
  field(kAge)->userID = 0x7ABC;
  program([&] { EXPECT_EQ(FRMGETFIELDINDEX(window, 0x7ABC), kAge); });
}

TEST_F(Fields, IntegerValuesAreReadFromTheText) {
  struct Case {
    std::string text;
    SWORD value;
    WORD error;
  } cases[] = {
      {"42", 42, 0},
      {"-32768", -32768, 0},
      {"32767", 32767, 0},
      {"  +7 ", 7, 0},
      {"0", 0, 0},
      {"32768", 0, ERANGE},
      {"-32769", 0, ERANGE},
      {"99999999999999999999", 0, ERANGE},
      {"", 0, errors::kNotANumber},
      {"-", 0, errors::kNotANumber},
      {"4a", 0, errors::kNotANumber},
      {"1 2", 0, errors::kNotANumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setString(kNotes, c.text);
    program([&] {
      machine::Local<WORD> error(0xFFFF);
      m.regs().ax = 0x5555;
      EXPECT_EQ(FLDGETINTEGERVALUE(FRMGETFIELDPTR(window, kNotes), error.far()), c.value);
      EXPECT_EQ(error, c.error);
    });
    EXPECT_EQ(text(kNotes), c.text) << "reading changes nothing";
  }
}

TEST_F(Fields, IntegerValuesAreWrittenAsTextOrRefusedWithNothingChanged) {
  struct Case {
    WORD index;
    SDWORD value;
    WORD error;
    std::string text;  // what the field holds afterwards
  } cases[] = {
      {kNotes, -1, 0, "-1"},
      {kNotes, 32767, 0, "32767"},
      {kNotes, -32768, 0, "-32768"},
      {kNotes, 32768, ERANGE, "-32768"},
      {kNotes, -40000, ERANGE, "-32768"},
      {kCode, 1234, 0, "1234"},
      {kCode, -123, 0, "-123"},
      {kCode, 12345, errors::kTextTooLong, "-123"},  // 5 characters; Code_FLD holds 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const auto before = image();
    program([&] {
      machine::Local<WORD> error(0xFFFF);
      FLDSETINTEGERVALUE(FRMGETFIELDPTR(window, c.index), c.value, error.far());
      EXPECT_EQ(error, c.error);
    });
    EXPECT_EQ(text(c.index), c.text);
    if (c.error != 0) {
      EXPECT_EQ(differences(before, image()), "") << "a refused value draws nothing";
    } else {
      EXPECT_EQ(differences(redrawn(), image()), "") << "the field shows its new text";
    }
  }
}

TEST_F(Fields, StringValuesAreCopiedIntoTheFieldsOwnStorage) {
  const FIELDTYPE before = field(kName).get();
  program([&] {
    machine::LocalArray<char, 16> chars;
    m.memory().writeText(chars.far(), "Ada Lovelace");
    machine::Local<WORD> error(0xFFFF);
    FLDSETSTRINGVALUE(FRMGETFIELDPTR(window, kName), chars.far(), 3, error.far());
    EXPECT_EQ(error, 0);
    m.memory().writeText(chars.far(), "Bob");  // the caller's text changes afterwards
  });
  EXPECT_EQ(text(kName), "Ada") << "only the length given, and a copy";
  program([&] {
    machine::Local<WORD> length(0xFFFF);
    machine::Local<WORD> error(0xFFFF);
    const FarPtr<char> got =
        FLDGETSTRINGVALUE(FRMGETFIELDPTR(window, kName), length.far(), error.far());
    EXPECT_EQ(machine::FarAddr(got), before.pData) << "the field's own storage";
    EXPECT_EQ(m.memory().readCString(got), "Ada");
    EXPECT_EQ(length, 3);
    EXPECT_EQ(error, 0);
    // Without a length word the text still comes back.
    EXPECT_EQ(m.memory().readCString(
                  FLDGETSTRINGVALUE(FRMGETFIELDPTR(window, kName), nullptr, error.far())),
              "Ada");
  });

  // Longer than the maximum (12): refused, the field and the display unchanged; the maximum
  // itself is taken.
  const auto shown = image();
  WORD error = 0;
  setString(kName, "thirteen char", &error);
  EXPECT_EQ(error, errors::kTextTooLong);
  EXPECT_EQ(text(kName), "Ada");
  EXPECT_EQ(differences(shown, image()), "");
  setString(kName, "twelve chars", &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(text(kName), "twelve chars");
  setString(kName, "", &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(text(kName), "");
  EXPECT_EQ(m.memory().read8(field(kName)->pData.linear()), 0);
  EXPECT_EQ(differences(redrawn(), image()), "");
}

TEST_F(Fields, ServicesGivenNoFieldSaySoAndTouchNothing) {
  const FarPtr<ctlStruct> control = controlPtr(window, 1);
  struct Case {
    const char* what;
    FarPtr<FIELDTYPE> field;
    WORD error;
  } cases[] = {
      {"null", nullptr, errors::kBadArgument},
      {"a control's record", control.as<FIELDTYPE>(), errors::kNotAField},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = image();
    env->trace().clear();
    program([&] {
      machine::LocalArray<char, 4> chars;
      machine::Local<WORD> length(0xEEEE);
      machine::Local<WORD> error(0xFFFF);
      EXPECT_TRUE(FLDGETSTRINGVALUE(c.field, length.far(), error.far()).isNull());
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(length, 0xEEEE);
      error = 0xFFFF;
      FLDSETSTRINGVALUE(c.field, chars.far(), 0, error.far());
      EXPECT_EQ(error, c.error);
      error = 0xFFFF;
      EXPECT_EQ(FLDGETINTEGERVALUE(c.field, error.far()), 0);
      EXPECT_EQ(error, c.error);
      error = 0xFFFF;
      FLDSETINTEGERVALUE(c.field, 5, error.far());
      EXPECT_EQ(error, c.error);
      FLDDRAWFIELD(c.field);
      FLDERASEFIELD(c.field);
    });
    EXPECT_EQ(differences(before, image()), "");
    for (const scribant::TraceEntry& e : env->trace().entries()) {
      EXPECT_TRUE(e.hasNote("nothing done")) << e.line();
    }
  }
  // A null text with a length is not read.
  WORD code = 0;
  program([&] {
    machine::Local<WORD> error(0xFFFF);
    FLDSETSTRINGVALUE(FRMGETFIELDPTR(window, kName), nullptr, 3, error.far());
    code = error;
  });
  EXPECT_EQ(code, errors::kBadArgument);
  EXPECT_EQ(text(kName), "Maria");
  // Nor is a text with a NUL inside the length given: the field hands its text out
  // NUL-terminated.
  program([&] {
    machine::LocalArray<char, 4> chars;
    m.memory().writeText(chars.far(), std::string("a\0b", 3));
    machine::Local<WORD> error(0xFFFF);
    FLDSETSTRINGVALUE(FRMGETFIELDPTR(window, kName), chars.far(), 3, error.far());
    code = error;
  });
  EXPECT_EQ(code, errors::kBadArgument);
  EXPECT_EQ(text(kName), "Maria");
}

TEST_F(Fields, ErasingBlanksTheFieldAndDrawingBringsItBack) {
  const auto shown = image();
  const FarPtr<FIELDTYPE> notes = field(kNotes);
  program([&] { FLDERASEFIELD(notes); });
  const auto erased = image();
  EXPECT_EQ(inkIn(erased, box(kNotes)), 0);
  for (const Point& p : changedPixels(shown, erased)) {
    ASSERT_TRUE(box(kNotes).contains(p.x, p.y)) << p.x << "," << p.y;
  }
  program([&] { FLDDRAWFIELD(notes); });
  EXPECT_EQ(differences(shown, image()), "");
}

TEST_F(Fields, ADisabledFieldIsGreyAndTheOthersSolid) {
  // Grey: no two ink pixels side by side in a row; solid text has them.
  const auto adjacentInk = [&](const Rect& r) {
    const auto img = image();
    int n = 0;
    for (int y = r.y; y < r.bottom() - 2; ++y) {  // above the underline
      for (int x = r.x; x + 1 < r.right(); ++x) {
        n += img.ink(x, y) && img.ink(x + 1, y) ? 1 : 0;
      }
    }
    return n;
  };
  EXPECT_GT(inkIn(image(), box(kCode)), 0);
  EXPECT_EQ(adjacentInk(box(kCode)), 0);
  EXPECT_GT(adjacentInk(box(kName)), 0);
}

TEST_F(Fields, ATapMakesAFieldCurrentWithTheInsertionPointAtTheTappedCharacter) {
  struct Case {
    const char* what;
    Point at;
    WORD position;
  } cases[] = {
      {"before the first character", boundary(kName, 0), 0},
      {"between the third and fourth", boundary(kName, 3), 3},
      {"a little right of a boundary", {boundary(kName, 2).x + 3, boundary(kName, 2).y}, 2},
      {"half way: the next boundary", {boundary(kName, 2).x + 4, boundary(kName, 2).y}, 3},
      {"past the end of the text", boundary(kName, 20), 5},
      {"the field's left edge", {box(kName).x, box(kName).y}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    takeQueued();
    EXPECT_TRUE(tap(c.at));
    EXPECT_EQ(current(), kName);
    EXPECT_EQ(position(kName), c.position);
    EXPECT_EQ(takeQueued(), (std::vector<EVENTTYPE>{event(fldEnterEvent, Name_FLD)}));
    // The form's insertion point: window coordinates, between two characters, a cell high.
    const FRMINSPTTYPE ip = form()->insertPt;
    EXPECT_EQ(SWORD{ip.place.x}, 20 + 2 + 8 * c.position - 1);
    EXPECT_EQ(SWORD{ip.place.y}, 40 + 2);
    EXPECT_EQ(SWORD{ip.height}, 16);
  }
  // The wrapped field: rows of 18 pixels.
  EXPECT_TRUE(tap(boundary(kNotes, 4, 1)));
  EXPECT_EQ(current(), kNotes);
  EXPECT_EQ(position(kNotes), 24) << "\"jump|s\" on the second line";
  EXPECT_EQ(SWORD{form()->insertPt.place.y}, 80 + 18);
  EXPECT_TRUE(tap(boundary(kNotes, 23, 0)));
  EXPECT_EQ(position(kNotes), 19) << "before the space that ends the first line";
  EXPECT_TRUE(tap(boundary(kNotes, 3, 3)));
  EXPECT_EQ(position(kNotes), 23) << "below the last line: on the last line";
  EXPECT_TRUE(tap({box(kNotes).right() - 1, boundary(kNotes, 0, 1).y}));
  EXPECT_EQ(position(kNotes), 44) << "past the end of the last line: the end of the text";
  // Right-aligned: "42" ends 2 pixels inside the right edge.
  const Rect age = box(kAge);
  EXPECT_TRUE(tap({age.right() - 3 - 16, age.y + 10}));
  EXPECT_EQ(position(kAge), 0);
  EXPECT_TRUE(tap({age.x + 2, age.y + 10}));
  EXPECT_EQ(position(kAge), 0);
  EXPECT_TRUE(tap({age.right() - 2, age.y + 10}));
  EXPECT_EQ(position(kAge), 2);
}

TEST_F(Fields, FieldsThatTakeNoInputTakeNoTap) {
  for (const WORD index : {kCode, kShown}) {
    SCOPED_TRACE(index);
    const auto before = image();
    EXPECT_FALSE(tap(boundary(index, 1)));
    EXPECT_EQ(current(), 0);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(differences(before, image()), "");
  }
  // A field the program disables is no longer tapped into either.
  field(kName)->kind |= 0x0080;
  EXPECT_FALSE(tap(boundary(kName, 1)));
  EXPECT_EQ(current(), 0);
  // Nor is a field of a form that is not shown.
  field(kName)->kind &= 0xFF7F;
  program([&] { FRMERASEFORM(window); });
  EXPECT_FALSE(tap(boundary(kName, 1)));
  EXPECT_EQ(current(), 0);
}

TEST_F(Fields, KeysEditTheCurrentFieldAndTheDisplayFollowsEveryEdit) {
  ASSERT_TRUE(tap(boundary(kName, 5)));
  takeQueued();
  struct Step {
    WORD key;
    std::string text;
    WORD position;
  } steps[] = {
      {'!', "Maria!", 6},      {keyLeft, "Maria!", 5},      {keyLeft, "Maria!", 4},
      {'n', "Marina!", 5},     {keyBackspace, "Maria!", 4}, {keyHome, "Maria!", 0},
      {keyLeft, "Maria!", 0},  {keyBackspace, "Maria!", 0},  // at the start: nothing to remove
      {keyDelete, "aria!", 0}, {keyEnd, "aria!", 5},        {keyRight, "aria!", 5},
      {keyDelete, "aria!", 5},                           // at the end: nothing to remove
      {' ', "aria! ", 6},      {0xE9, "aria! \xE9", 7},  // Latin-1
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "key " << s.key << " -> " << s.text);
    const std::string before = text(kName);
    EXPECT_TRUE(press(s.key));
    EXPECT_EQ(text(kName), s.text);
    EXPECT_EQ(position(kName), s.position);
    const bool changedNow = text(kName) != before;
    const std::vector<EVENTTYPE> events = takeQueued();
    if (changedNow) {
      EXPECT_EQ(events, (std::vector<EVENTTYPE>{event(fldChangedEvent, Name_FLD)}));
    } else {
      EXPECT_TRUE(events.empty()) << "no change, no event";
    }
    EXPECT_EQ(SWORD{form()->insertPt.place.x}, 20 + 2 + 8 * s.position - 1);
    const auto edited = image();
    EXPECT_EQ(differences(redrawn(), edited), "");
  }
}

TEST_F(Fields, AFullFieldTakesNoMoreCharacters) {
  ASSERT_TRUE(tap(boundary(kAge, 0)));  // left of the right-aligned "42": its start
  ASSERT_EQ(current(), kAge);
  press(keyEnd);
  type("1234");
  EXPECT_EQ(text(kAge), "421234");
  takeQueued();
  const auto full = image();
  EXPECT_TRUE(press('5')) << "taken, though nothing changes";
  EXPECT_EQ(text(kAge), "421234");
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(differences(full, image()), "");
  EXPECT_TRUE(env->trace().of("FRMHANDLEEVENT").back()->hasNote("full"));
  // Making room lets a character in again.
  press(keyBackspace);
  press('9');
  EXPECT_EQ(text(kAge), "421239");
}

TEST_F(Fields, ANumericFieldTakesDigitsAndALeadingMinus) {
  ASSERT_TRUE(tap({box(kAge).right() - 2, box(kAge).y + 10}));
  press(keyBackspace);
  press(keyBackspace);
  ASSERT_EQ(text(kAge), "");
  type("a1-2.3");
  EXPECT_EQ(text(kAge), "123");
  press(keyHome);
  press('-');
  press('-');
  EXPECT_EQ(text(kAge), "-123");
  press(keyRight);
  press('-');
  EXPECT_EQ(text(kAge), "-123") << "a minus only at the start";
}

TEST_F(Fields, TabMovesToTheNextFieldThatTakesInput) {
  // From no current field, Tab goes to the first; Code_FLD (disabled) and Shown_FLD (read
  // only) are skipped; after the last it goes round.
  const WORD order[] = {kName, kAge, kNotes, kEmpty, kLarge, kName};
  for (const WORD expected : order) {
    EXPECT_TRUE(press(keyTab));
    EXPECT_EQ(current(), expected);
    EXPECT_EQ(differences(redrawn(), image()), "") << "only the current field shows it";
  }
  // The insertion point comes back where it was in a field.
  press(keyHome);
  press(keyRight);
  for (int i = 0; i < 5; ++i) {
    press(keyTab);
  }
  EXPECT_EQ(current(), kName);
  EXPECT_EQ(position(kName), 1);
}

TEST_F(Fields, ADisabledCurrentFieldTakesNoKeys) {
  ASSERT_TRUE(tap(boundary(kName, 2)));
  field(kName)->kind |= 0x0080;
  EXPECT_FALSE(press('x'));
  EXPECT_FALSE(press(keyBackspace));
  EXPECT_FALSE(press(keyLeft));
  EXPECT_EQ(text(kName), "Maria");
  EXPECT_EQ(position(kName), 2);
  // Tab still goes on to the next field that takes input.
  EXPECT_TRUE(press(keyTab));
  EXPECT_EQ(current(), kAge);
}

TEST_F(Fields, AFieldOfSeveralLinesWrapsScrollsAndTakesLineEnds) {
  ASSERT_TRUE(tap({box(kNotes).right() - 1, boundary(kNotes, 0, 1).y}));  // the end of the text
  press(keyEnter);
  type("ok");
  EXPECT_EQ(text(kNotes), "The quick brown fox jumps over the lazy dog.\nok");
  // Home and End go to the ends of the line the insertion point is on.
  press(keyHome);
  EXPECT_EQ(position(kNotes), 45);
  press(keyLeft);
  press(keyHome);
  EXPECT_EQ(position(kNotes), 20);
  press(keyEnd);
  EXPECT_EQ(position(kNotes), 44);
  EXPECT_EQ(differences(redrawn(), image()), "");
  // More lines than rows: the field scrolls to keep the insertion point in sight.
  press(keyEnd);
  press(keyDown);  // not the field's: nothing happens to it
  for (int i = 0; i < 3; ++i) {
    press(keyRight);  // past the line end, onto "ok"
    press(keyEnd);
    press(keyEnter);
    type("line");
  }
  const FIELDTYPE notes = field(kNotes).get();
  EXPECT_EQ(WORD{notes.insPtYPos}, 5) << "the sixth line of the text";
  EXPECT_EQ(WORD{notes.display.start}, 45) << "the first row shows the third line, \"ok\"";
  EXPECT_EQ(SWORD{form()->insertPt.place.y}, 80 + 3 * 18) << "on the last row";
  EXPECT_EQ(differences(redrawn(), image()), "");
  // Back to the start scrolls back.
  for (int i = 0; i < 70; ++i) {
    press(keyLeft);
  }
  EXPECT_EQ(position(kNotes), 0);
  EXPECT_EQ(WORD{field(kNotes)->display.start}, 0);
  EXPECT_EQ(differences(redrawn(), image()), "");
}

TEST_F(Fields, ASingleLineScrollsSidewaysToShowTheInsertionPoint) {
  ASSERT_TRUE(tap(boundary(kEmpty, 0)));
  // 29 columns; 40 characters typed.
  type("abcdefghijklmnopqrstuvwxyz0123456789ABCD");
  EXPECT_EQ(text(kEmpty).size(), 40U);
  FIELDTYPE f = field(kEmpty).get();
  EXPECT_EQ(WORD{f.display.start}, 11);
  EXPECT_EQ(WORD{f.display.length}, 29);
  EXPECT_EQ(SWORD{form()->insertPt.place.x}, 20 + 2 + 8 * 29 - 1) << "at the right edge";
  EXPECT_EQ(differences(redrawn(), image()), "");
  press(keyHome);
  f = field(kEmpty).get();
  EXPECT_EQ(WORD{f.display.start}, 0);
  EXPECT_EQ(SWORD{form()->insertPt.place.x}, 20 + 2 - 1);
  // Deleting from the end pulls the text back into the field.
  press(keyEnd);
  for (int i = 0; i < 20; ++i) {
    press(keyBackspace);
  }
  EXPECT_EQ(WORD{field(kEmpty)->display.start}, 0);
  EXPECT_EQ(differences(redrawn(), image()), "");
}

TEST_F(Fields, TheInsertionPointIsShownAsTheFormsRecordSays) {
  ASSERT_TRUE(tap(boundary(kName, 2)));
  const auto shown = image();
  insertionPoint(FALSE);
  EXPECT_EQ(BYTE{form()->insertPt.enabled}, 0);
  const auto hidden = image();
  // The insertion point is a bar 2 pixels wide and a cell high, between the second and third
  // characters.
  const Point p = boundary(kName, 2);
  EXPECT_EQ(flippedExactly(hidden, shown, Rect{p.x - 1, box(kName).y + 2, 2, 16}, 0), "");
  EXPECT_EQ(differences(redrawn(), hidden), "") << "hidden also when drawn afresh";
  // Typing goes on without it showing.
  press('x');
  EXPECT_EQ(text(kName), "Maxria");
  insertionPoint(TRUE);
  EXPECT_EQ(BYTE{form()->insertPt.enabled}, 1);
  // The program moves the insertion point in the record: drawn afresh, it shows there.
  form()->insertPt.place.x = 20 + 100;
  const auto moved = redrawn();
  program([&] { FLDDRAWFIELD(field(kName)); });
  EXPECT_EQ(differences(moved, image()), "");
  insertionPoint(FALSE);
  EXPECT_EQ(flippedExactly(image(), moved, Rect{kFormX + 120, box(kName).y + 2, 2, 16}, 0), "");
}

TEST_F(Fields, TheInsertionPointServiceActsOnTheDrawingWindowsForm) {
  ASSERT_TRUE(tap(boundary(kName, 2)));
  const WORD bare = show(Bare_FRM);  // now the drawing window
  ASSERT_NE(bare, 0);
  insertionPoint(FALSE);
  FarPtr<FORMTYPE> bareForm;
  program([&] { bareForm = FRMGETFORMPTR(bare); });
  EXPECT_EQ(BYTE{bareForm->insertPt.enabled}, 0);
  EXPECT_EQ(BYTE{form()->insertPt.enabled}, 1) << "the other form's is left";
  program([&] { WINSETDRAWWINDOW(1); });
  env->trace().clear();
  insertionPoint(FALSE);
  EXPECT_TRUE(env->trace().entries().back().hasNote("no form"));
}

TEST_F(Fields, KeysTheFieldsLeaveGoToTheKeyboardUserInterface) {
  env->setKeyboardUi(true);
  ASSERT_TRUE(tap(boundary(kName, 2)));
  EXPECT_TRUE(press(keyLeft));
  EXPECT_EQ(position(kName), 1) << "Left moves the insertion point, not the focus";
  EXPECT_EQ(env->form(Entry_FRM)->focus, 0);
  EXPECT_TRUE(press(keyDown));
  EXPECT_EQ(env->form(Entry_FRM)->focus, 1) << "Down moves the focus to the button";
  takeQueued();
  EXPECT_TRUE(press(keyEnter)) << "a single line leaves Enter to the focus";
  EXPECT_EQ(takeQueued(), (std::vector<EVENTTYPE>{event(ctlSelectEvent, Done_BTN)}));
  EXPECT_EQ(text(kName), "Maria");
}

TEST_F(Fields, AFieldFormLooksAsItShould) {
  ASSERT_TRUE(tap(boundary(kName, 5)));
  type(" Curie");
  ASSERT_TRUE(tap(boundary(kNotes, 0, 1)));
  test_support::expectGolden(image(), std::filesystem::path(GOLDEN_DIR) / "fields.png");
}

}  // namespace
}  // namespace scribant_test

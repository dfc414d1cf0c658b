// Fields in the resource language, the file format and the dump: every property and default,
// the layout of a field item, the round trips, and the faults of each (the compiler's at their
// line and column, the decoder's at their offset).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "scribant/rsc/decode.h"
#include "scribant/rsc/encode.h"
#include "scribant/rsc/errors.h"
#include "scribant/rsc/format.h"
#include "tests/rsc/block_builder.h"
#include "tools/rc/compiler.h"
#include "tools/rc/dump.h"

namespace {

using namespace scribant::rsc;
using namespace rsc_test;

// The match is exact and case-sensitive, so the phrases in the case tables may be any fragment of
// a longer message. An empty part is found in every string and would prove nothing.
bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

std::string errorsOf(const rc::Compiled& c) {
  std::string out;
  for (const auto& d : c.errors) {
    out += rc::formatDiagnostic("src", d) + "\n";
  }
  return out;
}

// tests/rsc/fixtures/fields.rsrc as a model.
ResourceFile fieldsFile() {
  Form entry;
  entry.id = 0x0200;
  entry.symbol = "Entry_FRM";
  entry.rect = {0, 0, 640, 480};
  // The form's field font is what a field without a font of its own takes. Name, Notes and Plain
  // repeat the 1 in the model, while Age has 0 and so needs a font of its own in the source and in
  // the dump.
  entry.fieldFont = 1;
  Control ok = defaultControl(ControlKind::Button);
  ok.id = 0x0210;
  ok.symbol = "Ok_BTN";
  ok.rect = {500, 400, 80, 30};
  ok.label = "OK";
  entry.controls = {ok};
  Field name;
  name.id = 0x0201;
  name.symbol = "Name_FLD";
  name.rect = {20, 40, 240, 22};
  // The text below takes 10 of these 12 bytes. Its quotes and its byte 0xE9 make the dump and the
  // compiler agree on how such characters are written in a string.
  name.maxLength = 12;
  name.text = "Marie \"M\"\xE9";
  name.singleLine = name.underlined = true;
  name.font = 1;  // the form's field font
  Field age;
  age.id = 0x0202;
  age.symbol = "Age_FLD";
  age.rect = {300, 40, 80, 22};
  age.maxLength = 3;
  age.numeric = age.rightAligned = age.singleLine = true;
  age.font = 0;
  Field notes;
  notes.id = 0x0203;
  notes.symbol = "Notes_FLD";
  // The coordinates are the two ends of a signed 16-bit number, and the height is negative. A rect
  // is therefore carried through every step as it stands, without clamping or reordering.
  notes.rect = {-32768, 32767, 0, -1};
  // 32767 is the largest maximum the compiler and the encoder accept; 32768 is refused by both
  // further down.
  notes.maxLength = 32767;
  notes.editable = notes.enabled = false;
  notes.font = 1;
  Field plain;
  // The highest 16-bit ID is valid for a field; only 0 is refused.
  plain.id = 0xFFFF;
  plain.symbol = "Plain_FLD";
  plain.rect = {1, 2, 3, 4};
  plain.font = 1;
  // The order is part of the model, and tests pick fields by position: index 0 is Name and index 3
  // is Plain.
  entry.fields = {name, age, notes, plain};

  Form small;
  small.id = 1;
  small.symbol = "Small_FRM";
  small.rect = {0, 0, 10, 10};
  Field one;
  // The field has the same ID as its form, which is allowed: a field's ID has to differ from those
  // of the other fields, controls and lists of its form, not from the form's own.
  one.id = 1;
  one.symbol = "One_FLD";
  one.rect = {0, 0, 1, 1};
  // A maximum of 1 with a text of one byte is the tightest fit, as a text may fill its maximum
  // exactly.
  one.maxLength = 1;
  one.text = "x";
  one.font = 0xABCD;
  small.fields = {one};
  return ResourceFile{{entry, small}, {}, {}};
}

std::string readFixture(const std::string& name) {
  // Binary mode keeps the bytes as they are on disk. A fixture that cannot be opened gives an
  // empty string here, and the mistake shows only in the assertions on what was compiled.
  std::ifstream in(std::string(LATCHET_RSC_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FieldResources, TheSourceGivesTheModelWithItsDefaults) {
  const rc::Compiled c = rc::compile(readFixture("fields.rsrc"));
  ASSERT_TRUE(c.ok()) << errorsOf(c);
  EXPECT_EQ(c.file, fieldsFile());
  // A field with nothing but its rect: editable, several lines, 80 bytes, empty.
  const Field& plain = c.file.forms[0].fields[3];
  // The comparison above can't notice a changed default, because the model's plain field takes its
  // values from the same Field type. These lines pin the values themselves.
  EXPECT_TRUE(plain.editable && plain.enabled);
  EXPECT_FALSE(plain.singleLine || plain.underlined || plain.numeric || plain.rightAligned);
  EXPECT_EQ(plain.maxLength, 80);
  EXPECT_EQ(plain.text, "");
  // The header has every field's symbol.
  const auto has = [&](const std::string& name, std::uint16_t id) {
    // Name and ID must belong to the same symbol, so two symbols with their IDs swapped would not
    // pass.
    return std::any_of(c.symbols.begin(), c.symbols.end(),
                       [&](const rc::Symbol& s) { return s.name == name && s.id == id; });
  };
  EXPECT_TRUE(has("Name_FLD", 0x0201) && has("Ok_BTN", 0x0210) && has("One_FLD", 1));
}

// The expected file is put together by the test's own block builder, so the encoder is checked
// against a second account of the layout and not against the decoder, which could share its
// mistake.
TEST(FieldResources, AFieldItemIsStoredAsDocumented) {
  const ResourceFile file = fieldsFile();
  std::vector<Resource> resources;
  for (const Form& f : file.forms) {
    resources.push_back({1, f.id, formBody(f)});
  }
  EXPECT_EQ(encode(file), block(1, format::kMinor, resources));
  // The first field item of the first form, byte by byte: kind 2, its size, then the field.
  const Bytes b = encode(file);
  const Bytes name = fieldBody(file.forms[0].fields[0]);
  // Numbers are stored low byte first: 0x0201 becomes 01 02 and the width 240 becomes F0 00. After
  // the rect come font 1, maximum 12 and the flags 0x0007, which are editable, single line and
  // underlined.
  const Bytes expected{0x01, 0x02, 20, 0, 40, 0, 0xF0, 0, 22, 0, 1, 0, 12, 0, 0x07, 0x00};
  // Only the 16 bytes of fixed size are compared; the symbol and the text follow them. This ties
  // the builder to bytes written by hand, and the next check then finds the builder's item in the
  // encoded file.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), name.begin()));
  EXPECT_NE(std::search(b.begin(), b.end(), name.begin(), name.end()), b.end());
}

// Two trips are checked: model to bytes and back, and model to source text and back. Both must end
// in a model equal to the first in every property, including the extreme rect and the unnamed font
// 0xABCD.
TEST(FieldResources, FieldsSurviveEveryRoundTrip) {
  const ResourceFile file = fieldsFile();
  const DecodeResult decoded = decode(encode(file));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(decoded.file(), file);
  EXPECT_EQ(decoded.block().minor, format::kMinor);

  const std::string dumped = rc::dumpSource(file);
  const rc::Compiled again = rc::compile(dumped);
  ASSERT_TRUE(again.ok()) << errorsOf(again) << dumped;
  EXPECT_EQ(again.file, file) << dumped;
  // A field in the form's field font says no font of its own; one in another font does.
  EXPECT_TRUE(contains(dumped, "field Name_FLD 0x0201 {\n    rect 20 40 240 22\n    max 12\n"))
      << dumped;
  EXPECT_TRUE(contains(dumped, "font standard")) << dumped;
}

TEST(FieldResources, FilesOfVersionOneZeroStillLoad) {
  Form f;
  f.id = 9;
  f.symbol = "Old";
  Control c = defaultControl(ControlKind::Button);
  c.id = 1;
  c.symbol = "B";
  f.controls = {c};
  // The block says version 1.0 and its form holds only a control. Loading must add nothing to the
  // form, so the result equals the model it was built from.
  const DecodeResult r = decode(block(1, 0, {{1, 9, formBody(f)}}));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.file().forms.at(0), f);
  // The block reports the version found in the file, not the newest one this reader knows.
  EXPECT_EQ(r.block().minor, 0);
}

TEST(FieldResources, TheCompilerReportsFieldFaultsWhereTheyAre) {
  // The place is written "line:column", both counted from 1. A missing property is reported at the
  // item's keyword (column 25 in the first source), a bad value at the value itself (column 54 for
  // "max 0"), and an unclosed block at its opening brace.
  struct Case {
    std::string source;
    const char* at;
    const char* phrase;
  } cases[] = {
      {"form X 1 { rect 0 0 1 1 field F 1 { max 3 } }", "1:25", "field 'F' has no rect"},
      {"form X 1 { rect 0 0 1 1 field F 0 { rect 0 0 1 1 } }", "1:33",
       "the ID of field 'F' must not be 0"},
      {"form X 1 { rect 0 0 1 1\n field A 2 { rect 0 0 1 1 }\n field B 2 { rect 0 0 1 1 } }",
       "3:10", "ID 0x0002 is already used by another field of this form (at 2:10)"},
      {"form X 1 { rect 0 0 1 1 field F 1 { rect 0 0 1 1 max 0 } }", "1:54",
       "0 is out of range for the maximum length (1 to 32767)"},
      {"form X 1 { rect 0 0 1 1 field F 1 { rect 0 0 1 1 max 32768 } }", "1:54",
       "out of range for the maximum length"},
      {"form X 1 { rect 0 0 1 1 field F 1 { rect 0 0 1 1 max 3 text \"four\" } }", "1:61",
       "the text is 4 bytes long, more than the field's maximum length of 3"},
      {"form X 1 { rect 0 0 1 1 field F 1 { rect 0 0 1 1 text \"" + std::string(81, 'x') + "\" } }",
       "1:55", "more than the field's maximum length of 80"},
      {"form X 1 { rect 0 0 1 1 field F 1 { rect 0 0 1 1 justify center } }", "1:58",
       "expected 'left' or 'right' for a field's justification, found 'center'"},
      {"form X 1 { rect 0 0 1 1 field F 1 { rect 0 0 1 1 numeric numeric } }", "1:58",
       "'numeric' is given twice in field 'F'"},
      {"form X 1 { rect 0 0 1 1 field F 1 { rect 0 0 1 1 label \"x\" } }", "1:50",
       "unknown keyword 'label' in field 'F'"},
      {"form X 1 { rect 0 0 1 1 field F 1 { rect 0 0 1 1 font italic } }", "1:55",
       "unknown font 'italic'"},
      {"form X 1 { rect 0 0 1 1\n field A 1 { rect 0 0 1 1\n field B 2 { rect 0 0 1 1 } }", "2:12",
       "the '{' of field 'A' is not closed (before 'field')"},
      {"form X 1 { rect 0 0 1 1\n button A 1 { rect 0 0 1 1\n field B 2 { rect 0 0 1 1 } }", "2:13",
       "the '{' of button 'A' is not closed (before 'field')"},
      {"form X 1 { rect 0 0 1 1 field F 1 { rect 0 0 1 1 }\n field F 2 { rect 0 0 1 1 } }", "2:8",
       "the symbol 'F' is already defined"},
      {"form X 1 { rect 0 0 1 1 field F 1 { rect 0 0 1 1 text \"a\\x00b\" } }", "1:55",
       "the text of field 'F' holds a NUL byte"},
      // Events name a field by its ID alone: no control or list of the form has it, whichever
      // comes first.
      {"form X 1 { rect 0 0 1 1\n button B 7 { rect 0 0 1 1 }\n field F 7 { rect 0 0 1 1 } }",
       "3:10", "ID 0x0007 is already used by a control of this form (at 2:11)"},
      {"form X 1 { rect 0 0 1 1\n field F 7 { rect 0 0 1 1 }\n button B 7 { rect 0 0 1 1 } }",
       "3:11", "ID 0x0007 is already used by a field of this form (at 2:10)"},
      {"form X 1 { rect 0 0 1 1\n field F 7 { rect 0 0 1 1 }\n list L 7 { rect 0 0 1 1 } }", "3:9",
       "ID 0x0007 is already used by a field of this form (at 2:10)"},
      {"form X 1 { rect 0 0 1 1\n list L 7 { rect 0 0 1 1 }\n field F 7 { rect 0 0 1 1 } }", "3:10",
       "ID 0x0007 is already used by a list of this form (at 2:9)"},
  };
  // One source may give several diagnostics, so it is enough that one of them has both the place
  // and the phrase. The right message at another place does not count.
  for (const Case& c : cases) {
    const rc::Compiled compiled = rc::compile(c.source);
    EXPECT_TRUE(std::any_of(compiled.errors.begin(), compiled.errors.end(),
                            [&](const rc::Diagnostic& d) {
                              return rc::formatLocation(d.at) == c.at &&
                                     d.message.find(c.phrase) != std::string::npos;
                            }))
        << c.source << "\nexpected " << c.at << ": " << c.phrase << "\n"
        << errorsOf(compiled);
  }
}

TEST(FieldResources, TheEncoderRefusesFieldsThatCannotBeStored) {
  // Each change is made to the first field of the fixture, which has a maximum of 12; hence the
  // text of 13 bytes. The length 3 passed with "a\0b" keeps the NUL, at which a plain literal
  // would end. 0x0210 is the ID of the form's button.
  struct Case {
    const char* name;
    std::function<void(Field&)> change;
    const char* phrase;
  } cases[] = {
      {"zero ID", [](Field& f) { f.id = 0; }, "a field's ID must not be 0"},
      {"maximum 0", [](Field& f) { f.maxLength = 0; }, "a maximum length of 0 bytes"},
      {"maximum too large", [](Field& f) { f.maxLength = 32768; }, "a maximum length of 32768"},
      {"text too long", [](Field& f) { f.text = std::string(13, 't'); },
       "the text is 13 bytes long, more than the field's maximum of 12"},
      {"NUL in the text", [](Field& f) { f.text = std::string("a\0b", 3); }, "holds a NUL byte"},
      {"a control's ID", [](Field& f) { f.id = 0x0210; },
       "the form has a control with the same ID 0x0210"},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh model, so that one change can't hide or cause the refusal of
    // the next.
    ResourceFile file = fieldsFile();
    c.change(file.forms[0].fields[0]);
    try {
      encode(file);
      // This line is reached only when encode returns normally, which means that the bad field was
      // accepted.
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const FormatError& e) {
      EXPECT_TRUE(contains(e.what(), c.phrase)) << c.name << ": " << e.what();
      // Messages count fields from 1, so the field at index 0 is "field 1".
      EXPECT_TRUE(contains(e.what(), "field 1 (ID")) << c.name << ": " << e.what();
    }
  }
  ResourceFile twice = fieldsFile();
  twice.forms[0].fields[1].id = twice.forms[0].fields[0].id;
  EXPECT_THROW(encode(twice), FormatError);
}

// A form with one field, as its bytes lie in the file, with the offsets the cases name.
struct OneField {
  OneField() {
    field.id = 0x31;
    field.symbol = "F";
    field.rect = {1, 2, 3, 4};
    field.maxLength = 5;
    // Three bytes of text under a maximum of 5 leave room for damage: lowering the stored maximum
    // to 2 makes the text too long without touching it.
    field.text = "abc";
    form.id = 0x30;
    form.symbol = "G";
  }
  // The default minor version 1 has a header of 16 bytes without a checksum, which is what the
  // offsets below count on. From 1.2 on, every offset lies 4 bytes further.
  Bytes make(std::uint16_t minor = 1) const {
    return block(1, minor,
                 {{1, form.id, formBody(formFields(form), {{2, fieldBody(field, extra)}})}});
  }
  // The model that the bytes of make() stand for. The member form has no fields of its own, so the
  // field is put into a copy; the extra bytes have no place in the model.
  ResourceFile file() const {
    Form f = form;
    f.fields = {field};
    return {{f}, {}, {}};
  }
  Field field;
  Form form;
  // Bytes put after the field inside its item. A file of this version may not have them, and a
  // newer one may.
  Bytes extra;
  // The block: header 16, one entry 12, form size 4, fields 16 + "G" 3 + "" 2, item count 2,
  // item header 6.
  static constexpr std::size_t kField = 16 + 12 + 4 + 21 + 2 + 6;
  // The ID (2), rect (8) and font (2) come before the maximum, giving 12. The two bytes of flags
  // and the symbol "F" with its length (3) then put the text at 19. With kField at 61, these are
  // offsets 73, 75 and 80.
  static constexpr std::size_t kMax = kField + 12, kBits = kField + 14, kText = kField + 19;
  // The text takes a length of 2 bytes and its 3 characters, so the field ends at 85.
  static constexpr std::size_t kEnd = kText + 5;
};

TEST(FieldResources, DamagedFieldsAreRefusedWithTheirOffset) {
  using O = OneField;
  // The offset is where the decoder must place the fault: a text too long for its maximum is
  // reported at the text, although the maximum was the value changed. Of the flags 0x0110 only
  // 0x0100 is unknown, and only that bit is named.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::size_t offset;
    const char* phrase;
  } cases[] = {
      {"zero ID", [](Bytes& b) { put16(b, O::kField, 0); }, O::kField,
       "field 1: a field's ID must not be 0"},
      {"maximum 0", [](Bytes& b) { put16(b, O::kMax, 0); }, O::kMax,
       "a maximum length of 0 bytes is outside 1 to 32767"},
      {"maximum too large", [](Bytes& b) { put16(b, O::kMax, 0x8000); }, O::kMax, "32768 bytes"},
      {"unknown bits", [](Bytes& b) { put16(b, O::kBits, 0x0110); }, O::kBits,
       "unknown flags 0x0100"},
      {"text longer than the maximum", [](Bytes& b) { put16(b, O::kMax, 2); }, O::kText,
       "the text of 3 bytes is longer than the maximum length of 2"},
      {"NUL in the text", [](Bytes& b) { b[O::kText + 3] = 0; }, O::kText, "holds a NUL byte"},
  };
  for (const Case& c : cases) {
    // These bytes have no checksum, so a patched value reaches the field checks directly.
    Bytes b = OneField().make();
    c.damage(b);
    const DecodeResult r = decode(b);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().kind, DecodeErrorKind::Damaged) << c.name;
    EXPECT_EQ(r.error().offset, c.offset) << c.name << ": " << r.error().message;
    EXPECT_TRUE(contains(r.error().message, c.phrase)) << c.name << ": " << r.error().message;
  }
  // Two fields with one ID.
  OneField two;
  // The two items are identical, and the second is the one refused, since the first had the ID to
  // itself when it was read.
  const Bytes body =
      formBody(formFields(two.form), {{2, fieldBody(two.field)}, {2, fieldBody(two.field)}});
  const DecodeResult r = decode(block(1, 1, {{1, 0x30, body}}));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(contains(r.error().message, "field 2: the form has another field with ID 0x0031"))
      << r.error().message;
  // Bytes after a field are damage in a file of this version.
  OneField extra;
  extra.extra = {7};
  const DecodeResult after = decode(extra.make());
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.error().offset, O::kEnd) << after.error().message;
  // A field with a control's ID, before or after the control.
  Control c = defaultControl(ControlKind::Button);
  c.id = two.field.id;
  c.symbol = "B";
  for (const bool controlFirst : {true, false}) {
    std::vector<Item> items{{2, fieldBody(two.field)}};
    // The field is "field 1" in both orders, because items are numbered within their kind: a
    // control in front of it does not make it the second.
    items.insert(controlFirst ? items.begin() : items.end(), Item{1, controlBody(c)});
    const DecodeResult shared =
        decode(block(1, 1, {{1, 0x30, formBody(formFields(two.form), items)}}));
    ASSERT_FALSE(shared.ok()) << controlFirst;
    EXPECT_TRUE(
        contains(shared.error().message, "field 1: the form has a control with the same ID 0x0031"))
        << shared.error().message;
  }
}

TEST(FieldResources, ANewerMinorVersionAddsToFieldsWhatThisReaderSkips) {
  OneField newer;
  newer.extra = {1, 2, 3};
  Bytes b = newer.make(format::kMinor + 1);
  // editable, single line, and bits this reader lacks; past the checksum of 1.2 and later
  put16(b, 4 + OneField::kBits, 0xF103);
  // The flags were changed after the block was built, so it has to be sealed again before the
  // decoder sees it.
  seal(b);
  const DecodeResult r = decode(b);
  ASSERT_TRUE(r.ok()) << r.error().message;
  ResourceFile expected = OneField().file();
  // Of 0xF103 only 0x0003 is kept, which is editable (the default) and single line. The bits
  // 0xF100 and the three extra bytes leave no trace in the model.
  expected.forms[0].fields[0].singleLine = true;
  EXPECT_EQ(r.file(), expected);
}

TEST(FieldResources, EveryTruncationOfAFieldIsRefused) {
  const Bytes whole = OneField().make();
  // Header and table entry are cut off, 28 bytes in all, which leaves the 57 bytes of the form's
  // body.
  const Bytes body(whole.begin() + 16 + 12, whole.end());
  // Lengths run from 0 to 56, so the whole body, which is valid, is never tried. Each cut body
  // gets a new block around it, so the fault lies inside the form and not in a file that ends
  // early.
  for (std::size_t n = 0; n < body.size(); ++n) {
    const DecodeResult r = decode(block(
        1, 1, {{1, 0x30, Bytes(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n))}}));
    ASSERT_FALSE(r.ok()) << n;
    EXPECT_EQ(r.error().kind, DecodeErrorKind::Damaged) << n;
  }
}

}  // namespace

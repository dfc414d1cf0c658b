// The compiler on good sources (every part of the language, defaults, line endings) and on bad
// ones (each kind of fault, reported at its line and column; several faults at once).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "scribant/rsc/decode.h"
#include "scribant/rsc/encode.h"
#include "tests/rsc/rich_file.h"
#include "tools/rc/compiler.h"
#include "tools/rc/dump.h"
#include "tools/rc/picture.h"

namespace {

using namespace scribant::rsc;

// Feeds source text to rc::compile and checks the file, the symbols and the diagnostics that come
// out. Good sources, from fixtures or written inline, are compared with richFile() or with the
// expected defaults; bad ones are matched by location and message text. Pictures reach the
// compiler through a callback, which fixtureImage serves from disk and the dump test from a map in
// memory. A fixture that cannot be opened reads as an empty string, so callers have to notice that
// themselves.
std::string readFixture(const std::string& name) {
  std::ifstream in(std::string(LATCHET_RSC_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fixtures' pictures, read as latchet-rc reads them.
std::optional<Image> fixtureImage(const std::string& name, std::string& why) {
  const std::string bytes = readFixture(name);
  // A missing fixture gives no bytes; saying so here names the file, where the decoder could only
  // complain about its content.
  if (bytes.empty()) {
    why = "no fixture " + name;
    return std::nullopt;
  }
  // The span is only a view of bytes, which stays alive until the decoder has returned.
  return rc::decodePicture(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 640, why);
}

// Joins the kept diagnostics, one to a line, to explain a failed check. Only the errors the
// compiler kept are listed, so the text stays bounded even when errorCount is far higher.
std::string errorsOf(const rc::Compiled& c) {
  std::string out;
  for (const auto& d : c.errors) {
    out += rc::formatDiagnostic("src", d) + "\n";
  }
  return out;
}

// Compares the compiled model directly with the one built in C++, without encoding either, so a
// failure here does not involve the codec.
TEST(Compiler, RichSourceGivesTheRichFile) {
  const rc::Compiled c = rc::compile(readFixture("rich.rsrc"), fixtureImage);
  ASSERT_TRUE(c.ok()) << errorsOf(c);
  EXPECT_EQ(c.file, rsc_test::richFile());
}

TEST(Compiler, SymbolsAreListedInSourceOrderWithTheirIds) {
  const rc::Compiled c = rc::compile(readFixture("rich.rsrc"), fixtureImage);
  ASSERT_TRUE(c.ok()) << errorsOf(c);
  std::vector<std::pair<std::string, std::uint16_t>> symbols;
  for (const rc::Symbol& s : c.symbols) {
    symbols.emplace_back(s.name, s.id);
  }
  // The order is that of the source, not of the IDs: Hint_GFX (0x8006) comes after Note_FLD
  // (0x8009). An ID may also return for another kind of resource, as 0x8002 does for Lock_FRM,
  // None_STR and Logo_CVR.
  const std::vector<std::pair<std::string, std::uint16_t>> expected{
      {"Lock_FRM", 0x8002},    {"Go_BTN", 0x8003},      {"More_BTN", 0x8004},
      {"Days_LST", 0x8005},    {"Code_FLD", 0x8008},    {"Note_FLD", 0x8009},
      {"Hint_GFX", 0x8006},    {"Arrow_CNV", 0x8007},   {"Options_FRM", 0x0100},
      {"Choice0_PBN", 0x0101}, {"Choice1_PBN", 0x0102}, {"Colours_LST", 0x0110},
      {"Choice2_PBN", 0x0103}, {"Sound_CBX", 0xFFFF},   {"Blank_BTN", 1},
      {"Empty_LST", 0xFFFE},   {"Heading_GFX", 1},      {"Plain_GFX", 0xFFFF},
      {"Logo_CNV", 0xFFFF},    {"Dot_CNV", 1},          {"Elsewhere_CNV", 2},
      {"Empty_FRM", 1},        {"Messages_STR", 1},     {"None_STR", 0x8002},
      {"Logo_CVR", 0x8002}};
  EXPECT_EQ(symbols, expected);
  // A symbol's location is where its name starts, with lines and columns counted from 1; this is
  // Go_BTN, the second in the list.
  EXPECT_EQ(c.symbols[1].at, (rc::Location{6, 10}));
}

TEST(Compiler, WindowsLineEndingsAndRawLatin1AreAccepted) {
  std::string source = readFixture("rich.rsrc");
  std::string crlf;
  for (const char ch : source) {
    // The fixture was read in binary mode, so its newlines arrive untranslated and the CR is put
    // in here, on any platform.
    crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  }
  const rc::Compiled c = rc::compile(crlf, fixtureImage);
  ASSERT_TRUE(c.ok()) << errorsOf(c);
  EXPECT_EQ(c.file, rsc_test::richFile());

  // 0xE9 is a single Latin-1 byte and not valid UTF-8 in this place; it must reach the string
  // unchanged. The hex escape ends before the t, which is not a hex digit.
  const rc::Compiled raw = rc::compile("strings S 1 { \"\xE9t\xE9\" }");
  ASSERT_TRUE(raw.ok()) << errorsOf(raw);
  EXPECT_EQ(raw.file.stringTables[0].strings[0], "\xE9t\xE9");
}

TEST(Compiler, ControlsTakeTheirKindsDefaults) {
  const rc::Compiled c = rc::compile(R"(
    form F 1 {
      rect 0 0 10 10
      button B 1 { rect 0 0 1 1 }
      pushbutton P 2 { rect 0 0 1 1 }
      checkbox C 3 { rect 0 0 1 1 }
      repeatbutton R 4 { rect 0 0 1 1 }
      button Square 5 { rect 0 0 1 1 frame rectangle }
      checkbox Round 6 { rect 0 0 1 1 frame 3 }
    }
    form G 2 { rect 0 0 1 1 button B2 1 { rect 0 0 1 1 } }  # control IDs are per form
  )");
  ASSERT_TRUE(c.ok()) << errorsOf(c);
  const Form& f = c.file.forms[0];
  // Form F gives no frame, mode or title, so these are a form's own defaults.
  EXPECT_EQ(f.frameType, 2);
  EXPECT_FALSE(f.modal);
  EXPECT_EQ(f.title, "");
  // The last two rows show that the diameter follows the frame and not the kind of control. Square
  // is a button, which would have 3 and 10, but its rectangle frame gives 1 and 0; Round is a
  // checkbox, which would have 0 and 0, but frame 3 brings the diameter 10.
  struct Expected {
    ControlKind kind;
    std::uint16_t frame, diameter;
  } expected[] = {{ControlKind::Button, 3, 10},  {ControlKind::PushButton, 1, 0},
                  {ControlKind::CheckBox, 0, 0}, {ControlKind::RepeatButton, 3, 10},
                  {ControlKind::Button, 1, 0},   {ControlKind::CheckBox, 3, 10}};
  // Stops the test on a wrong count, since the loop below indexes expected by the number of
  // controls found.
  ASSERT_EQ(f.controls.size(), std::size(expected));
  for (std::size_t i = 0; i < f.controls.size(); ++i) {
    const Control& ctl = f.controls[i];
    EXPECT_EQ(ctl.kind, expected[i].kind) << i;
    EXPECT_EQ(ctl.frameType, expected[i].frame) << i;
    EXPECT_EQ(ctl.frameDiam, expected[i].diameter) << i;
    EXPECT_TRUE(ctl.enabled && ctl.visible) << i;
    EXPECT_EQ(ctl.label, "") << i;
    EXPECT_EQ(ctl.font, 0) << i;
    EXPECT_EQ(ctl.textJust, 0) << i;
  }
}

TEST(Compiler, ListsTakeTheirDefaults) {
  const rc::Compiled c = rc::compile(R"(
    form F 1 {
      rect 0 0 10 10
      list L 2 { rect 1 2 3 4 }
      list M 3 { rect 1 2 3 4 items "a" "b" items }
    }
  )");
  ASSERT_EQ(c.errors.size(), 1U) << errorsOf(c);  // items given twice: the later one is kept
  const List& l = c.file.forms[0].lists[0];
  EXPECT_EQ(l.rect, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(l.title, "");
  EXPECT_EQ(l.font, 0);
  EXPECT_EQ(l.frameType, static_cast<std::uint16_t>(FrameType::Rectangle));
  EXPECT_TRUE(l.visible);
  EXPECT_EQ(l.rows, 0) << "as many rows as the rect holds";
  EXPECT_EQ(l.choice, 0);
  EXPECT_TRUE(l.items.empty());
  // The second "items" of list M names no strings, so keeping the later one leaves the list empty.
  // The file is filled in even though the compile reported an error.
  EXPECT_TRUE(c.file.forms[0].lists[1].items.empty());
}

TEST(Compiler, DumpCompilesBackToTheSameFile) {
  // Takes the model through source text and back: the dump hands out each picture under a name and
  // writes that name into the source, and the compiler then asks for the picture by the same name.
  const ResourceFile rich = rsc_test::richFile();
  // The pictures go out as PNG files and come back from them.
  std::map<std::string, std::vector<std::uint8_t>> files;
  const std::string dumped = rc::dumpSource(rich, [&](const Image& image, const std::string& name) {
    // The key has to equal the name returned on the next line, because that is what the compiler's
    // callback looks up.
    files["pictures/" + name] = rc::encodePicture(image);
    return std::optional<std::string>("pictures/" + name);
  });
  const rc::Compiled c =
      rc::compile(dumped, [&](const std::string& name, std::string& why) -> std::optional<Image> {
        // Asked with contains first, because operator[] would add an empty entry for an unknown
        // name and upset the count of files checked below.
        if (!files.contains(name)) {
          why = "not written";
          return std::nullopt;
        }
        return rc::decodePicture(files[name], 640, why);
      });
  ASSERT_TRUE(c.ok()) << errorsOf(c) << dumped;
  EXPECT_EQ(c.file, rich);
  EXPECT_EQ(files.size(), 3U) << "one file a picture of its own";
  for (const char ch : dumped) {
    // Bytes from 0x80 up fail this whether char is signed (they are negative, below 0x20) or
    // unsigned (they are above 0x7E), so the dump has to write them as escapes.
    ASSERT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << "the dump is printable ASCII";
  }
}

// Each source is matched with one location and a part of one message. The location depends on the
// fault: a bad word or number is reported where it starts, an unknown escape at its backslash, an
// unterminated string at its opening quote, an unclosed block at its '{', and a missing rect at
// the start of the form or object that lacks it. A duplicate is reported at the second use, with
// the place of the first in the message.
TEST(Compiler, FaultsAreReportedWhereTheyAre) {
  struct Case {
    std::string source;
    // Line and column as formatLocation writes them. In "form X 1 { rect 0 0 1 1 colour red }" the
    // form's opening takes 11 characters and the rect 13, so 'colour' is at 1:25.
    const char* at;
    const char* phrase;
  } cases[] = {
      {"fom X 1 {}", "1:1", "expected 'form', 'strings' or 'canvas', found 'fom'"},
      {"form X 1 { rect 0 0 1 1 colour red }", "1:25", "unknown keyword 'colour' in form 'X'"},
      {"form X 1 { rect 0 0 1 1\n  \"stray\" }", "2:3", "unexpected a string in form 'X'"},
      {"form X 1x { rect 0 0 1 1 }", "1:8", "bad number '1x' for the ID of form 'X'"},
      {"form X 0x { rect 0 0 1 1 }", "1:8", "bad number '0x'"},
      {"form X 0x12G { rect 0 0 1 1 }", "1:8", "bad number '0x12G'"},
      {"form X 1 { rect 0 0 1 +1 }", "1:23", "expected the rect's height (a number), found '+1'"},
      {"form X 65536 { rect 0 0 1 1 }", "1:8", "65536 is out of range for the ID of form 'X'"},
      {"form X -1 { rect 0 0 1 1 }", "1:8", "out of range"},
      {"form X 1 { rect 0 0 32768 1 }", "1:21", "out of range for the rect's width (-32768 to"},
      {"form X 1 { rect -32769 0 1 1 }", "1:17", "out of range for the rect's x"},
      {"form X 1 { rect 0 0 1 1 }\nform Y 1 { rect 0 0 1 1 }", "2:8",
       "ID 0x0001 is already used by another form (at 1:8)"},
      {"form X 0 { rect 0 0 1 1 }", "1:8", "the ID of form 'X' must not be 0"},
      {"form X 1 { rect 0 0 1 1 button B 0 { rect 0 0 1 1 } }", "1:34", "must not be 0"},
      {"form X 1 { rect 0 0 1 1\n button A 2 { rect 0 0 1 1 }\n button B 0x2 { rect 0 0 1 1 } }",
       "3:11", "ID 0x0002 is already used by another control of this form (at 2:11)"},
      {"strings S 1 {}\nstrings T 1 {}", "2:11", "already used by another string table"},
      {"form X 1 { rect 0 0 1 1 }\nstrings X 2 {}", "2:9",
       "the symbol 'X' is already defined (at 1:6)"},
      {"form X 1 { rect 0 0 1 1 button X 2 { rect 0 0 1 1 } }", "1:32", "already defined"},
      {"form 9X 1 { rect 0 0 1 1 }", "1:6", "invalid symbol '9X'"},
      {"form X-Y 1 { rect 0 0 1 1 }", "1:6", "invalid symbol 'X-Y'"},
      {"form class 1 { rect 0 0 1 1 }", "1:6", "must not be a C++ keyword"},
      {"form __x 1 { rect 0 0 1 1 }", "1:6", "reserved in C++"},
      {"form _Big 1 { rect 0 0 1 1 }", "1:6", "reserved in C++"},
      {"form \"X\" 1 { rect 0 0 1 1 }", "1:6", "expected the symbol of a form, found a string"},
      {"form X { rect 0 0 1 1 }", "1:8", "expected the ID of form 'X' (a number), found '{'"},
      {"form X 1 rect 0 0 1 1", "1:10", "expected '{' to open form 'X', found 'rect'"},
      {"form X 1 {\n  title \"T\"\n}", "1:1", "form 'X' has no rect"},
      {"form X 1 { rect 0 0 1 1\n  checkbox C 1 { label \"c\" } }", "2:3",
       "checkbox 'C' has no rect"},
      {"form X 1 { rect 0 0 1 1 rect 0 0 2 2 }", "1:25",
       "'rect' is given twice in form 'X' (first at 1:12)"},
      {"form X 1 { rect 0 0 1 1 title Latchet }", "1:31",
       "expected the title (a quoted string), found 'Latchet'"},
      {"form X 1 { rect 0 0 1 1 title \"Latchet }", "1:31", "unterminated string"},
      {"form X 1 { rect 0 0 1 1 title \"a\nb\" }", "1:31", "unterminated string"},
      {"form X 1 { rect 0 0 1 1 title \"a\\qb\" }", "1:33", "unknown escape '\\q'"},
      {"form X 1 { rect 0 0 1 1 title \"a\\x4\" }", "1:33", "two hex digits"},
      {"form X 1 {\n rect 0 0 1 1\n", "1:10",
       "the '{' of form 'X' is not closed (before the end of the file)"},
      {"form X 1 { rect 0 0 1 1\n button A 1 { rect 0 0 1 1\n button B 2 { rect 0 0 1 1 } }",
       "2:13", "the '{' of button 'A' is not closed (before 'button')"},
      {"form X 1 { rect 0 0 1 1\nform Y 2 { rect 0 0 1 1 }", "1:10",
       "the '{' of form 'X' is not closed (before 'form')"},
      {"strings S 1 { \"a\"\nform Y 2 { rect 0 0 1 1 }", "1:13", "not closed (before 'form')"},
      {"form X 1 { rect 0 0 1 1 frame wobbly }", "1:31",
       "unknown frame 'wobbly' (none, rectangle, bold, rounded, popup or a number)"},
      {"form X 1 { rect 0 0 1 1 textfont italic }", "1:34",
       "unknown font 'italic' (standard, bold"},
      {"form X 1 { rect 0 0 1 1 frame 65536 }", "1:31", "out of range for frame"},
      {"form X 1 { rect 0 0 1 1 checkbox C 1 { rect 0 0 1 1 justify up } }", "1:61",
       "unknown justification 'up'"},
      {"form X 1 { rect 0 0 1 1 checkbox C 1 { rect 0 0 1 1 justify 256 } }", "1:61",
       "out of range for justification (0 to 255)"},
      {"form X 1 { rect 0 0 1 1 checkbox C 1 { rect 0 0 1 1 value 40000 } }", "1:59",
       "out of range for the value"},
      {"form X 1 { rect 0 0 1 1 checkbox C 1 { rect 0 0 1 1 group -1 } }", "1:59",
       "out of range for the group"},
      {"form X 1 { rect 0 0 1 1 checkbox C 1 { rect 0 0 1 1 label } }", "1:59",
       "expected the label (a quoted string), found '}'"},
      {"form X 1 { rect 0 0 1 1 checkbox C 1 { rect 0 0 1 1 title \"t\" } }", "1:53",
       "unknown keyword 'title' in checkbox 'C'"},
      {"strings S 1 { \"a\" b }", "1:19",
       "expected a quoted string in string table 'S', found 'b'"},
      {"form X 1 { rect 0 0 1 1 list L 0 { rect 0 0 1 1 } }", "1:32", "must not be 0"},
      {"form X 1 { rect 0 0 1 1\n list A 2 { rect 0 0 1 1 }\n list B 2 { rect 0 0 1 1 } }", "3:9",
       "ID 0x0002 is already used by another list of this form (at 2:9)"},
      {"form X 1 { rect 0 0 1 1\n button A 2 { rect 0 0 1 1 }\n list B 2 { rect 0 0 1 1 } }", "3:9",
       "ID 0x0002 is already used by a control of this form (at 2:11)"},
      {"form X 1 { rect 0 0 1 1\n list A 2 { rect 0 0 1 1 }\n button B 2 { rect 0 0 1 1 } }",
       "3:11", "ID 0x0002 is already used by a list of this form (at 2:9)"},
      {"form X 1 { rect 0 0 1 1 list L 2 { items \"a\" } }", "1:25", "list 'L' has no rect"},
      {"form X 1 { rect 0 0 1 1 list L 2 { rect 0 0 1 1 choice 2 items \"a\" } }", "1:56",
       "the choice 2 is past the last of the 1 items of list 'L'"},
      {"form X 1 { rect 0 0 1 1 list L 2 { rect 0 0 1 1 rows 0 } }", "1:54",
       "0 is out of range for the rows shown (1 to 65535)"},
      {"form X 1 { rect 0 0 1 1 list L 2 { rect 0 0 1 1 items \"a\" \"b\\x00c\" } }", "1:59",
       "an item cannot hold a NUL byte"},
      {"form X 1 { rect 0 0 1 1 list L 2 { rect 0 0 1 1 items \"a\" 3 } }", "1:59",
       "unknown keyword '3' in list 'L'"},
      {"form X 1 { rect 0 0 1 1 list L 2 { rect 0 0 1 1 label \"a\" } }", "1:49",
       "unknown keyword 'label' in list 'L'"},
      {"form X 1 { rect 0 0 1 1 list L 2 { rect 0 0 1 1 title \"t\" title \"u\" } }", "1:59",
       "'title' is given twice in list 'L' (first at 1:49)"},
      {"form X 1 { rect 0 0 1 1\n list L 2 { rect 0 0 1 1\n button B 3 { rect 0 0 1 1 } }", "2:11",
       "the '{' of list 'L' is not closed (before 'button')"},
      {"form X 1 { rect 0 0 1 1 button B 2 { rect 0 0 1 1\n list L 3 { rect 0 0 1 1 } }", "1:36",
       "the '{' of button 'B' is not closed (before 'list')"},
      {"}", "1:1", "'}' without a matching '{'"},
      {"# nothing but a comment\n  \t\n  strings", "3:10", "found the end of the file"},
  };
  // The fault is among those reported (one fault may lead to others: a string that runs to the
  // end of its line takes the block's '}' with it).
  for (const Case& c : cases) {
    const rc::Compiled compiled = rc::compile(c.source);
    EXPECT_TRUE(std::any_of(compiled.errors.begin(), compiled.errors.end(),
                            [&](const rc::Diagnostic& d) {
                              // Location and phrase must match in the same diagnostic; a right
                              // message at a wrong place does not count.
                              return rc::formatLocation(d.at) == c.at &&
                                     d.message.find(c.phrase) != std::string::npos;
                            }))
        << c.source << "\nexpected " << c.at << ": " << c.phrase << "\n"
        << errorsOf(compiled);
  }
}

TEST(Compiler, TextsLongerThanTheFormatHoldsAreRefused) {
  // The first string is one byte too long and the second is exactly at the limit, so just one
  // error may come out. It points at the first string's opening quote, after the 14 characters of
  // "strings S 1 { ".
  const rc::Compiled c = rc::compile("strings S 1 { \"" + std::string(65536, 'x') + "\" \"" +
                                     std::string(65535, 'y') + "\" }");
  ASSERT_EQ(c.errors.size(), 1U) << errorsOf(c);
  EXPECT_EQ(c.errors[0].at, (rc::Location{1, 15}));
  EXPECT_NE(c.errors[0].message.find("65536 bytes long"), std::string::npos);
}

// A long word (a number, a symbol, a keyword) is cut at 40 bytes in a message, which says how
// long it was: a message stays one short line.
TEST(Compiler, LongWordsAreCutInMessages) {
  // A million digits overflow every built-in integer type, yet the number must still be reported
  // as out of range rather than wrap round to a value that fits.
  const std::string number(1000000, '1');
  const std::string symbol(100000, 'a');
  // The cut form is 40 + 18 = 58 characters long, which leaves room for the rest of the sentence
  // under the limit of 200 checked below.
  const std::string forty = std::string(40, 'a') + "... (100000 bytes)";
  struct Case {
    std::string source;
    std::string message;
  } cases[] = {
      {"form F 1 { rect " + number + " 0 1 1 }",
       std::string(40, '1') + "... (1000000 bytes) is out of range for the rect's x"},
      {"form " + symbol + " 1 { }", "form '" + forty + "' has no rect"},
      {"strings " + symbol + " 1 { } strings " + symbol + " 2 { }",
       "the symbol '" + forty + "' is already defined (at 1:9)"},
      {"form F 1 { rect 0 0 1 1 " + symbol + " }", "unknown keyword '" + forty + "' in form 'F'"},
      {"form F 1 { rect 0 0 1 1 canvas C 1 { rect 0 0 1 1 resource " + symbol + " } }",
       "no canvas resource '" + forty + "' in this source"},
  };
  for (const Case& c : cases) {
    const rc::Compiled compiled = rc::compile(c.source);
    ASSERT_FALSE(compiled.errors.empty()) << c.message;
    EXPECT_TRUE(std::any_of(
        compiled.errors.begin(), compiled.errors.end(),
        [&](const rc::Diagnostic& d) { return d.message.find(c.message) != std::string::npos; }))
        << c.message << "\n"
        << errorsOf(compiled).substr(0, 2000);
    // Every diagnostic is measured, not just the expected one, because one long word can lead to
    // further errors that quote it too.
    for (const rc::Diagnostic& d : compiled.errors) {
      EXPECT_LT(d.message.size(), 200U) << d.message.substr(0, 200);
    }
  }
}

// However many faults a source has, the first ones are kept in source order and the rest only
// counted.
TEST(Compiler, TheFirstErrorsAreKeptAndAllCounted) {
  std::string source;
  // Each line is a '}' with nothing to close and gives one error at column 1, so with the form's
  // zero ID the total is 100001.
  for (int i = 0; i < 100000; ++i) {
    source += "}\n";
  }
  source += "form F 0 { rect 0 0 1 1 }\n";  // one more, of another kind, at the end
  const rc::Compiled c = rc::compile(source);
  EXPECT_FALSE(c.ok());
  EXPECT_EQ(c.errorCount, 100001U);
  // The kept errors are fewer than the total, and the loop checks that they are the earliest:
  // entry i must come from line i + 1.
  ASSERT_EQ(c.errors.size(), rc::ErrorList::kKept);
  for (std::size_t i = 0; i < c.errors.size(); ++i) {
    EXPECT_EQ(c.errors[i].at, (rc::Location{static_cast<int>(i) + 1, 1}));
  }
}

// All faults are reported, in source order, and reading goes on after each.
TEST(Compiler, EveryFaultIsReported) {
  // The faults are placed to show what survives them. The misspelt 'buton' costs one error, with
  // its whole block passed over, and the button after it is still read. That button keeps its
  // symbol despite the bad font, which is why form B's 'Ok' counts as a repeat, and form B is read
  // to its end although its ID is taken. Its control ID 3 is no fault, since control IDs are per
  // form.
  const rc::Compiled c = rc::compile(
      "form A 1 {\n"
      "  rect 0 0 1 99999\n"
      "  buton Typo 2 { rect 0 0 1 1 label \"x\" }\n"
      "  button Ok 3 { rect 0 0 1 1 font huge }\n"
      "}\n"
      "form B 1 { rect 0 0 1 1 button Ok 3 { rect 0 0 1 1 } }\n"
      "strings S 0 { \"a\" }\n");
  const std::vector<std::string> expected{
      "2:14: 99999 is out of range for the rect's height",
      "3:3: unknown keyword 'buton' in form 'A'",
      "4:35: unknown font 'huge'",
      "6:8: ID 0x0001 is already used by another form (at 1:8)",
      "6:32: the symbol 'Ok' is already defined (at 4:10)",
      "7:11: the ID of string table 'S' must not be 0",
  };
  // An exact count, so a follow-on error caused by poor recovery fails the test as surely as a
  // fault that was missed.
  ASSERT_EQ(c.errors.size(), expected.size()) << errorsOf(c);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string shown = rc::formatLocation(c.errors[i].at) + ": " + c.errors[i].message;
    // Cut to the expected length, because some messages go on, for instance with the range
    // allowed.
    EXPECT_EQ(shown.substr(0, expected[i].size()), expected[i]);
  }
  // The first 25 characters take in the file name, the location, the severity and the first two
  // digits of 99999.
  EXPECT_EQ(rc::formatDiagnostic("lock.rsrc", c.errors[0]).substr(0, 25),
            "lock.rsrc:2:14: error: 99");
}

}  // namespace

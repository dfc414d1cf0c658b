// Storing and reading back: the round trip of a rich file, the layout the encoder writes, and
// the models the encoder refuses.
#include <gtest/gtest.h>

#include "scribant/rsc/decode.h"
#include "scribant/rsc/encode.h"
#include "scribant/rsc/errors.h"
#include "scribant/rsc/format.h"
#include "tests/rsc/block_builder.h"
#include "tests/rsc/rich_file.h"

namespace {

using namespace scribant::rsc;
using rsc_test::richFile;

// Checks encoding and decoding in two ways, because a round trip alone would miss a mistake that
// both sides make alike. Models are encoded, decoded and compared whole, and the encoder's bytes
// are also compared with a block put together independently by the builder. The last test turns to
// models the format cannot hold: it spoils a rich file in one way per case and expects a
// FormatError whose message names the fault.
TEST(Codec, RichFileSurvivesTheRoundTrip) {
  const ResourceFile file = richFile();
  const auto bytes = encode(file);
  const DecodeResult decoded = decode(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(decoded.file(), file);
  EXPECT_FALSE(decoded.block().appended);
  EXPECT_EQ(decoded.block().offset, 0U);
  EXPECT_EQ(decoded.block().size, bytes.size());
  EXPECT_EQ(decoded.block().major, 1);
  EXPECT_EQ(decoded.block().minor, format::kMinor);
  EXPECT_EQ(decoded.block().skipped, 0U);
}

TEST(Codec, EmptyFileSurvivesTheRoundTrip) {
  const auto bytes = encode(ResourceFile{});
  EXPECT_EQ(bytes.size(), 20U);  // the header alone, with its checksum
  const DecodeResult decoded = decode(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(decoded.file(), ResourceFile{});
}

// The encoder writes exactly the documented layout (the builder follows the documentation).
TEST(Codec, EncoderWritesTheDocumentedLayout) {
  const ResourceFile file = richFile();
  // The builder computes the checksum with zlib itself and lists forms, then string tables, then
  // canvas resources, so this equality also pins the checksum and the order of the resources.
  EXPECT_EQ(encode(file), rsc_test::block(1, format::kMinor, rsc_test::resourcesOf(file)));
}

TEST(Codec, TextsAtTheLengthLimitAreStored) {
  ResourceFile file = richFile();
  // A text is stored behind a 16-bit length, so 65535 bytes is the longest that fits; the refusals
  // below start at 65536.
  file.forms[0].title = std::string(65535, 'T');
  file.forms[0].controls[0].label = std::string(65535, '\xFF');
  file.stringTables[0].strings.push_back(std::string(65535, 's'));
  file.forms[1].lists[0].items.push_back(std::string(65535, 'i'));
  const DecodeResult decoded = decode(encode(file));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(decoded.file(), file);
}

TEST(Codec, ModelsThatCannotBeStoredAreRefused) {
  struct Case {
    const char* name;
    void (*change)(ResourceFile&);
    // Messages count from 1 where the changes index from 0: controls[2] is "control 3", strings[1]
    // is "string 2" and items[6] is "item 7".
    const char* phrase;
  } cases[] = {
      {"zero form ID", [](ResourceFile& f) { f.forms[1].id = 0; }, "must not be 0"},
      {"repeated form ID", [](ResourceFile& f) { f.forms[2].id = f.forms[0].id; }, "0x8002"},
      {"zero control ID", [](ResourceFile& f) { f.forms[1].controls[2].id = 0; }, "control 3"},
      {"repeated control ID",
       [](ResourceFile& f) { f.forms[1].controls[3].id = f.forms[1].controls[0].id; },
       "another control with ID 0x0101"},
      {"zero string table ID", [](ResourceFile& f) { f.stringTables[0].id = 0; }, "must not be 0"},
      {"repeated string table ID",
       [](ResourceFile& f) { f.stringTables[1].id = f.stringTables[0].id; }, "string table"},
      {"long title", [](ResourceFile& f) { f.forms[0].title = std::string(65536, 'x'); },
       "the title is 65536 bytes"},
      {"long form symbol", [](ResourceFile& f) { f.forms[0].symbol = std::string(70000, 'x'); },
       "the symbol is 70000 bytes"},
      {"long label",
       [](ResourceFile& f) { f.forms[0].controls[1].label = std::string(65536, 'x'); },
       "the label is 65536 bytes"},
      {"long string",
       [](ResourceFile& f) { f.stringTables[0].strings[1] = std::string(65536, 'x'); },
       "string 2 is 65536"},
      {"unknown control kind",
       [](ResourceFile& f) { f.forms[0].controls[0].kind = static_cast<ControlKind>(4); },
       "control kind 4"},
      {"too many controls",
       [](ResourceFile& f) {
         // One more than a 16-bit count can hold. The added controls are copies of one default and
         // so share an ID as well; the phrase makes sure that the count is the fault reported.
         f.forms[2].controls.resize(65536, defaultControl(ControlKind::Button));
       },
       "65536 controls"},
      {"too many strings", [](ResourceFile& f) { f.stringTables[1].strings.resize(65536); },
       "65536 strings"},
      {"zero list ID", [](ResourceFile& f) { f.forms[1].lists[1].id = 0; }, "list 2"},
      {"repeated list ID", [](ResourceFile& f) { f.forms[1].lists[1].id = f.forms[1].lists[0].id; },
       "another list with ID 0x0110"},
      {"list ID of a control", [](ResourceFile& f) { f.forms[0].lists[0].id = 0x8003; },
       "a control with the same ID 0x8003"},
      {"choice past the items", [](ResourceFile& f) { f.forms[1].lists[0].choice = 5; },
       "choice 5 is past the last of its 4 items"},
      {"NUL in an item",
       [](ResourceFile& f) { f.forms[1].lists[0].items[1] = std::string("a\0b", 3); },
       "item 2 holds a NUL byte"},
      {"long list item",
       [](ResourceFile& f) { f.forms[0].lists[0].items[6] = std::string(65536, 'x'); },
       "item 7 is 65536 bytes"},
      {"too many items", [](ResourceFile& f) { f.forms[1].lists[1].items.resize(65536); },
       "65536 items"},
      {"too many objects",
       [](ResourceFile& f) {
         // 65535 controls are within the limit for controls, but the one list brings the form to
         // 65536 objects, which share a single 16-bit count.
         f.forms[2].controls.resize(65535, defaultControl(ControlKind::Button));
         f.forms[2].lists.resize(1);
       },
       "65536 objects"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that changes do not add up and hide which one was refused.
    ResourceFile file = richFile();
    c.change(file);
    // Caught by hand rather than with EXPECT_THROW, because the message has to be searched as
    // well.
    try {
      encode(file);
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.phrase), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
}

}  // namespace

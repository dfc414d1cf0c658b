// The decoder on files it must refuse (not resource files, other major versions, damage of
// every kind, truncation at every length, random mutations) and on files of a newer minor
// version, whose additions it skips.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

#include "scribant/rsc/decode.h"
#include "scribant/rsc/encode.h"
#include "scribant/rsc/format.h"
#include "tests/rsc/block_builder.h"
#include "tests/rsc/rich_file.h"

namespace {

using namespace scribant::rsc;
using namespace rsc_test;

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// A small file whose offsets the cases below name: a form with two controls, and a string
// table.
struct Small {
  Small() {
    form.id = 0x10;
    form.symbol = "F";
    form.title = "T";
    form.rect = {1, 2, 3, 4};
    Control a = defaultControl(ControlKind::Button);
    a.id = 0x11;
    a.symbol = "A";
    a.label = "Go";
    Control b = defaultControl(ControlKind::CheckBox);
    b.id = 0x12;
    b.symbol = "B";
    form.controls = {a, b};
    List l;
    l.id = 0x13;
    l.symbol = "L";
    l.rect = {5, 6, 7, 8};
    l.choice = 1;
    l.items = {"x", "yz"};
    form.lists = {l};
    table = {0x20, "S", {"a", "bc"}};
  }

  // The file with the given parts; the defaults give the file as version 1.1 writes it (1.2
  // lays it out the same, with a checksum after the header's first 16 bytes).
  Bytes make(std::uint16_t minor = 1) const {
    std::vector<Item> items;
    for (const Control& c : form.controls) {
      items.push_back({1, controlBody(c, c.id == 0x11 ? controlExtra : Bytes{})});
    }
    for (const List& l : form.lists) {
      items.push_back({3, listBody(l, l.id == 0x13 ? listExtra : Bytes{})});
    }
    items.insert(items.begin() + 1, extraItems.begin(), extraItems.end());
    std::vector<Resource> resources{
        {1, form.id, formBody(formFields(form, fieldsExtra), items, formExtra)},
        {2, table.id, stringTableBody(table, tableExtra)}};
    resources.insert(resources.begin() + 1, extraResources.begin(), extraResources.end());
    return block(1, minor, resources, headerExtra);
  }

  ResourceFile file() const { return {{form}, {table}, {}}; }

  Form form;
  StringTable table;
  Bytes headerExtra, fieldsExtra, formExtra, controlExtra, listExtra, tableExtra;
  std::vector<Item> extraItems;
  std::vector<Resource> extraResources;

  // Offsets in the file as version 1.1 writes it; from 1.2 on everything after the header is
  // kChecksum bytes further on.
  static constexpr std::size_t kChecksum = 4;
  static constexpr std::size_t kEntry1 = 16, kEntry2 = 28;
  static constexpr std::size_t kForm = 40;
  static constexpr std::size_t kFields = kForm + 4;
  static constexpr std::size_t kFieldsEnd = kFields + 16 + 3 + 3;  // fixed part, "F", "T"
  static constexpr std::size_t kItemCount = kFieldsEnd;
  static constexpr std::size_t kItem1 = kItemCount + 2;
  static constexpr std::size_t kControl1 = kItem1 + 6;
  static constexpr std::size_t kControl1End = kControl1 + 29 + 3 + 4;  // fixed, "A", "Go"
  static constexpr std::size_t kControl2 = kControl1End + 6;
  static constexpr std::size_t kControl2End = kControl2 + 29 + 3 + 2;  // fixed, "B", ""
  // The list: ID, rect, font, frame, flags, rows, choice, "L", "", count, "x", "yz".
  static constexpr std::size_t kList = kControl2End + 6;
  static constexpr std::size_t kListFlags = kList + 14, kListChoice = kList + 18;
  static constexpr std::size_t kListTitle = kList + 23, kListCount = kList + 25;
  static constexpr std::size_t kListItem1 = kList + 27;
  static constexpr std::size_t kListEnd = kList + 34;
  static constexpr std::size_t kFormEnd = kListEnd;
  static constexpr std::size_t kTable = kFormEnd;
};

TEST(Decode, SmallFileOffsetsAreWhereTheCasesExpectThem) {
  const Bytes b = Small().make();
  EXPECT_EQ(b[Small::kFields + 16], 1);  // the form symbol's length
  EXPECT_EQ(b[Small::kItem1], 1);        // an item of kind control
  EXPECT_EQ(b[Small::kControl1], 0x11);  // its ID
  EXPECT_EQ(b[Small::kControl2], 0x12);
  EXPECT_EQ(b[Small::kList - 6], 3);  // an item of kind list
  EXPECT_EQ(b[Small::kList], 0x13);
  EXPECT_EQ(b[Small::kListChoice], 1);
  EXPECT_EQ(b[Small::kListItem1 + 2], 'x');
  EXPECT_EQ(b[Small::kTable + 2], 'S');
  EXPECT_EQ(b.size(), Small::kTable + 3 + 2 + 3 + 4);  // "S", count, "a", "bc"
  const DecodeResult decoded = decode(b);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(decoded.file(), Small().file());
}

TEST(Decode, FilesOfVersion10StillLoad) {
  Small small;
  small.form.lists.clear();
  const DecodeResult decoded = decode(small.make(0));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(decoded.block().minor, 0);
  EXPECT_EQ(decoded.file(), small.file());
}

// From 1.2 on a block carries the checksum of its contents: damage that leaves the structure
// whole (a rect, a text) is refused all the same, at the checksum, with what it says and what
// the contents give. Files of 1.0 and 1.1 have none and load as they did.
TEST(Decode, TheChecksumCatchesDamageTheStructureCannotShow) {
  using S = Small;
  constexpr std::size_t kAfter = S::kChecksum;
  struct Case {
    const char* name;
    std::size_t at;  // in a file of 1.1; 4 bytes further on in one of 1.2
  } cases[] = {
      {"the form's rect", S::kFields + 1},
      {"a control's label", S::kControl1End - 1},
      {"a list's item", S::kListItem1 + 2},
      {"a string", S::kTable + 2 + 1 + 2 + 2},
  };
  const Bytes good = Small().make(format::kMinor);
  const DecodeResult read = decode(good);
  ASSERT_TRUE(read.ok()) << read.error().message;
  ASSERT_TRUE(read.block().checksum.has_value());
  EXPECT_EQ(*read.block().checksum, checksumOf(good));
  EXPECT_EQ(read.file(), Small().file());
  for (const Case& c : cases) {
    Bytes b = good;
    b[kAfter + c.at] ^= 0x01;
    const DecodeResult r = decode(b);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().kind, DecodeErrorKind::Damaged) << c.name;
    EXPECT_EQ(r.error().offset, 16U) << c.name;
    char expected[96];
    std::snprintf(expected, sizeof expected,
                  "offset 16: the checksum says 0x%08X, but the block's contents give 0x%08X",
                  checksumOf(good), checksumOf(b));
    EXPECT_EQ(r.error().message, expected) << c.name;

    // The same change in a file of 1.1 goes unseen: it has no checksum.
    Bytes old = Small().make(1);
    old[c.at] ^= 0x01;
    const DecodeResult loaded = decode(old);
    ASSERT_TRUE(loaded.ok()) << c.name << ": " << loaded.error().message;
    EXPECT_FALSE(loaded.block().checksum.has_value());
  }
  // A wrong checksum is refused as well as wrong contents.
  Bytes wrong = good;
  put32(wrong, 16, checksumOf(good) ^ 0x80000000U);
  ASSERT_FALSE(decode(wrong).ok());
  EXPECT_EQ(decode(wrong).error().offset, 16U);
  // A file of 1.2 whose header has no room for the checksum.
  Bytes short12 = Small().make(1);
  put16(short12, 6, 2);
  const DecodeResult cut = decode(short12);
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().offset, 12U) << cut.error().message;
  EXPECT_TRUE(contains(cut.error().message, "version 1.2: at least 20")) << cut.error().message;
}

TEST(Decode, FilesThatAreNotResourceFilesAreRecognised) {
  const std::vector<Bytes> files{
      {},
      {'L', 'R', 'S'},
      {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {'l', 'r', 's', 'c', 1, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0},
      // The trailer's magic, but one byte short of a trailer.
      {0, 0, 0, 0, 0, 0, 0, 'L', 'R', 'S', 'C', 'T', 'A', 'I', 'L'},
  };
  for (const Bytes& f : files) {
    const DecodeResult r = decode(f);
    ASSERT_FALSE(r.ok()) << f.size();
    EXPECT_EQ(r.error().kind, DecodeErrorKind::NotResourceFile) << f.size();
    EXPECT_TRUE(contains(r.error().message, "offset 0")) << r.error().message;
  }
}

TEST(Decode, OtherMajorVersionsAreRefused) {
  for (const std::uint16_t major : std::vector<std::uint16_t>{0, 2, 0xFFFF}) {
    Bytes b = Small().make();
    put16(b, 4, major);
    const DecodeResult r = decode(b);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, DecodeErrorKind::UnsupportedVersion);
    EXPECT_EQ(r.error().offset, 4U);
    EXPECT_TRUE(contains(r.error().message, "version " + std::to_string(major) + "."))
        << r.error().message;
  }
}

TEST(Decode, DamageIsRefusedWithItsOffset) {
  using S = Small;
  struct Case {
    const char* name;
    std::function<void(Small&, Bytes&)> damage;
    std::size_t offset;
    const char* phrase;
  } cases[] = {
      {"block size",
       [](Small&, Bytes& b) { put32(b, 8, static_cast<std::uint32_t>(b.size() + 1)); }, 8,
       "block size"},
      {"header size too small", [](Small&, Bytes& b) { put16(b, 12, 15); }, 12, "header size"},
      {"header size larger than 1.0 writes",
       [](Small& s, Bytes&) {
         s.headerExtra = {0, 0};
       },
       12, "larger than this version writes"},
      {"resource count", [](Small&, Bytes& b) { put16(b, 14, 1000); }, 14, "1000 resources"},
      {"resource inside the table", [](Small&, Bytes& b) { put32(b, S::kEntry1 + 4, 20); },
       S::kEntry1 + 4, "outside the resources"},
      {"resource past the block",
       [](Small&, Bytes& b) { put32(b, S::kEntry2 + 4, static_cast<std::uint32_t>(b.size() + 1)); },
       S::kEntry2 + 4, "outside the resources"},
      {"resource size past the block", [](Small&, Bytes& b) { put32(b, S::kEntry2 + 8, 1000); },
       S::kEntry2 + 8, "run past the end of the block"},
      {"resources overlap", [](Small&, Bytes& b) { put32(b, S::kEntry2 + 4, S::kForm + 8); },
       S::kEntry2 + 4, "overlap"},
      {"zero resource ID", [](Small&, Bytes& b) { put16(b, S::kEntry2 + 2, 0); }, S::kEntry2 + 2,
       "must not be 0"},
      {"two forms with one ID",
       [](Small&, Bytes& b) {
         put16(b, S::kEntry2, 1);
         put16(b, S::kEntry2 + 2, 0x10);
       },
       S::kEntry2 + 2, "second form with ID 0x0010"},
      {"unknown resource kind", [](Small&, Bytes& b) { put16(b, S::kEntry2, 9); }, S::kEntry2,
       "unknown kind 9"},
      {"form fields past the form", [](Small&, Bytes& b) { put32(b, S::kForm, 1000); }, S::kForm,
       "runs past the end"},
      {"form fields cut short", [](Small&, Bytes& b) { put32(b, S::kForm, 10); }, S::kFields + 10,
       "the flags runs past the end"},
      {"form symbol past the fields", [](Small&, Bytes& b) { put16(b, S::kFields + 16, 40); },
       S::kFields + 16, "symbol of 40 bytes runs past the end"},
      {"unknown form flags", [](Small&, Bytes& b) { put16(b, S::kFields + 10, 0x8001); },
       S::kFields + 10, "unknown flags 0x8000"},
      {"bytes after the form's fields",
       [](Small& s, Bytes&) {
         s.fieldsExtra = {1, 2, 3};
       },
       S::kFieldsEnd, "3 bytes follow"},
      {"item count", [](Small&, Bytes& b) { put16(b, S::kItemCount, 200); }, S::kItemCount,
       "200 items do not fit"},
      {"item size", [](Small&, Bytes& b) { put32(b, S::kItem1 + 2, 5000); }, S::kItem1 + 2,
       "runs past the end"},
      {"unknown item kind", [](Small&, Bytes& b) { put16(b, S::kItem1, 99); }, S::kItem1,
       "unknown kind 99"},
      {"zero control ID", [](Small&, Bytes& b) { put16(b, S::kControl1, 0); }, S::kControl1,
       "control 1: a control's ID must not be 0"},
      {"repeated control ID", [](Small&, Bytes& b) { put16(b, S::kControl2, 0x11); }, S::kControl2,
       "control 2: the form has another control with ID 0x0011"},
      {"unknown control kind", [](Small&, Bytes& b) { put16(b, S::kControl1 + 2, 4); },
       S::kControl1 + 2, "unknown control kind 4"},
      {"unknown control flags", [](Small&, Bytes& b) { put16(b, S::kControl1 + 16, 0x0007); },
       S::kControl1 + 16, "unknown flags 0x0004"},
      {"label past the control", [](Small&, Bytes& b) { put16(b, S::kControl1 + 32, 3); },
       S::kControl1 + 32, "label of 3 bytes runs past the end (2 bytes left)"},
      {"bytes after a control", [](Small& s, Bytes&) { s.controlExtra = {9}; }, S::kControl1End,
       "1 bytes follow"},
      {"zero list ID", [](Small&, Bytes& b) { put16(b, S::kList, 0); }, S::kList,
       "list 1: a list's ID must not be 0"},
      {"list ID of a control", [](Small&, Bytes& b) { put16(b, S::kList, 0x11); }, S::kList,
       "list 1: the form has a control with the same ID 0x0011"},
      {"repeated list ID", [](Small& s, Bytes&) { s.form.lists.push_back(s.form.lists[0]); },
       S::kListEnd + 6, "list 2: the form has another list with ID 0x0013"},
      {"control ID of a list before it",
       [](Small& s, Bytes&) {
         List early;  // 26 bytes, between the two controls
         early.id = 0x12;
         s.extraItems = {{3, listBody(early)}};
       },
       S::kControl2 + 6 + 26, "control 2: the form has a list with the same ID 0x0012"},
      {"unknown list flags", [](Small&, Bytes& b) { put16(b, S::kListFlags, 0x0003); },
       S::kListFlags, "unknown flags 0x0002"},
      {"choice past the items", [](Small&, Bytes& b) { put16(b, S::kListChoice, 3); },
       S::kListChoice, "the choice 3 is past the last of its 2 items"},
      {"list title past the list", [](Small&, Bytes& b) { put16(b, S::kListTitle, 50); },
       S::kListTitle, "the title of 50 bytes runs past the end"},
      {"item count", [](Small&, Bytes& b) { put16(b, S::kListCount, 9); }, S::kListCount,
       "9 items do not fit"},
      {"NUL in an item", [](Small&, Bytes& b) { b[S::kListItem1 + 2] = 0; }, S::kListItem1,
       "item 1 holds a NUL byte"},
      {"bytes after a list", [](Small& s, Bytes&) { s.listExtra = {7}; }, S::kListEnd,
       "1 bytes follow"},
      {"bytes after the items",
       [](Small& s, Bytes&) {
         s.formExtra = {0, 0};
       },
       S::kFormEnd, "2 bytes follow"},
      {"string count", [](Small&, Bytes& b) { put16(b, S::kTable + 3, 9); }, S::kTable + 3,
       "9 strings do not fit"},
      {"string past the table", [](Small&, Bytes& b) { put16(b, S::kTable + 8, 3); }, S::kTable + 8,
       "string 2 of 3 bytes runs past the end"},
      {"bytes after the strings", [](Small& s, Bytes&) { s.tableExtra = {1}; },
       S::kTable + 3 + 2 + 3 + 4, "1 bytes follow"},
  };
  for (const Case& c : cases) {
    // A case changes either the bytes or the parts the file is made of.
    Small small;
    const Bytes original = small.make();
    Bytes b = original;
    c.damage(small, b);
    if (small.make() != original) {
      b = small.make();
    }
    const DecodeResult r = decode(b);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().kind, DecodeErrorKind::Damaged) << c.name;
    EXPECT_EQ(r.error().offset, c.offset) << c.name << ": " << r.error().message;
    EXPECT_TRUE(contains(r.error().message, "offset " + std::to_string(c.offset) + ": "))
        << c.name << ": " << r.error().message;
    EXPECT_TRUE(contains(r.error().message, c.phrase)) << c.name << ": " << r.error().message;
  }
}

// What a newer minor version adds is skipped by this reader; the same additions in a file of
// this reader's own version are damage.
TEST(Decode, NewerMinorVersionsAddWhatThisReaderSkips) {
  struct Case {
    const char* name;
    std::function<void(Small&)> add;
    std::function<void(ResourceFile&)> expect;  // changes from the small file's model
    std::size_t skipped;
  } cases[] = {
      {"a larger header",
       [](Small& s) {
         s.headerExtra = {1, 2, 3, 4};
       },
       nullptr, 0},
      {"a resource of a new kind",
       [](Small& s) {
         s.extraResources = {{7, 0, {1, 2, 3}}};
       },
       nullptr, 1},
      {"an empty resource of a new kind",
       [](Small& s) {
         s.extraResources = {{8, 5, {}}};
       },
       nullptr, 1},
      {"new form fields",
       [](Small& s) {
         s.fieldsExtra = {1, 2, 3, 4, 5};
       },
       nullptr, 0},
      {"new form items between the controls",
       [](Small& s) {
         s.extraItems = {{40, {'s', 't', 'a', 't', 'i', 'c'}}, {41, {}}};
       },
       nullptr, 2},
      {"new data after the form's items", [](Small& s) { s.formExtra = {0xEE}; }, nullptr, 0},
      {"new control fields",
       [](Small& s) {
         s.controlExtra = {1, 2};
       },
       nullptr, 0},
      {"new list fields",
       [](Small& s) {
         s.listExtra = {1, 2};
       },
       nullptr, 0},
      {"new string table fields",
       [](Small& s) {
         s.tableExtra = {0, 0, 0};
       },
       nullptr, 0},
      {"a new control kind",
       [](Small& s) { s.form.controls[1].kind = static_cast<ControlKind>(9); },
       [](ResourceFile& f) { f.forms[0].controls[1].kind = static_cast<ControlKind>(9); }, 0},
  };
  for (const Case& c : cases) {
    Small small;
    c.add(small);
    const DecodeResult newer = decode(small.make(format::kMinor + 1));
    ASSERT_TRUE(newer.ok()) << c.name << ": " << newer.error().message;
    ResourceFile expected = Small().file();
    if (c.expect) {
      c.expect(expected);
    }
    EXPECT_EQ(newer.file(), expected) << c.name;
    EXPECT_EQ(newer.block().minor, format::kMinor + 1) << c.name;
    EXPECT_EQ(newer.block().skipped, c.skipped) << c.name;

    const DecodeResult same = decode(small.make(format::kMinor));
    ASSERT_FALSE(same.ok()) << c.name;
    EXPECT_EQ(same.error().kind, DecodeErrorKind::Damaged) << c.name;
  }
}

TEST(Decode, UnknownFlagsOfANewerMinorVersionAreIgnored) {
  Bytes b = Small().make(format::kMinor + 1);
  constexpr std::size_t kAfter = Small::kChecksum;
  put16(b, kAfter + Small::kFields + 10, 0xFFFE);    // not modal, new bits
  put16(b, kAfter + Small::kControl1 + 16, 0xFFF1);  // enabled, not visible, new bits
  put16(b, kAfter + Small::kListFlags, 0x8000);      // not visible, a new bit
  seal(b);
  const DecodeResult r = decode(b);
  ASSERT_TRUE(r.ok()) << r.error().message;
  ResourceFile expected = Small().file();
  expected.forms[0].controls[0].visible = false;
  expected.forms[0].lists[0].visible = false;
  EXPECT_EQ(r.file(), expected);
}

TEST(Decode, EveryTruncationOfAPlainFileIsRefused) {
  const Bytes whole = encode(richFile());
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const DecodeResult r = decode(std::span(whole).first(n));
    ASSERT_FALSE(r.ok()) << n;
    EXPECT_EQ(r.error().kind, n < 4 ? DecodeErrorKind::NotResourceFile : DecodeErrorKind::Damaged)
        << n;
  }
}

// A resource cut short while the header and table agree with the cut: every read inside the
// resource must notice the end.
TEST(Decode, EveryTruncationOfAResourceIsRefused) {
  const std::vector<Resource> resources = resourcesOf(richFile());
  for (std::size_t which = 0; which < resources.size(); ++which) {
    for (std::size_t n = 0; n < resources[which].body.size(); ++n) {
      std::vector<Resource> cut = resources;
      cut[which].body.resize(n);
      const DecodeResult r = decode(block(1, format::kMinor, cut));
      ASSERT_FALSE(r.ok()) << which << " " << n;
      EXPECT_EQ(r.error().kind, DecodeErrorKind::Damaged);
      EXPECT_TRUE(contains(r.error().message, "runs past the end") ||
                  contains(r.error().message, "do not fit"))
          << which << " " << n << ": " << r.error().message;
    }
  }
}

// Random changes to a few bytes: the decoder either reads a consistent file or refuses it with
// an offset inside the file; it never reads outside the bytes (the sanitizer build watches).
TEST(Decode, RandomMutationsAreReadOrRefused) {
  const Bytes whole = encode(richFile());
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::size_t> position(0, whole.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255), changes(1, 4);
  std::size_t refused = 0;
  for (int round = 0; round < 20000; ++round) {
    Bytes b = whole;
    for (int i = changes(random); i > 0; --i) {
      b[position(random)] = static_cast<std::uint8_t>(byte(random));
    }
    if (round % 2 == 0) {
      // Keep the size and the checksum right: go deeper.
      put32(b, 8, static_cast<std::uint32_t>(b.size()));
      if (b[4] == 1 && b[5] == 0 && checksummed(1, static_cast<std::uint16_t>(b[6] | b[7] << 8))) {
        seal(b);
      }
    }
    const DecodeResult r = decode(b);
    if (!r.ok()) {
      ++refused;
      ASSERT_LE(r.error().offset, b.size());
      ASSERT_TRUE(contains(r.error().message, "offset " + std::to_string(r.error().offset)))
          << r.error().message;
      continue;
    }
    if (r.block().minor <= format::kMinor) {
      // What was read is a model the encoder stores and reads back unchanged.
      const DecodeResult again = decode(encode(r.file()));
      ASSERT_TRUE(again.ok()) << again.error().message;
      ASSERT_EQ(again.file(), r.file());
    }
  }
  EXPECT_GT(refused, 0U);
}

}  // namespace

// String tables: string-table resources by ID from the open resource files (RSCGETRESOURCE),
// and the strings of any table in the environment's layout, a form's static strings included
// (RSCGETRESOURCESTRING). A table a program made up is refused, never read past.
#include "fixture.h"
#include "scribant/errors.h"
#include "scribant/rsc/encode.h"
#include "scribant/rsc/model.h"
#include "scribant/string_table.h"
#include "temp_dir.h"
#include "tests/scribant_test_forms.h"

namespace scribant_test {
namespace {

namespace errors = scribant::errors;
namespace rsc = scribant::rsc;

constexpr WORD kUnwritten = 0xEEEE;

// What RSCGETRESOURCESTRING answered.
struct Got {
  std::optional<std::string> text;  // the characters up to the length, or nothing for null
  WORD length = kUnwritten;
  bool terminated = false;  // a NUL right after them
};

class Strings : public EnvironmentTest {
 protected:
  // Opens a resource file of string tables, each {id, strings}.
  WORD openTables(const std::string& name,
                  const std::vector<std::pair<WORD, std::vector<std::string>>>& tables) {
    rsc::ResourceFile file;
    for (const auto& [id, strings] : tables) {
      file.stringTables.push_back(rsc::StringTable{id, "Table" + std::to_string(id), strings});
    }
    return open(dir.write(name, rsc::encode(file)));
  }

  FarPtr<RSCSTRINGTYPE> resource(WORD id, WORD* size, WORD* error) {
    FarPtr<RSCSTRINGTYPE> table;
    program([&] {
      machine::Local<WORD> out(kUnwritten);
      machine::Local<WORD> e(kUnwritten);
      table = RSCGETRESOURCE(id, out.far(), e.far()).as<RSCSTRINGTYPE>();
      *size = out;
      *error = e;
    });
    return table;
  }

  Got string(FarPtr<RSCSTRINGTYPE> table, WORD index) {
    Got got;
    program([&] {
      machine::Local<WORD> length(kUnwritten);
      const FarPtr<char> s = RSCGETRESOURCESTRING(table, index, length.far());
      got.length = length;
      if (!s.isNull()) {
        got.text = m.memory().readText(s.as<void>(), got.length);
        got.terminated = (s + got.length).get() == '\0';
      }
    });
    return got;
  }

  TempDir dir;
};

TEST_F(Strings, AStringTableResourceIsLoadedOnceAndItsStringsAreFoundByIndex) {
  const std::string withNul("a\0b", 3);
  openTables("tables.rsc", {{7, {"alpha", "", withNul}}, {8, {"other"}}});
  WORD size = 0;
  WORD error = 0;
  const FarPtr<RSCSTRINGTYPE> table = resource(7, &size, &error);
  ASSERT_FALSE(table.isNull());
  EXPECT_EQ(error, 0);
  // The record: header, three offsets from the start of the characters, the characters.
  const std::vector<std::uint8_t> expected = scribant::buildStringTable({"alpha", "", withNul});
  EXPECT_EQ(size, expected.size());
  const auto bytes = m.memory().bytes(table.linear(), expected.size());
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);
  EXPECT_EQ(table->numStrings, 3);

  struct Case {
    WORD index;
    std::optional<std::string> text;
  } cases[] = {{0, "alpha"}, {1, ""}, {2, withNul}, {3, std::nullopt}, {0xFFFF, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const Got got = string(table, c.index);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.length, c.text ? c.text->size() : 0U);
    EXPECT_EQ(got.terminated, c.text.has_value());
  }
  // Asked again, the same record: nothing more is taken from the environment's memory.
  const std::size_t blocks = env->heap().blocksInUse();
  EXPECT_EQ(machine::FarAddr(resource(7, &size, &error)), machine::FarAddr(table));
  EXPECT_EQ(env->heap().blocksInUse(), blocks);
  EXPECT_EQ(string(resource(8, &size, &error), 0).text, "other");
}

TEST_F(Strings, TheMostRecentlyOpenedFileWinsAndATableGoesWithItsFile) {
  openTables("first.rsc", {{7, {"from the first"}}});
  const WORD second = openTables("second.rsc", {{7, {"from the second"}}});
  WORD size = 0;
  WORD error = 0;
  EXPECT_EQ(string(resource(7, &size, &error), 0).text, "from the second");
  const std::size_t blocks = env->heap().blocksInUse();
  program([&] {
    machine::Local<WORD> e(kUnwritten);
    RSCCLOSERESOURCEFILE(second, e.far());
    EXPECT_EQ(e, 0);
  });
  EXPECT_EQ(env->heap().blocksInUse(), blocks - 1);
  EXPECT_EQ(string(resource(7, &size, &error), 0).text, "from the first");
}

TEST_F(Strings, AResourceThatIsNotThereIsAnErrorAndNull) {
  WORD size = 0;
  WORD error = 0;
  EXPECT_TRUE(resource(7, &size, &error).isNull());  // no file open at all
  EXPECT_EQ(error, errors::kResourceNotFound);
  EXPECT_EQ(size, 0);
  open(TEST_FORMS_RSC);
  openTables("tables.rsc", {{7, {"seven"}}});
  EXPECT_TRUE(resource(Main_FRM, &size, &error).isNull());  // a form's ID names no table
  EXPECT_EQ(error, errors::kResourceNotFound);
  EXPECT_TRUE(env->trace().entries().back().hasNote("no string table"));
  // Without an out word the table is still found.
  FarPtr<void> found;
  program([&] {
    machine::Local<WORD> e(kUnwritten);
    found = RSCGETRESOURCE(7, nullptr, e.far());
    EXPECT_EQ(e, 0);
  });
  EXPECT_FALSE(found.isNull());
}

TEST_F(Strings, ATableTooLargeForOneSegmentIsRefused) {
  openTables("large.rsc", {{9, {std::string(40000, 'x'), std::string(40000, 'y')}}});
  WORD size = 0;
  WORD error = 0;
  EXPECT_TRUE(resource(9, &size, &error).isNull());
  EXPECT_EQ(error, errors::kResourceTooLarge);
}

TEST_F(Strings, AFormsStaticStringsAreAStringTableToo) {
  open(TEST_FORMS_RSC);
  const WORD window = load(Panel_FRM);
  FarPtr<RSCSTRINGTYPE> strs;
  program([&] { strs = FRMGETFORMPTR(window)->staticStrs; });
  EXPECT_EQ(string(strs, 0).text, "Panel");  // the title
  EXPECT_EQ(string(strs, 1).text, "OK");     // the label of control 1
}

TEST_F(Strings, ATableTheProgramMadeUpIsRefusedWithoutReadingPastIt) {
  const machine::FarAddr at(0x5000, 0x0100);
  const auto place = [&](machine::FarAddr where, std::vector<std::uint8_t> bytes) {
    auto b = m.memory().bytes(where.linear(), bytes.size());
    std::copy(bytes.begin(), bytes.end(), b.begin());
    return FarPtr<RSCSTRINGTYPE>(where.as<RSCSTRINGTYPE>());
  };
  const std::vector<std::uint8_t> good = scribant::buildStringTable({"one", "two"});
  std::vector<std::uint8_t> bigCount = good;
  bigCount[2] = 0xFF;  // more strings than its size has room for
  std::vector<std::uint8_t> offsetPast = good;
  offsetPast[18] = 0x40;  // string 1 starts past the end
  std::vector<std::uint8_t> noNul = good;
  noNul.back() = 'x';  // the last string runs to the table's end without its NUL
  std::vector<std::uint8_t> zeros(64, 0);
  struct Case {
    const char* what;
    std::optional<std::vector<std::uint8_t>> bytes;  // nothing: a null table
    machine::FarAddr where;
    WORD index;
  } cases[] = {
      {"a null table", std::nullopt, at, 0},
      {"no signature", zeros, at, 0},
      {"a count its size has no room for", bigCount, at, 1},
      {"an offset past its end", offsetPast, at, 1},
      {"a string without its NUL", noNul, at, 1},
      {"a header across the segment's end", good, machine::FarAddr(0x5000, 0xFFF8), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Got got = string(c.bytes ? place(c.where, *c.bytes) : nullptr, c.index);
    EXPECT_EQ(got.text, std::nullopt);
    EXPECT_EQ(got.length, 0);
  }
  EXPECT_EQ(string(place(at, good), 1).text, "two");
}

}  // namespace
}  // namespace scribant_test

// A resource block appended to a program: found through the trailer, replaced when appended
// again, the program's bytes kept as they were; trailers that name no block are refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "scribant/rsc/appended.h"
#include "scribant/rsc/decode.h"
#include "scribant/rsc/encode.h"
#include "scribant/rsc/errors.h"
#include "tests/rsc/block_builder.h"
#include "tests/rsc/rich_file.h"

namespace {

using namespace scribant::rsc;
using namespace rsc_test;

// Stands for an executable: any bytes that do not start with the resource magic.
Bytes program() {
  Bytes p{0x7F, 'E', 'L', 'F'};
  for (int i = 0; i < 300; ++i) {
    p.push_back(static_cast<std::uint8_t>(i * 7));
  }
  return p;
}

ResourceFile small() {
  ResourceFile f;
  f.stringTables = {{1, "One_STR", {"one"}}};
  return f;
}

TEST(Appended, BlockIsFoundAndTheProgramIsKept) {
  const Bytes prog = program();
  const Bytes block = encode(richFile());
  const Bytes file = appendTo(prog, block);
  ASSERT_EQ(file.size(), prog.size() + block.size() + 16);
  EXPECT_TRUE(std::equal(prog.begin(), prog.end(), file.begin()));

  const DecodeResult r = decode(file);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.file(), richFile());
  EXPECT_TRUE(r.block().appended);
  EXPECT_EQ(r.block().offset, prog.size());
  EXPECT_EQ(r.block().size, block.size());

  const auto own = programPart(file);
  EXPECT_TRUE(std::equal(own.begin(), own.end(), prog.begin(), prog.end()));
}

TEST(Appended, AppendingAgainReplacesTheBlock) {
  const Bytes prog = program();
  const Bytes once = appendTo(prog, encode(richFile()));
  const Bytes twice = appendTo(once, encode(small()));
  EXPECT_EQ(twice, appendTo(prog, encode(small())));
  const DecodeResult r = decode(twice);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.file(), small());
}

// A plain file is recognised by its start even when its last bytes look like a trailer.
TEST(Appended, PlainFileEndingLikeATrailerIsPlain) {
  ResourceFile f;
  f.stringTables = {{1, "S", {std::string("\x10\0\0\0\x10\0\0\0LRSCTAIL", 16)}}};
  const DecodeResult r = decode(encode(f));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_FALSE(r.block().appended);
  EXPECT_EQ(r.file(), f);
}

TEST(Appended, TrailersThatNameNoBlockAreDamage) {
  const Bytes prog = program();
  const Bytes good = appendTo(prog, encode(small()));
  const std::size_t trailer = good.size() - 16;
  const auto u32 = [](std::size_t v) { return static_cast<std::uint32_t>(v); };
  struct Case {
    const char* name;
    std::uint32_t offset, size;  // what the trailer says
    std::size_t at;              // where the fault is reported
    const char* phrase;
  } cases[] = {
      {"offset too small", u32(prog.size() - 1), u32(trailer - prog.size()), trailer,
       "does not end where the trailer starts"},
      {"size too large", u32(prog.size()), u32(trailer), trailer, "does not end where"},
      {"offset past the end", 0xFFFFFFF0U, u32(trailer - prog.size()), trailer, "does not end"},
      {"sum wraps around", 0xFFFFFFFFU, u32(trailer + 1), trailer, "does not end"},
      {"no block at the offset", u32(prog.size() - 8), u32(trailer - (prog.size() - 8)),
       prog.size() - 8, "does not start with the resource magic"},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    put32(b, trailer, c.offset);
    put32(b, trailer + 4, c.size);
    const DecodeResult r = decode(b);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().kind, DecodeErrorKind::Damaged) << c.name;
    EXPECT_EQ(r.error().offset, c.at) << c.name << ": " << r.error().message;
    EXPECT_NE(r.error().message.find(c.phrase), std::string::npos) << r.error().message;
    // Appending to it would keep a broken block inside the program: refused.
    EXPECT_THROW(appendTo(b, encode(small())), FormatError) << c.name;
  }
}

// Faults inside an appended block are reported at their offset in the whole file, whether the
// whole file is decoded or the block alone, read from where the trailer says it is.
TEST(Appended, DamageInsideTheBlockIsReportedAtItsFileOffset) {
  const Bytes prog = program();
  const Bytes good = appendTo(prog, encode(small()));
  const std::size_t table = prog.size() + 20;
  const std::size_t text = good.size() - 16 - 3;  // "one", the block's last bytes
  struct Case {
    const char* name;
    std::size_t changed;  // a byte changed to 0
    std::size_t at;       // where the fault is reported
    const char* phrase;
  } cases[] = {
      {"the string table's ID in the table", table + 2, table + 2, "must not be 0"},
      {"a byte of a string", text, prog.size() + 16, "the checksum says 0x"},
  };
  for (const Case& c : cases) {
    Bytes file = good;
    file[c.changed] = 0;
    file[c.changed + 1] = 0;
    const DecodeResult whole = decode(file);
    const DecodeResult alone = decodeAppended(
        std::span(file).subspan(prog.size(), file.size() - 16 - prog.size()), prog.size());
    for (const DecodeResult* r : {&whole, &alone}) {
      ASSERT_FALSE(r->ok()) << c.name;
      EXPECT_EQ(r->error().kind, DecodeErrorKind::Damaged) << c.name;
      EXPECT_EQ(r->error().offset, c.at) << c.name << ": " << r->error().message;
      EXPECT_EQ(r->error().message.rfind("offset " + std::to_string(c.at) + ": ", 0), 0U)
          << r->error().message;
      EXPECT_NE(r->error().message.find(c.phrase), std::string::npos) << r->error().message;
    }
    EXPECT_EQ(whole.error().message, alone.error().message) << c.name;
  }
  // Read alone, an undamaged block is what the whole file holds.
  const DecodeResult alone = decodeAppended(
      std::span(good).subspan(prog.size(), good.size() - 16 - prog.size()), prog.size());
  ASSERT_TRUE(alone.ok()) << alone.error().message;
  EXPECT_EQ(alone.file(), small());
  EXPECT_TRUE(alone.block().appended);
  EXPECT_EQ(alone.block().offset, prog.size());
  const DecodeResult notABlock = decodeAppended(std::span(prog).first(20), 300);
  ASSERT_FALSE(notABlock.ok());
  EXPECT_EQ(notABlock.error().offset, 300U) << notABlock.error().message;
}

TEST(Appended, EveryTruncationOfAnAppendedFileIsRefusedOrIsTheProgram) {
  const Bytes file = appendTo(program(), encode(richFile()));
  for (std::size_t n = 0; n < file.size(); ++n) {
    const auto part = std::span(file).first(n);
    const DecodeResult r = decode(part);
    ASSERT_FALSE(r.ok()) << n;
    EXPECT_EQ(programPart(part).size(), n) << n;  // no trailer left: all of it is the program
  }
}

TEST(Appended, WhatCannotBeAppendedIsRefused) {
  const Bytes prog = program();
  const Bytes block = encode(small());
  EXPECT_THROW(appendTo({}, block), FormatError);                    // an empty program
  EXPECT_THROW(appendTo(prog, prog), FormatError);                   // not a block
  EXPECT_THROW(appendTo(block, block), FormatError);                 // a resource file
  EXPECT_THROW(appendTo(prog, appendTo(prog, block)), FormatError);  // an appended block
  Bytes broken = block;
  put16(broken, 14, 7);
  EXPECT_THROW(appendTo(prog, broken), FormatError);  // a damaged block
}

}  // namespace

// Resource strings, whole files and the console: GetRscString through the environment's
// resource services; ReadFile and WriteFile on host files in a real temporary directory that
// stands for drive C:; Print through DOS function 09h.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "machine/crt.h"
#include "machine/dos_files.h"
#include "scribant/errors.h"
#include "tests/support/temp_dir.h"
#include "tests/verbs_test_strings.h"
#include "verbs_fixture.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using verbs_test::hex4;
using verbs_test::VerbsTest;
using Names = std::vector<std::string>;

constexpr WORD kSentinel = 0x7777;

// Puts a NUL-terminated text into a buffer of the program's memory.
void put(FarPtr<char> at, const std::string& text) {
  machine::Machine::current().memory().writeText(at, text);
  (at + static_cast<std::int32_t>(text.size())).set('\0');
}

class Files : public VerbsTest {
 protected:
  void SetUp() override {
    VerbsTest::SetUp();
    drive = dir.path() / "c";
    fs::create_directories(drive);
    m.dos().drives().map('C', drive.string());
  }

  // ReadFile of a DOS path, as the program calls it: the block, and apiError afterwards.
  FarPtr<void> readFile(const std::string& dosPath, WORD* error) {
    FarPtr<void> block;
    program([&] {
      machine::LocalArray<char, 512> name;
      put(name.far(), dosPath);
      block = ReadFile(name.far());
      *error = apiError;
    });
    return block;
  }
  // WriteFile of a text to a DOS path: apiError afterwards.
  WORD writeFile(const std::string& dosPath, const std::string& text) {
    WORD error = 0;
    program([&] {
      machine::LocalArray<char, 512> name;
      machine::LocalArray<char, 512> t;
      put(name.far(), dosPath);
      put(t.far(), text);
      apiError = kSentinel;
      WriteFile(name.far(), t.far());
      error = apiError;
    });
    return error;
  }
  std::string bytesOf(FarPtr<void> block, std::size_t n) const {
    return m.memory().readText(block, n);
  }
  std::string onDisk(const std::string& name) const {
    return TempDir::read((drive / name).string());
  }
  void readOnly(const std::string& name) {
    fs::permissions(drive / name,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  // Every file a verb opened is closed again.
  void expectNoFileOpen() const { EXPECT_EQ(m.dos().files().openFiles(), 0U); }

  TempDir dir;
  fs::path drive;
};

TEST_F(Files, ReadFileGivesExactlyTheFilesBytesInABlockOfTheirSize) {
  const std::string ten("0123\0\n6789", 10);
  dir.write("c/TEN.DAT", ten);
  dir.write("c/LOCKED.DAT", ten);
  readOnly("LOCKED.DAT");
  dir.write("c/EMPTY.DAT", "");
  dir.write("c/MAX.DAT", std::string(65535, 'm'));
  struct Case {
    const char* path;
    const char* file;
    std::size_t size;
  } cases[] = {
      {"C:\\TEN.DAT", "TEN.DAT", 10},
      {"C:\\LOCKED.DAT", "LOCKED.DAT", 10},  // a file whose read-only attribute is set
      {"C:\\EMPTY.DAT", "EMPTY.DAT", 0},     // a block of its own, not null
      {"C:\\MAX.DAT", "MAX.DAT", 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    env->trace().clear();
    WORD error = kSentinel;
    const FarPtr<void> block = readFile(c.path, &error);
    ASSERT_FALSE(block.isNull());
    EXPECT_EQ(error, 0);
    EXPECT_EQ(only("MSALLOCATE").arg("size"), hex4(static_cast<unsigned>(c.size)));
    EXPECT_EQ(bytesOf(block, c.size), onDisk(c.file));
    expectNoFileOpen();
  }
}

TEST_F(Files, ReadFileRefusesWhatItCannotReadWholeAndAllocatesNothing) {
  fs::create_directories(drive / "SUB");
  dir.write("c/BIG.DAT", std::string(65536, 'b'));
  dir.write("c/BIGGER.DAT", std::string(100000, 'b'));
  dir.write("outside.txt", "beside the drive's directory");
  // Past 2 GiB the length no longer fits 32 signed bits (a sparse file takes no room).
  dir.write("c/HUGE.DAT", "");
  fs::resize_file(drive / "HUGE.DAT", std::uintmax_t{3} << 30);
  ASSERT_EQ(::mkfifo((drive / "PIPE").c_str(), 0666), 0);  // would wait for a writer
  struct Case {
    const char* path;
    WORD error;
  } cases[] = {
      {"C:\\NONE.DAT", ENOENT},        {"C:\\NONE\\TEN.DAT", ENOENT},
      {"C:\\..\\outside.txt", ENOENT},                       // never out of the drive's directory
      {"Q:\\TEN.DAT", ENOENT},         {"C:\\SUB", EACCES},  // a directory
      {"C:\\BIG.DAT", EFBIG},          {"C:\\BIGGER.DAT", EFBIG},
      {"C:\\HUGE.DAT", EFBIG},         {"C:\\PIPE", EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    env->trace().clear();
    WORD error = 0;
    EXPECT_TRUE(readFile(c.path, &error).isNull());
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(env->trace().count("MSALLOCATE"), 0U);
    expectNoFileOpen();
  }
}

TEST_F(Files, ReadFileAndWriteFileReportSuccessAfterAnEarlierFailure) {
  dir.write("c/TEN.DAT", "0123456789");
  WORD error = 0;
  ASSERT_TRUE(readFile("C:\\NONE.DAT", &error).isNull());
  ASSERT_EQ(error, ENOENT);
  program([] { crt::errnoValue() = EACCES; });  // and errno left by another failed call
  EXPECT_FALSE(readFile("C:\\TEN.DAT", &error).isNull());
  EXPECT_EQ(error, 0);
  program([] { crt::errnoValue() = EACCES; });
  EXPECT_EQ(writeFile("C:\\NEW.TXT", "new"), 0);
}

TEST_F(Files, ReadFileFailsWhenItsBlockOrItsReadDoes) {
  dir.write("c/TEN.DAT", "0123456789");
  struct Case {
    const char* what;
    std::function<void()> inject;
    WORD error;
  } cases[] = {
      {"no memory for the block",
       [&] {
         env->faults().add("MSALLOCATE", scribant::Fault{scribant::errors::kNoMemory, 0});
       },
       scribant::errors::kNoMemory},
      {"the read fails", [&] { m.dos().injectFileFault(0x3F, machine::dos_error::kAccessDenied); },
       EACCES},
      {"the read comes back short", [&] { m.dos().injectFileFault(0x3F, 0, 9); }, EIO},
      {"the file's length cannot be had",
       [&] { m.dos().injectFileFault(0x42, machine::dos_error::kBadHandle); }, EBADF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();  // the drive map is the machine's: it stays
    c.inject();
    WORD error = 0;
    EXPECT_TRUE(readFile("C:\\TEN.DAT", &error).isNull());
    EXPECT_EQ(error, c.error);
    expectNoFileOpen();
  }
}

TEST_F(Files, WriteFileReplacesTheFileWithExactlyTheText) {
  dir.write("c/LONG.TXT", "a much longer text than the new one\n");
  dir.write("c/GONE.TXT", "all of this goes");
  struct Case {
    const char* path;
    const char* text;
    const char* file;
  } cases[] = {
      {"C:\\LONG.TXT", "short", "LONG.TXT"},
      {"C:\\GONE.TXT", "", "GONE.TXT"},  // an empty text leaves an empty file
      {"C:\\NEW.TXT", "made", "NEW.TXT"},
      {"c:/new.txt", "any slash", "new.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(writeFile(c.path, c.text), 0);
    EXPECT_EQ(onDisk(c.file), c.text);
    expectNoFileOpen();
  }
  // A file it creates is an ordinary, writable one.
  EXPECT_NE(fs::status(drive / "NEW.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(Files, WriteFileRefusesWhatItCannotReplaceAndChangesNothing) {
  fs::create_directories(drive / "SUB");
  dir.write("c/LOCKED.TXT", "locked");
  readOnly("LOCKED.TXT");
  struct Case {
    const char* path;
    WORD error;
  } cases[] = {
      {"C:\\SUB", EACCES},
      {"C:\\LOCKED.TXT", EACCES},
      {"C:\\NONE\\NEW.TXT", ENOENT},
      {"C:\\..\\NEW.TXT", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(writeFile(c.path, "text"), c.error);
    expectNoFileOpen();
  }
  EXPECT_EQ(onDisk("LOCKED.TXT"), "locked");
  EXPECT_TRUE(fs::is_directory(drive / "SUB"));
  EXPECT_FALSE(fs::exists(dir.path() / "NEW.TXT"));
}

TEST_F(Files, WriteFileReportsAFailedOrShortWriteAndAFailedClose) {
  struct Case {
    const char* what;
    std::uint8_t function;
    std::uint16_t dosError;
    std::uint16_t count;
    WORD error;
  } cases[] = {
      {"the write fails", 0x40, machine::dos_error::kAccessDenied, 0, EACCES},
      {"the disk is full", 0x40, 0, 3, EIO},
      {"the close fails", 0x3E, machine::dos_error::kBadHandle, 0, EBADF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new file each time: cutting an existing one would be the next write DOS is asked for.
    const std::string name =
        "C:\\" + std::to_string(c.function) + "-" + std::to_string(c.dosError) + ".TXT";
    m.dos().injectFileFault(c.function, c.dosError, c.count);
    EXPECT_EQ(writeFile(name, "ten bytes!"), c.error);
  }
}

class Printing : public VerbsTest {
 protected:
  // Prints a text placed in the program's memory, with the bytes after its NUL marked; what the
  // console shows, and whether the text and its surroundings are as they were.
  std::string print(const std::string& text, bool* unchanged) {
    std::string shown;
    program([&] {
      machine::LocalArray<char, 64> buffer;
      const auto bytes = m.memory().bytes(buffer.far().linear(), 64);
      std::fill(bytes.begin(), bytes.end(), std::uint8_t{0xA5});
      put(buffer.far(), text);
      const std::vector<std::uint8_t> before(bytes.begin(), bytes.end());
      m.console().clear();
      apiError = kSentinel;
      Print(buffer.far());
      shown = m.console().captured();
      *unchanged = std::vector<std::uint8_t>(bytes.begin(), bytes.end()) == before;
      EXPECT_EQ(apiError, kSentinel);
    });
    return shown;
  }
};

TEST_F(Printing, WritesUpToTheFirstDollarAndLeavesTheTextAsItWas) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Locked.\r\n", "Locked.\r\n"},
      {"pay $5 now", "pay "},
      {"$", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool unchanged = false;
    EXPECT_EQ(print(c.text, &unchanged), c.shown);
    EXPECT_TRUE(unchanged);
  }
}

TEST_F(Printing, GoesPastTheLibrarysBufferedOutput) {
  program([&] {
    machine::LocalArray<char, 16> text;
    put(text.far(), "direct ");
    m.console().clear();
    crt::printf("buffered ");
    Print(text.far());
    crt::fflush();
    EXPECT_EQ(m.console().captured(), "direct buffered ");
  });
}

class RscStrings : public VerbsTest {
 protected:
  void SetUp() override {
    VerbsTest::SetUp();
    openResourceFile(VERBS_TEST_STRINGS_RSC);
  }

  // GetRscString with apiError preset: the string (or nothing for null), apiError afterwards.
  std::optional<std::string> get(WORD id, WORD index, WORD* error) {
    std::optional<std::string> text;
    program([&] {
      apiError = kSentinel;
      const FarPtr<char> s = GetRscString(id, index);
      *error = apiError;
      if (!s.isNull()) {
        text = m.memory().readCString(s);
      }
    });
    return text;
  }
};

TEST_F(RscStrings, GetRscStringGivesTheStringOfTheTableAndIndex) {
  struct Case {
    WORD id, index;
    std::optional<std::string> text;
  } cases[] = {
      {Messages_STR, 0, "Locked."},
      {Messages_STR, 1, "Unlocked."},
      {Messages_STR, 2, ""},
      {Messages_STR, 3, "Pay $5 now"},
      {Other_STR, 0, "other"},
      {Messages_STR, 4, std::nullopt},  // past the end: null, and no error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << hex4(c.id) << " string " << c.index);
    env->trace().clear();
    WORD error = 0xFFFF;
    EXPECT_EQ(get(c.id, c.index, &error), c.text);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(calls(), (Names{"RSCGETRESOURCE", "RSCGETRESOURCESTRING"}));
    // The table the first call gave goes to the second, with the same local word for the
    // length that the first filled.
    const scribant::TraceEntry get = only("RSCGETRESOURCE");
    const scribant::TraceEntry string = only("RSCGETRESOURCESTRING");
    EXPECT_EQ(get.arg("resourceId"), hex4(c.id));
    EXPECT_EQ(string.arg("table"), get.result);
    EXPECT_EQ(string.arg("stringIndex"), hex4(c.index));
    EXPECT_EQ(string.arg("length"), get.arg("outWord"));
  }
}

TEST_F(RscStrings, AResourceThatIsNotThereGivesNullAndTheEnvironmentsCode) {
  WORD error = 0;
  EXPECT_EQ(get(0x4999, 0, &error), std::nullopt);
  EXPECT_EQ(error, scribant::errors::kResourceNotFound);
  EXPECT_EQ(calls(), Names{"RSCGETRESOURCE"});

  env->trace().clear();
  env->faults().add("RSCGETRESOURCE", scribant::Fault{1234, 0});
  EXPECT_EQ(get(Messages_STR, 0, &error), std::nullopt);
  EXPECT_EQ(error, 1234);
  EXPECT_EQ(calls(), Names{"RSCGETRESOURCE"});
}

}  // namespace

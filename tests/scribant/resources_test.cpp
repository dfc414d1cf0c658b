// Resource files: opened by path (plain, or appended to a program file, through the drive map
// for DOS paths), refused with the code that says why, closed by ID; forms are found in the most
// recently opened file that holds them and stay loaded when their file is closed.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixture.h"
#include "scribant/errors.h"
#include "scribant/rsc/appended.h"
#include "scribant/rsc/encode.h"
#include "scribant/rsc/format.h"
#include "scribant/rsc/model.h"
#include "temp_dir.h"
#include "tests/support/linked_drive.h"

namespace scribant_test {
namespace {

namespace errors = scribant::errors;
namespace rsc = scribant::rsc;

std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A resource file of one form with one button; the title tells files apart.
std::vector<std::uint8_t> oneForm(FORMID id, const std::string& title) {
  rsc::ResourceFile file;
  rsc::Form f;
  f.id = id;
  f.symbol = "Form_FRM";
  f.rect = {0, 0, 200, 100};
  f.title = title;
  rsc::Control c = rsc::defaultControl(rsc::ControlKind::Button);
  c.id = static_cast<std::uint16_t>(id + 1);
  c.symbol = "Go_BTN";
  c.rect = {10, 30, 60, 20};
  c.label = "Go";
  f.controls.push_back(c);
  file.forms.push_back(f);
  return rsc::encode(file);
}

void putWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

class Resources : public EnvironmentTest {
 protected:
  scribant::Options options() override {
    scribant::Options o;
    o.diagnostics = [this](const std::string& line) { diagnostics.push_back(line); };
    return o;
  }

  // The title of a loaded form, from its string table.
  std::string titleOf(FORMID id) {
    std::string title;
    program([&] {
      const FarPtr<FORMTYPE> f = FRMGETFORMPTR(FRMGETWINDOWHANDLE(id));
      ASSERT_FALSE(f.isNull());
      const FarPtr<RSCSTRINGTYPE> strs = f->staticStrs;
      const WORD count = strs->numStrings;
      const WORD offset = strs.as<BYTE>().byteOffset(16).as<WORD>().get();
      title = m.memory().readCString(strs.as<BYTE>().byteOffset(16 + 2 * count + offset));
    });
    return title;
  }

  WORD close(WORD id) {
    WORD code = 0xFFFF;
    program([&] {
      machine::Local<WORD> error(0xFFFF);
      RSCCLOSERESOURCEFILE(id, error.far());
      code = error;
    });
    return code;
  }

  WORD loadError(FORMID id, WORD* window = nullptr) {
    WORD code = 0xFFFF;
    program([&] {
      machine::Local<WORD> error(0xFFFF);
      const WORD w = FRMINITFORM(id, error.far());
      if (window != nullptr) {
        *window = w;
      }
      code = error;
    });
    return code;
  }

  TempDir dir;
  std::vector<std::string> diagnostics;  // the lines for the person running the program
};

TEST_F(Resources, OpensAPlainFileAndAProgramFileWithResourcesAppended) {
  EXPECT_EQ(open(TEST_FORMS_RSC), 1);
  // Any program's bytes with the lock form's resources appended, as the build appends them.
  std::vector<std::uint8_t> program{'M', 'Z', 0x90, 0x00, 0x03, 0x00, 0x00, 0x00};
  program.resize(3000, 0xCC);
  const std::string exe = dir.write("LATCHET.EXE", rsc::appendTo(program, fileBytes(LATCHET_RSC)));
  EXPECT_EQ(open(exe), 2);
  EXPECT_TRUE(env->trace().entries().back().hasNote("appended"));
  EXPECT_EQ(env->openResourceFiles(), 2U);
  EXPECT_NE(load(0x8002), 0);  // the lock form, from the program file
  EXPECT_NE(load(0x1000), 0);  // a test form, from the plain file
}

TEST_F(Resources, RefusesAFileItCannotUseWithTheCodeThatSaysWhy) {
  std::vector<std::uint8_t> newer = oneForm(0x100, "Newer");
  putWord(newer, 4, rsc::format::kMajor + 1);
  std::vector<std::uint8_t> damaged = oneForm(0x100, "Damaged");
  damaged.resize(damaged.size() - 3);  // cut short: the block size no longer holds
  std::vector<std::uint8_t> badCount = oneForm(0x100, "Count");
  putWord(badCount, 14, 0xFFFF);  // more resources than the file has room for
  std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o', '\n'};
  // A program of 3000 bytes with a block appended whose count is past the block's end: where
  // the fault is, is said in the file.
  std::vector<std::uint8_t> program{'M', 'Z'};
  program.resize(3000, 0xCC);
  std::vector<std::uint8_t> appendedBadCount = rsc::appendTo(program, oneForm(0x100, "Count"));
  putWord(appendedBadCount, 3000 + 14, 0xFFFF);
  struct Case {
    const char* what;
    std::string path;
    WORD code;
    const char* diagnostic;  // what the one line on standard error says, or nothing
  } cases[] = {
      {"missing", dir.file("none.rsc"), ENOENT, nullptr},
      {"in a missing directory", dir.file("none/forms.rsc"), ENOENT, nullptr},
      {"a directory", dir.path().string(), EISDIR, nullptr},
      {"empty", dir.write("empty.rsc", std::string_view()), errors::kNotResourceFile, nullptr},
      {"not resources", dir.write("text.rsc", text), errors::kNotResourceFile, nullptr},
      {"a newer major version", dir.write("newer.rsc", newer), errors::kResourceVersion,
       "unsupported version: offset 4: "},
      {"cut short", dir.write("cut.rsc", damaged), errors::kResourceDamaged,
       "damaged resource file: offset 8: "},
      {"a count past the end", dir.write("count.rsc", badCount), errors::kResourceDamaged,
       "damaged resource file: offset 14: "},
      {"an appended block with a count past its end", dir.write("count.exe", appendedBadCount),
       errors::kResourceDamaged, "damaged resource file: offset 3014: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    diagnostics.clear();
    WORD error = 0;
    EXPECT_EQ(open(c.path, &error), 0);
    EXPECT_EQ(error, c.code);
    EXPECT_EQ(env->trace().entries().back().error, c.code);
    if (c.diagnostic == nullptr) {
      EXPECT_TRUE(diagnostics.empty()) << diagnostics.front();
    } else {
      ASSERT_EQ(diagnostics.size(), 1U);
      // The file by its DOS path, on drive H:, and its host path.
      const std::string dos = test_support::onHostDrive(m, c.path);
      EXPECT_EQ(diagnostics[0].rfind("Scribant: resource file " + dos + " (" + dos.substr(2) +
                                         ") refused, " + c.diagnostic,
                                     0),
                0U)
          << diagnostics[0];
    }
  }
  EXPECT_EQ(env->openResourceFiles(), 0U);
  // A failure takes no ID: the next file opened is the first.
  EXPECT_EQ(open(TEST_FORMS_RSC), 1);
}

TEST_F(Resources, OnlyARegularFileOfAtMost64MiBIsRead) {
  const std::string fifo = dir.file("fifo.rsc");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // nobody writes: reading it would wait forever
  const std::string large = dir.write("large.rsc", oneForm(0x100, "Large"));
  std::filesystem::resize_file(large, (std::size_t{64} << 20) + 1);  // sparse: costs no disk
  struct Case {
    const char* what;
    std::string path;
    WORD code;
  } cases[] = {
      {"a FIFO", fifo, errors::kNotRegularFile},
      {"a device", "/dev/zero", errors::kNotRegularFile},
      {"a file of 64 MiB and a byte", large, EFBIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WORD error = 0;
    EXPECT_EQ(open(c.path, &error), 0);
    EXPECT_EQ(error, c.code);
  }
  EXPECT_TRUE(diagnostics.empty());
}

// The limit of 64 MiB is the block's: a program file larger than that opens with its block
// appended, and damage in that block is reported; a block larger than that is refused.
TEST_F(Resources, TheLimitIsTheBlocksNotTheProgramFiles) {
  constexpr std::size_t kLarge = (std::size_t{64} << 20) + 1;
  // Appends the bytes, then the trailer of a block of the size at the offset.
  const auto appendBlock = [](const std::string& path, std::vector<std::uint8_t> bytes,
                              std::size_t offset, std::size_t size) {
    for (const std::size_t word : {offset, size}) {
      for (std::size_t i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
      }
    }
    bytes.insert(bytes.end(), {'L', 'R', 'S', 'C', 'T', 'A', 'I', 'L'});
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  };
  // A program of kLarge bytes (sparse: costs no disk), then the block and its trailer.
  const auto bigProgram = [&](const std::string& name, const std::vector<std::uint8_t>& block) {
    const std::string path = dir.write(name, "MZ");
    std::filesystem::resize_file(path, kLarge);
    appendBlock(path, block, kLarge, block.size());
    return path;
  };
  std::vector<std::uint8_t> changed = oneForm(0x200, "Large");
  changed[changed.size() - 1] ^= 0x20;  // the button's label: only the checksum shows it
  // A block that says it is larger than the limit: the magic, then nothing (sparse).
  const std::string huge = dir.write("huge.exe", "MZLRSC");
  std::filesystem::resize_file(huge, 2 + kLarge);
  appendBlock(huge, {}, 2, kLarge);
  struct Case {
    const char* what;
    std::string path;
    WORD code;
    std::string diagnostic;  // how the one line on standard error goes on, or nothing
  } cases[] = {
      {"a large program", bigProgram("large.exe", oneForm(0x200, "Large")), 0, ""},
      {"a large program with a damaged block", bigProgram("damaged.exe", changed),
       errors::kResourceDamaged,
       "damaged resource file: offset " + std::to_string(kLarge + 16) + ": the checksum says"},
      {"a block larger than the limit", huge, EFBIG,
       "too large: the resources appended at offset 2 are more than the 64 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    diagnostics.clear();
    WORD error = 0xFFFF;
    const WORD id = open(c.path, &error);
    EXPECT_EQ(error, c.code);
    EXPECT_EQ(id != 0, c.code == 0);
    if (c.diagnostic.empty()) {
      EXPECT_TRUE(diagnostics.empty()) << diagnostics.front();
    } else {
      ASSERT_EQ(diagnostics.size(), 1U);
      EXPECT_NE(diagnostics[0].find(" refused, " + c.diagnostic), std::string::npos)
          << diagnostics[0];
    }
  }
  ASSERT_NE(load(0x200), 0);
  EXPECT_EQ(titleOf(0x200), "Large");
}

TEST_F(Resources, ADamagedFileIsReportedWithItsDosAndHostPaths) {
  m.dos().drives().map('C', dir.path().string());
  std::vector<std::uint8_t> damaged = oneForm(0x100, "Damaged");
  damaged.resize(damaged.size() - 3);
  dir.write("APPS/LOCK.EXE", damaged);
  WORD error = 0;
  EXPECT_EQ(open("C:\\APPS\\LOCK.EXE", &error), 0);
  EXPECT_EQ(error, errors::kResourceDamaged);
  ASSERT_EQ(diagnostics.size(), 1U);
  EXPECT_EQ(diagnostics[0].rfind("Scribant: resource file C:\\APPS\\LOCK.EXE (" +
                                     dir.file("APPS/LOCK.EXE") + ") refused, damaged",
                                 0),
            0U)
      << diagnostics[0];
}

TEST_F(Resources, AtMostEightFilesAreOpenAtOnce) {
  for (WORD i = 1; i <= 8; ++i) {
    EXPECT_EQ(open(TEST_FORMS_RSC), i);
  }
  WORD error = 0;
  EXPECT_EQ(open(TEST_FORMS_RSC, &error), 0);
  EXPECT_EQ(error, errors::kTooManyFiles);
  EXPECT_EQ(close(3), 0);
  EXPECT_NE(open(TEST_FORMS_RSC), 0);
  EXPECT_EQ(env->openResourceFiles(), 8U);
}

TEST_F(Resources, ClosingAnIdThatIsNotOpenIsRefused) {
  const WORD id = open(TEST_FORMS_RSC);
  for (const WORD bad : {WORD{0}, WORD(id + 1), WORD{0xFFFF}}) {
    EXPECT_EQ(close(bad), errors::kBadFileId) << bad;
  }
  EXPECT_EQ(close(id), 0);
  EXPECT_EQ(close(id), errors::kBadFileId);  // not twice
  EXPECT_EQ(env->openResourceFiles(), 0U);
}

TEST_F(Resources, AFormComesFromTheMostRecentlyOpenedFileThatHoldsIt) {
  const WORD first = open(dir.write("first.rsc", oneForm(0x100, "First")));
  const WORD second = open(dir.write("second.rsc", oneForm(0x100, "Second")));
  open(TEST_FORMS_RSC);  // newest, but without form 0x100
  WORD window = 0;
  EXPECT_EQ(loadError(0x100, &window), 0);
  EXPECT_EQ(titleOf(0x100), "Second");
  program([&] {
    machine::Local<WORD> ref(window);
    machine::Local<WORD> error(0xFFFF);
    FRMDISPOSEFORM(ref.far(), error.far());
  });
  EXPECT_EQ(close(second), 0);
  EXPECT_EQ(loadError(0x100), 0);
  EXPECT_EQ(titleOf(0x100), "First");
  EXPECT_NE(first, second);
}

TEST_F(Resources, AFormStaysLoadedWhenItsFileIsClosed) {
  const WORD id = open(TEST_FORMS_RSC);
  const WORD window = show(0x1000);
  EXPECT_EQ(close(id), 0);
  WORD handle = 0;
  FarPtr<ctlStruct> ok;
  program([&] {
    handle = FRMGETWINDOWHANDLE(0x1000);
    ok = FRMGETCONTROLPTR(window, FRMGETCONTROLINDEX(window, 0x1001));
  });
  EXPECT_EQ(handle, window);
  ASSERT_FALSE(ok.isNull());
  EXPECT_EQ(m.memory().readText(ok->text.as<void>(), ok->textLen), "OK");
  EXPECT_EQ(titleOf(0x1000), "Main");
  // Loading it again answers the same window; a form that was never loaded is not found.
  WORD again = 0;
  EXPECT_EQ(loadError(0x1000, &again), 0);
  EXPECT_EQ(again, window);
  WORD missing = 0xFFFF;
  EXPECT_EQ(loadError(0x2000, &missing), errors::kFormNotFound);
  EXPECT_EQ(missing, 0);
}

class Drives : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    m.dos().drives().map(letter(), dir.path().string());
  }
  virtual char letter() const { return 'C'; }
  TempDir dir;
};

TEST_F(Drives, ADosPathGoesThroughTheDriveMap) {
  dir.write("LATCHET/FORMS.RSC", fileBytes(TEST_FORMS_RSC));
  struct Case {
    const char* path;
    WORD code;
  } cases[] = {
      {"C:\\LATCHET\\FORMS.RSC", 0},
      {"c:\\LATCHET\\FORMS.RSC", 0},  // the drive letter in either case
      {"C:LATCHET\\FORMS.RSC", 0},
      {"C:/LATCHET/FORMS.RSC", 0},
      {"C:\\LATCHET\\NONE.RSC", ENOENT},
      {"D:\\LATCHET\\FORMS.RSC", ENOENT},      // a drive that is not mapped
      {"E:\\..\\LATCHET\\FORMS.RSC", ENOENT},  // never out of a drive's directory
  };
  std::filesystem::create_directories(dir.path() / "e");
  m.dos().drives().map('E', (dir.path() / "e").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WORD error = 0xFFFF;
    const WORD id = open(c.path, &error);
    EXPECT_EQ(error, c.code);
    EXPECT_EQ(id != 0, c.code == 0);
  }
  EXPECT_EQ(env->openResourceFiles(), 4U);
  // A path without a drive letter is a path on C:, a host path too.
  EXPECT_NE(openAsGiven("\\LATCHET\\FORMS.RSC"), 0);
  WORD error = 0;
  EXPECT_EQ(openAsGiven(dir.file("LATCHET/FORMS.RSC"), &error), 0);
  EXPECT_EQ(error, ENOENT);
}

// Every path of the boundary table, opened as a resource file on a drive of its own whose
// files all hold resources: what a path reaches inside the drive opens, and nothing outside the
// drive is reached (a device is not read either).
TEST_F(Resources, NoPathLeadsOutOfItsDriveLinksIncluded) {
  const std::vector<std::uint8_t> forms = fileBytes(TEST_FORMS_RSC);
  for (const test_support::BoundaryCase& c : test_support::boundaryCases()) {
    SCOPED_TRACE(c.path);
    test_support::LinkedDrive linked(
        [&](const std::string&) { return std::string(forms.begin(), forms.end()); });
    m.dos().drives().map('C', linked.drive());
    const auto outside = linked.outside();
    const auto inside = linked.inside();
    WORD error = 0xFFFF;
    const WORD id = openAsGiven(c.path, &error);
    const WORD expected = c.device              ? errors::kNotRegularFile
                          : c.openError == 0x05 ? WORD{EISDIR}  // the one directory
                          : c.openError != 0    ? WORD{ENOENT}
                                                : WORD{0};
    EXPECT_EQ(error, expected);
    EXPECT_EQ(id != 0, expected == 0);
    if (id != 0) {
      EXPECT_EQ(close(id), 0);
    }
    EXPECT_EQ(linked.outside(), outside);
    EXPECT_EQ(linked.inside(), inside);
  }
  EXPECT_TRUE(diagnostics.empty());
}

class LowerCaseDrive : public Drives {
 protected:
  char letter() const override { return 'c'; }
};

TEST_F(LowerCaseDrive, TheDriveMapTakesItsLettersInEitherCase) {
  dir.write("FORMS.RSC", fileBytes(TEST_FORMS_RSC));
  EXPECT_NE(open("C:\\FORMS.RSC"), 0);
}

}  // namespace
}  // namespace scribant_test

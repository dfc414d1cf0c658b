// The C library's low-level file routines: open with its flags and permission, read, write,
// lseek, filelength and close, working through DOS and turning DOS's error codes into errno
// values that strerror describes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "machine/crt.h"
#include "machine/crt_io.h"
#include "machine/machine.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using machine::FarPtr;
using machine::Machine;
using test_support::TempDir;

// Calls the C library's file routines with far pointers into the machine's memory and compares
// what they return, the errno they leave and the host files behind drive C:. The calls name no
// machine; they work on the one the fixture has booted. Paths, bytes to write and bytes read each
// have their own place in segment 5000h, so one call can use a path or text without disturbing the
// read buffer.
class CrtFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m.boot();
    drive = dir.path() / "c";
    fs::create_directories(drive);
    m.dos().drives().map('C', drive.string());
    m.loadProgram({"C:\\TEST.EXE"});
  }

  // A path in the program's memory.
  FarPtr<const char> path(const std::string& p) {
    // The place is the same on each call, so a path holds only until the next one is made. Up to
    // the text at 1000h there is room for F00h bytes, the NUL included.
    const FarPtr<char> at(0x5000, 0x0100);
    m.memory().writeText(at, p);
    (at + static_cast<std::int32_t>(p.size())).set('\0');
    return at;
  }
  // Text for write, at 5000:1000; the buffer for read at 5000:2000.
  FarPtr<const void> text(const std::string& t) {
    // No NUL is added: write goes by its count, and the text may hold NUL bytes of its own.
    const FarPtr<char> at(0x5000, 0x1000);
    m.memory().writeText(at, t);
    return at.as<const void>();
  }
  static FarPtr<void> buffer() { return FarPtr<void>(0x5000, 0x2000); }
  // Reads from the start of the buffer whatever the last read returned, so n must be that read's
  // count; bytes beyond it are left from earlier.
  std::string got(int n) const {
    return m.memory().readText(buffer(), static_cast<std::size_t>(n));
  }
  // Goes to the host file directly, so a mistake in the DOS layer's reading cannot hide one in its
  // writing.
  std::string onDisk(const std::string& name) const {
    return TempDir::read((drive / name).string());
  }
  // Taking away the host's write permission is how a file gets the DOS read-only attribute here.
  void readOnly(const std::string& name) {
    fs::permissions(drive / name,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  Machine m;
  TempDir dir;
  fs::path drive;
};

TEST_F(CrtFiles, OpenFailsWithTheErrnoValueOfTheDosError) {
  dir.write("c/DATA.TXT", "data");
  dir.write("c/LOCKED.TXT", "locked");
  readOnly("LOCKED.TXT");
  fs::create_directories(drive / "SUB");
  struct Case {
    const char* path;
    int flags;
    int error;
  } cases[] = {
      {"C:\\NONE.TXT", crt::O_RDONLY, ENOENT},
      {"C:\\NONE\\DATA.TXT", crt::O_RDWR | crt::O_CREAT, ENOENT},  // no directory is made
      {"C:\\..\\DATA.TXT", crt::O_RDONLY, ENOENT},
      {"C:\\SUB", crt::O_RDONLY, EACCES},
      {"C:\\LOCKED.TXT", crt::O_RDWR, EACCES},
      {"C:\\LOCKED.TXT", crt::O_RDWR | crt::O_CREAT | crt::O_TRUNC, EACCES},
      {"C:\\DATA.TXT", crt::O_RDWR | crt::O_CREAT | crt::O_EXCL, EEXIST},
      {"C:\\DATA.TXT", crt::O_WRONLY | crt::O_RDWR, EINVAL},
      {"C:\\DATA.TXT", crt::O_RDONLY | 0x0008, EINVAL},  // O_APPEND: not in this library
      {"C:\\DATA.TXT", crt::O_RDONLY | 0x4000, EINVAL},  // O_TEXT: every file is binary
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " flags " << std::hex << c.flags);
    // Cleared first, so that the value left by the previous case cannot pass for this one's.
    crt::errnoValue() = 0;
    EXPECT_EQ(crt::open(path(c.path), c.flags, crt::S_IREAD | crt::S_IWRITE), -1);
    EXPECT_EQ(crt::errnoValue(), c.error);
    // The library's errno values are the host's own numbers, and its messages must match the
    // host's for them.
    EXPECT_STREQ(crt::strerror(crt::errnoValue()), std::strerror(c.error));
  }
  // Refused opens change nothing, even the one that asked for O_TRUNC on the read-only file.
  EXPECT_EQ(onDisk("LOCKED.TXT"), "locked");
  EXPECT_EQ(onDisk("DATA.TXT"), "data");
  EXPECT_EQ(m.dos().files().openFiles(), 0U);
}

TEST_F(CrtFiles, CreatingAFileGivesItThePermissionAsked) {
  const int rw = crt::open(path("C:\\RW.TXT"), crt::O_RDWR | crt::O_CREAT | crt::O_BINARY,
                           crt::S_IREAD | crt::S_IWRITE);
  const int ro =
      crt::open(path("C:\\RO.TXT"), crt::O_RDWR | crt::O_CREAT | crt::O_BINARY, crt::S_IREAD);
  ASSERT_GE(rw, 0);
  ASSERT_GE(ro, 0);
  EXPECT_EQ(crt::write(ro, text("kept"), 4), 4);  // its own handle still writes
  EXPECT_EQ(crt::close(rw), 0);
  EXPECT_EQ(crt::close(ro), 0);
  EXPECT_NE(fs::status(drive / "RW.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(fs::status(drive / "RO.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
  // The permission given at creation binds this later open, though it did not bind the handle that
  // created the file.
  EXPECT_EQ(crt::open(path("C:\\RO.TXT"), crt::O_RDWR), -1);
  EXPECT_EQ(crt::errnoValue(), EACCES);
  EXPECT_EQ(onDisk("RO.TXT"), "kept");
}

TEST_F(CrtFiles, TruncatingOrNotAndWritingNothing) {
  dir.write("c/KEEP.TXT", "0123456789");
  dir.write("c/CUT.TXT", "0123456789");
  const int keep = crt::open(path("C:\\KEEP.TXT"), crt::O_RDWR | crt::O_BINARY);
  const int cut = crt::open(path("C:\\CUT.TXT"), crt::O_RDWR | crt::O_TRUNC | crt::O_BINARY);
  ASSERT_GE(keep, 0);
  ASSERT_GE(cut, 0);
  EXPECT_EQ(crt::write(keep, text("ab"), 2), 2);
  EXPECT_EQ(crt::write(keep, text(""), 0), 0);  // writes nothing and cuts nothing, unlike DOS
  EXPECT_EQ(crt::write(cut, text("ab"), 2), 2);
  crt::close(keep);
  crt::close(cut);
  // The two bytes went over the start and the rest stayed. Had the empty write cut the file at its
  // position, 2, only "ab" would be left.
  EXPECT_EQ(onDisk("KEEP.TXT"), "ab23456789");
  EXPECT_EQ(onDisk("CUT.TXT"), "ab");
}

TEST_F(CrtFiles, BinaryBytesGoInAndOutUnchanged) {
  // The length is given because of the NUL in the middle. The CR LF pair, the bare LF and the 1Ah
  // byte would each suffer if the data were treated as text.
  const std::string bytes("line\r\nnext\nend\x1A\0tail", 20);
  const int h = crt::open(path("C:\\BIN.DAT"), crt::O_RDWR | crt::O_CREAT | crt::O_BINARY,
                          crt::S_IREAD | crt::S_IWRITE);
  ASSERT_GE(h, 0);
  EXPECT_EQ(crt::write(h, text(bytes), 20), 20);
  EXPECT_EQ(crt::lseek(h, 0, SEEK_SET), 0);
  // Asking for 100 gives the 20 there are; a short count marks the end of the file and is no
  // error.
  EXPECT_EQ(crt::read(h, buffer(), 100), 20);
  EXPECT_EQ(got(20), bytes);
  crt::close(h);
  EXPECT_EQ(onDisk("BIN.DAT"), bytes);
}

TEST_F(CrtFiles, FileLengthAndLseekKeepTrackOfThePosition) {
  dir.write("c/DATA.TXT", "0123456789");
  const int h = crt::open(path("C:\\DATA.TXT"), crt::O_RDONLY | crt::O_BINARY);
  ASSERT_GE(h, 0);
  EXPECT_EQ(crt::read(h, buffer(), 3), 3);
  EXPECT_EQ(crt::filelength(h), 10);
  EXPECT_EQ(crt::read(h, buffer(), 2), 2);  // where it was before filelength
  EXPECT_EQ(got(2), "34");
  // From the end, 10 - 2 is 8; from there, 8 - 3 is 5.
  EXPECT_EQ(crt::lseek(h, -2, SEEK_END), 8);
  EXPECT_EQ(crt::lseek(h, -3, SEEK_CUR), 5);
  // 5 - 6 would lie before the start. The seek is refused, as is the unknown origin 7 below, and
  // the last call shows the position still at 5.
  EXPECT_EQ(crt::lseek(h, -6, SEEK_CUR), -1);
  EXPECT_EQ(crt::errnoValue(), EINVAL);
  EXPECT_EQ(crt::lseek(h, 0, 7), -1);
  EXPECT_EQ(crt::errnoValue(), EINVAL);
  EXPECT_EQ(crt::lseek(h, 0, SEEK_CUR), 5);
  crt::close(h);
}

TEST_F(CrtFiles, AHandleThatIsNotOpenIsABadFileNumber) {
  // 7 and 19 are within the table of twenty handles but not open; -1, 20 and 1000 lie outside it.
  for (const int handle : {-1, 7, 19, 20, 1000}) {
    SCOPED_TRACE(handle);
    crt::errnoValue() = 0;
    EXPECT_EQ(crt::read(handle, buffer(), 1), -1);
    EXPECT_EQ(crt::errnoValue(), EBADF);
    crt::errnoValue() = 0;
    EXPECT_EQ(crt::write(handle, text("x"), 1), -1);
    EXPECT_EQ(crt::errnoValue(), EBADF);
    crt::errnoValue() = 0;
    EXPECT_EQ(crt::close(handle), -1);
    EXPECT_EQ(crt::errnoValue(), EBADF);
    EXPECT_EQ(crt::filelength(handle), -1);
  }
}

TEST_F(CrtFiles, WhatDosReportsBecomesErrno) {
  dir.write("c/DATA.TXT", "0123456789");
  const int h = crt::open(path("C:\\DATA.TXT"), crt::O_RDONLY);
  ASSERT_GE(h, 0);
  // A fault is set for a DOS function by its number, here 3Fh, read, and strikes the next call of
  // it.
  m.dos().injectFileFault(0x3F, machine::dos_error::kReadFault);
  EXPECT_EQ(crt::read(h, buffer(), 4), -1);
  EXPECT_EQ(crt::errnoValue(), EIO);
  // With error 0 the call succeeds but is cut to the count given, one byte.
  m.dos().injectFileFault(0x3F, 0, 1);
  EXPECT_EQ(crt::read(h, buffer(), 4), 1);  // a short read is no error
  struct Case {
    std::uint16_t dos;
    int error;
  } cases[] = {
      {0x01, EINVAL}, {0x02, ENOENT}, {0x03, ENOENT}, {0x04, EMFILE}, {0x05, EACCES}, {0x06, EBADF},
      {0x08, ENOMEM}, {0x0C, EINVAL}, {0x19, EINVAL}, {0x1D, EIO},    {0x1E, EIO},    {0x1F, EIO},
  };
  // Several DOS codes share one errno: file not found (2) and path not found (3) both become
  // ENOENT.
  for (const Case& c : cases) {
    EXPECT_EQ(crt::errnoFromDos(c.dos), c.error) << c.dos;
  }
}

TEST_F(CrtFiles, WritingToHandleOneReachesTheConsolePastTheBufferedOutput) {
  // This text stays in the library's buffer until fflush, so the direct write, though made later,
  // reaches the console first.
  crt::printf("buffered ");
  EXPECT_EQ(crt::write(1, text("direct "), 7), 7);
  crt::fflush();
  EXPECT_EQ(m.console().captured(), "direct buffered ");
}

}  // namespace

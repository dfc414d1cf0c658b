// DOS's file functions (3Ch create, 3Dh open, 3Eh close, 3Fh read, 40h write, 42h seek) on
// host files in a real temporary directory that stands for drive C:, the drive map that turns
// DOS paths into places on their drives, the boundary of a drive that no path crosses (links
// included), and the DOS devices.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "machine/crt.h"
#include "machine/dos_files.h"
#include "machine/drive_map.h"
#include "machine/machine.h"
#include "tests/support/linked_drive.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace dos_error = machine::dos_error;
using machine::FarAddr;
using machine::Machine;
using machine::MachineFault;
using test_support::TempDir;

// Checks DOS's file layer from the drive map up. The drive map is tried alone, on host paths that
// need not exist. The DosFiles fixture then puts drive C: on a temporary directory and issues INT
// 21h through call(), which its open, create, close, write, read and seek helpers wrap. Each hands
// back an Answer with the carry flag and the registers, and the tests compare it with the host
// files, read directly. The later tests deal with the drive's boundary and with device names,
// which must never become host files.
TEST(DriveMap, TurnsDosPathsIntoPlacesOnTheirDrives) {
  machine::DriveMap drives;
  // The letter's case does not matter: mapped as c, the drive is found and written as C:.
  drives.map('c', "/dos/c");
  // A drive on the host's root must not get a doubled slash: D:\ETC is /ETC.
  drives.map('D', "/");
  struct Case {
    const char* dos;
    const char* place;  // as DOS writes it; empty: refused
    const char* host;
  } cases[] = {
      {"C:\\APPS\\NOTES.TXT", "C:\\APPS\\NOTES.TXT", "/dos/c/APPS/NOTES.TXT"},
      {"c:/apps/notes.txt", "C:\\apps\\notes.txt", "/dos/c/apps/notes.txt"},  // either slash
      {"C:NOTES.TXT", "C:\\NOTES.TXT",
       "/dos/c/NOTES.TXT"},  // each drive's current directory is its root
      {"C:\\\\APPS\\.\\NOTES.TXT", "C:\\APPS\\NOTES.TXT", "/dos/c/APPS/NOTES.TXT"},
      {"C:\\APPS\\..\\NOTES.TXT", "C:\\NOTES.TXT", "/dos/c/NOTES.TXT"},
      {"C:\\", "C:\\", "/dos/c"},
      {"D:\\ETC", "D:\\ETC", "/ETC"},
      {"C:\\..\\NOTES.TXT", "", ""},  // above the drive's root
      {"C:\\APPS\\..\\..\\C\\NOTES.TXT", "", ""},
      {"C:..", "", ""},
      {"E:\\NOTES.TXT", "", ""},  // a drive that is not mapped
      {"", "", ""},
      // Without a drive letter: a path on the current drive, C:.
      {"notes.txt", "C:\\notes.txt", "/dos/c/notes.txt"},
      {"\\APPS\\NOTES.TXT", "C:\\APPS\\NOTES.TXT", "/dos/c/APPS/NOTES.TXT"},
      {"/etc/passwd", "C:\\etc\\passwd", "/dos/c/etc/passwd"},
      {"../notes.txt", "", ""},
      {"1:\\X", "C:\\1:\\X", "/dos/c/1:/X"},
  };
  // A path that climbs above the root is refused even if it would come down again, as
  // C:\APPS\..\..\C\NOTES.TXT would. In 1:\X the digit is no drive letter, so "1:" is an ordinary
  // directory name on the current drive.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    // The resolved path is meaningful only when dosError is 0, so it is looked at only then.
    const machine::DriveMap::Resolved r = drives.resolve(c.dos);
    const bool refused = *c.place == '\0';
    EXPECT_EQ(r.dosError, refused ? dos_error::kPathNotFound : 0);
    if (!refused) {
      EXPECT_EQ(r.path.dos(), c.place);
      EXPECT_EQ(drives.hostPath(r.path), c.host);
    }
  }
}

// What a DOS call gave back.
struct Answer {
  // Set when the call failed; AX then holds the DOS error code instead of a result.
  bool carry;
  // AX is the handle or the byte count, or for a seek the low word of the new position, with DX as
  // its high word.
  std::uint16_t ax, dx;
};

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m.boot();
    drive = dir.path() / "c";
    fs::create_directories(drive);
    m.dos().drives().map('C', drive.string());
    m.loadProgram({"C:\\TEST.EXE"});
  }

  // INT 21h with AH, AL, BX, CX and DS:DX pointing at 5000:0100, where `text` is put first (NUL
  // added) when it is given.
  Answer call(std::uint8_t ah, std::uint8_t al, std::uint16_t bx, std::uint16_t cx,
              const std::string* text = nullptr, std::uint16_t dx = 0x0100) {
    // Without text, DX goes to DOS as it stands: the offset of a buffer, or the low half of a seek
    // offset.
    if (text != nullptr) {
      m.memory().writeText(FarAddr(0x5000, dx), *text);
      m.memory().write8(
          FarAddr(0x5000, dx).byteOffset(static_cast<std::int32_t>(text->size())).linear(), 0);
    }
    crt::REGS r{};
    // The segment registers are passed as well because DOS finds the path or buffer at DS:DX, and
    // DS must be 5000h for this call.
    crt::SREGS s{};
    r.h.ah = ah;
    r.h.al = al;
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    s.ds = 0x5000;
    // The same structure serves as input and output, so the registers set above are replaced by
    // the answer.
    crt::intdosx(&r, &r, &s);
    return Answer{r.x.cflag != 0, r.x.ax, r.x.dx};
  }
  Answer open(const std::string& path, std::uint8_t access) {
    return call(0x3D, access, 0, 0, &path);
  }
  // The attributes travel in CX: 0 makes a plain file, and tests pass kReadOnly or kVolumeLabel.
  Answer create(const std::string& path, std::uint16_t attributes = 0) {
    return call(0x3C, 0, 0, attributes, &path);
  }
  Answer close(std::uint16_t handle) { return call(0x3E, 0, handle, 0); }
  // Writes bytes placed at 5000:1000.
  Answer write(std::uint16_t handle, const std::string& bytes) {
    // Placed here rather than through call()'s text, which would add a NUL; the count in CX says
    // where the bytes end. It is 16 bits wide, so the bytes must number less than 10000h.
    m.memory().writeText(FarAddr(0x5000, 0x1000), bytes);
    return call(0x40, 0, handle, static_cast<std::uint16_t>(bytes.size()), nullptr, 0x1000);
  }
  // Reads into 5000:2000; the bytes read.
  std::string read(std::uint16_t handle, std::uint16_t count, Answer* answer = nullptr) {
    const Answer a = call(0x3F, 0, handle, count, nullptr, 0x2000);
    if (answer != nullptr) {
      *answer = a;
    }
    // A failed read and the end of the file both give an empty string; a caller that must tell
    // them apart passes an Answer.
    return a.carry ? std::string() : m.memory().readText(FarAddr(0x5000, 0x2000), a.ax);
  }
  // The signed offset is split over CX:DX. -5 is FFFFFFFBh, so CX is FFFFh and DX is FFFBh. Origin
  // 0 counts from the start, 1 from the position, 2 from the end.
  Answer seek(std::uint16_t handle, std::int32_t offset, std::uint8_t origin) {
    const auto u = static_cast<std::uint32_t>(offset);
    return call(0x42, origin, handle, static_cast<std::uint16_t>(u >> 16), nullptr,
                static_cast<std::uint16_t>(u));
  }
  // Joins DX:AX into the 32-bit position. It has a meaning only if the seek succeeded, for
  // otherwise AX is an error code.
  static std::uint32_t position(const Answer& a) { return (std::uint32_t{a.dx} << 16) | a.ax; }
  // Clears the host's write bits, which DOS calls here treat as the read-only attribute.
  void readOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  Machine m;
  TempDir dir;
  fs::path drive;
};

TEST_F(DosFiles, CreateWriteSeekReadAndClose) {
  const Answer h = create("C:\\NOTES.TXT");
  ASSERT_FALSE(h.carry) << h.ax;
  EXPECT_EQ(h.ax, machine::DosFiles::kFirstFileHandle);  // 0 to 4 are the standard devices
  const Answer w = write(h.ax, "hello, world");
  EXPECT_FALSE(w.carry);
  EXPECT_EQ(w.ax, 12);
  // A seek of 0 from the position moves nothing and reports where it is: 12, after the twelve
  // bytes written.
  EXPECT_EQ(position(seek(h.ax, 0, 1)), 12U);
  // 12 - 5 is 7, where "world" begins.
  EXPECT_EQ(position(seek(h.ax, -5, 2)), 7U);
  EXPECT_EQ(read(h.ax, 100), "world");  // fewer than asked at the end
  EXPECT_EQ(read(h.ax, 100), "");
  EXPECT_EQ(position(seek(h.ax, 2, 0)), 2U);
  EXPECT_EQ(read(h.ax, 3), "llo");
  EXPECT_FALSE(close(h.ax).carry);
  EXPECT_EQ(TempDir::read((drive / "NOTES.TXT").string()), "hello, world");
  EXPECT_EQ(m.dos().files().openFiles(), 0U);
}

// The hook is told before the file is touched: it still sees what the file held.
TEST_F(DosFiles, TheHookBeforeAWriteIsToldOfCreatesAndOpensForWritingOnly) {
  dir.write("c/OLD.TXT", "old");
  std::vector<std::string> told;
  // The file is read inside the hook. Finding "old" there for a create proves that the hook ran
  // before the file was cut.
  m.dos().setBeforeWrite([&](const machine::DriveEntry& file) {
    told.push_back(file.path().dos() + ":" + TempDir::read(file.hostPath()));
  });
  struct Case {
    std::uint8_t function;
    std::uint8_t access;
    bool told;
  } cases[] = {{0x3D, 0, false}, {0x3D, 1, true}, {0x3D, 2, true}, {0x3C, 0, true}};
  for (const Case& c : cases) {
    told.clear();
    const Answer h = c.function == 0x3C ? create("C:\\OLD.TXT") : open("C:\\OLD.TXT", c.access);
    ASSERT_FALSE(h.carry) << int{c.function} << " " << int{c.access};
    close(h.ax);
    EXPECT_EQ(told,
              c.told ? std::vector<std::string>{"C:\\OLD.TXT:old"} : std::vector<std::string>{})
        << int{c.function} << " " << int{c.access};
    // A create has emptied the file, so the text is put back for the next case to find.
    dir.write("c/OLD.TXT", "old");
  }
  // Nor is it told of what DOS refuses, or of a device.
  told.clear();
  // The refusals below cover a read-only file, a directory and a missing directory; the hook must
  // stay silent for each.
  readOnly(drive / "OLD.TXT");
  fs::create_directories(drive / "SUB");
  EXPECT_EQ(open("C:\\OLD.TXT", 1).ax, dos_error::kAccessDenied);
  EXPECT_EQ(create("C:\\SUB").ax, dos_error::kAccessDenied);
  EXPECT_EQ(create("C:\\NONE\\NEW.TXT").ax, dos_error::kPathNotFound);
  close(create("C:\\NUL").ax);
  EXPECT_EQ(told, std::vector<std::string>{});
}

TEST_F(DosFiles, OpenRefusesWithTheDosErrorThatSaysWhy) {
  dir.write("outside.txt", "not on drive C:");
  dir.write("c/READ.ME", "read me");
  dir.write("c/LOCKED.TXT", "locked");
  readOnly(drive / "LOCKED.TXT");
  fs::create_directories(drive / "SUB");
  struct Case {
    const char* path;
    std::uint8_t access;  // 0 read, 1 write, 2 both
    std::uint16_t error;  // 0: opened
  } cases[] = {
      {"C:\\READ.ME", 0, 0},
      {"C:\\READ.ME", 2, 0},
      {"C:\\NONE.TXT", 0, dos_error::kFileNotFound},
      {"C:\\NONE\\READ.ME", 0, dos_error::kPathNotFound},
      {"C:\\READ.ME\\X", 0, dos_error::kPathNotFound},  // a file taken for a directory
      {"C:\\..\\outside.txt", 0, dos_error::kPathNotFound},
      {"Q:\\READ.ME", 0, dos_error::kPathNotFound},
      {"", 0, dos_error::kPathNotFound},
      {"C:\\SUB", 0, dos_error::kAccessDenied},  // a directory is not a file
      {"C:\\LOCKED.TXT", 0, 0},                  // the read-only attribute allows reading
      {"C:\\LOCKED.TXT", 1, dos_error::kAccessDenied},
      {"C:\\LOCKED.TXT", 2, dos_error::kAccessDenied},
      {"C:\\READ.ME", 3, dos_error::kBadAccessCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " access " << int{c.access});
    const Answer a = open(c.path, c.access);
    // Carry and error must agree; a case with error 0 has to open, and its handle is closed again
    // so that cases do not use up the table.
    EXPECT_EQ(a.carry, c.error != 0);
    if (c.error != 0) {
      EXPECT_EQ(a.ax, c.error);
    } else {
      EXPECT_FALSE(close(a.ax).carry);
    }
  }
  EXPECT_EQ(m.dos().files().openFiles(), 0U);
}

TEST_F(DosFiles, AFifoIsNeitherOpenedNorCreated) {
  // Opening a FIFO would wait for its other end: it is refused at once, in every access mode
  // and by create alike, and stays what it was.
  ASSERT_EQ(::mkfifo((drive / "PIPE").c_str(), 0666), 0);
  // The three modes are read, write and both.
  for (std::uint8_t access = 0; access <= 2; ++access) {
    SCOPED_TRACE(testing::Message() << "access " << int{access});
    const Answer a = open("C:\\PIPE", access);
    EXPECT_TRUE(a.carry);
    EXPECT_EQ(a.ax, dos_error::kAccessDenied);
  }
  const Answer c = create("C:\\PIPE");
  EXPECT_TRUE(c.carry);
  EXPECT_EQ(c.ax, dos_error::kAccessDenied);
  EXPECT_EQ(m.dos().files().openFiles(), 0U);
  // A create that replaced the name with an ordinary file would fail here.
  EXPECT_TRUE(fs::is_fifo(drive / "PIPE"));
}

TEST_F(DosFiles, CreateCutsAnExistingFileAndKeepsReadOnlyFilesAsTheyAre) {
  dir.write("c/LONG.TXT", "a much longer text than the new one");
  dir.write("c/LOCKED.TXT", "locked");
  readOnly(drive / "LOCKED.TXT");
  fs::create_directories(drive / "SUB");

  const Answer h = create("C:\\LONG.TXT");
  ASSERT_FALSE(h.carry);
  write(h.ax, "short");
  close(h.ax);
  // Nothing of the longer text is left after the five new bytes: the create had cut the file to
  // nothing.
  EXPECT_EQ(TempDir::read((drive / "LONG.TXT").string()), "short");

  for (const char* refused : {"C:\\LOCKED.TXT", "C:\\SUB"}) {
    const Answer a = create(refused);
    EXPECT_TRUE(a.carry) << refused;
    EXPECT_EQ(a.ax, dos_error::kAccessDenied) << refused;
  }
  // The refusal comes before the file is cut, so its text is whole.
  EXPECT_EQ(TempDir::read((drive / "LOCKED.TXT").string()), "locked");
  EXPECT_EQ(create("C:\\NONE\\NEW.TXT").ax, dos_error::kPathNotFound);
  // A volume label is asked for by an attribute rather than by a name, and it is refused.
  EXPECT_EQ(create("C:\\LABEL", machine::DosFiles::kVolumeLabel).ax, dos_error::kAccessDenied);
}

TEST_F(DosFiles, TheReadOnlyAttributeOfACreatedFileHoldsForLaterOpensOnly) {
  const Answer h = create("C:\\RO.TXT", machine::DosFiles::kReadOnly);
  ASSERT_FALSE(h.carry);
  EXPECT_EQ(write(h.ax, "kept").ax, 4);  // the handle that created it writes
  close(h.ax);
  const auto perms = fs::status(drive / "RO.TXT").permissions();
  EXPECT_EQ(perms & fs::perms::owner_write, fs::perms::none);
  // The attribute counts from the next open on: writing is now refused, while opening for reading
  // still works.
  EXPECT_EQ(open("C:\\RO.TXT", 2).ax, dos_error::kAccessDenied);
  const Answer again = open("C:\\RO.TXT", 0);
  ASSERT_FALSE(again.carry);
  EXPECT_EQ(read(again.ax, 10), "kept");
}

TEST_F(DosFiles, HandlesAreCheckedForWhatTheyWereOpenedFor) {
  dir.write("c/DATA.TXT", "data");
  // Two handles on one file, each with its own access mode.
  const Answer reader = open("C:\\DATA.TXT", 0);
  const Answer writer = open("C:\\DATA.TXT", 1);
  ASSERT_FALSE(reader.carry || writer.carry);
  const Answer w = write(reader.ax, "x");
  EXPECT_TRUE(w.carry);
  EXPECT_EQ(w.ax, dos_error::kAccessDenied);
  Answer r{};
  // The Answer is needed because the empty string alone would look like the end of the file.
  read(writer.ax, 4, &r);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, dos_error::kAccessDenied);
  // 7 and 19 lie within the table but are not open; FFFFh lies far outside it.
  for (const std::uint16_t bad : {std::uint16_t{7}, std::uint16_t{19}, std::uint16_t{0xFFFF}}) {
    EXPECT_EQ(close(bad).ax, dos_error::kBadHandle) << bad;
    EXPECT_EQ(write(bad, "x").ax, dos_error::kBadHandle) << bad;
    EXPECT_EQ(seek(bad, 0, 0).ax, dos_error::kBadHandle) << bad;
  }
  EXPECT_FALSE(close(reader.ax).carry);
  EXPECT_EQ(close(reader.ax).ax, dos_error::kBadHandle);  // not twice
  EXPECT_EQ(TempDir::read((drive / "DATA.TXT").string()), "data");
}

TEST_F(DosFiles, TwentyHandlesInAllAndTheLowestFreeOneIsTaken) {
  dir.write("c/DATA.TXT", "data");
  std::vector<std::uint16_t> handles;
  // Handles 0 to 4 belong to the standard devices, so fifteen opens, 5 to 19, fill the table. The
  // same file may be opened each time.
  for (std::size_t i = machine::DosFiles::kFirstFileHandle; i < machine::DosFiles::kHandles; ++i) {
    const Answer a = open("C:\\DATA.TXT", 0);
    ASSERT_FALSE(a.carry);
    EXPECT_EQ(a.ax, i);
    handles.push_back(a.ax);
  }
  const Answer full = open("C:\\DATA.TXT", 0);
  EXPECT_TRUE(full.carry);
  EXPECT_EQ(full.ax, dos_error::kTooManyOpenFiles);
  EXPECT_EQ(create("C:\\NEW.TXT").ax, dos_error::kTooManyOpenFiles);
  EXPECT_FALSE(fs::exists(drive / "NEW.TXT"));  // nothing is created without a handle for it
  close(handles[3]);
  // The only gap is the one just made, handles[3], which is 8, and the next open takes it.
  EXPECT_EQ(open("C:\\DATA.TXT", 0).ax, handles[3]);
}

TEST_F(DosFiles, AProcessThatEndsHasItsFilesClosed) {
  dir.write("c/DATA.TXT", "data");
  // The program exits with both files still open, so closing them falls to the end of the process.
  const auto result = m.runAsProgram([&] {
    open("C:\\DATA.TXT", 0);
    open("C:\\DATA.TXT", 0);
    crt::exit(0);
  });
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(m.dos().files().openFiles(), 0U);
  m.loadProgram({"C:\\TEST.EXE"});
  // The next program starts with a clean table: its first file gets the first file handle again.
  EXPECT_EQ(open("C:\\DATA.TXT", 0).ax, machine::DosFiles::kFirstFileHandle);
}

TEST_F(DosFiles, WritingNoBytesCutsTheFileAtItsPosition) {
  dir.write("c/DATA.TXT", "0123456789");
  const Answer h = open("C:\\DATA.TXT", 2);
  // At position 4 a write of zero bytes ends the file there and leaves "0123". The C library's
  // write with a count of 0 does not do this.
  seek(h.ax, 4, 0);
  const Answer w = write(h.ax, "");
  EXPECT_FALSE(w.carry);
  EXPECT_EQ(w.ax, 0);
  close(h.ax);
  EXPECT_EQ(TempDir::read((drive / "DATA.TXT").string()), "0123");
}

TEST_F(DosFiles, ASeekThatMakesNoSenseIsRefusedAndThePositionStays) {
  dir.write("c/DATA.TXT", "0123456789");
  const Answer h = open("C:\\DATA.TXT", 0);
  seek(h.ax, 6, 0);
  // 6 - 7 would lie before the start of the file.
  const Answer before = seek(h.ax, -7, 1);
  EXPECT_TRUE(before.carry);
  EXPECT_EQ(before.ax, dos_error::kSeekError);
  // Origins go from 0 to 2, so 3 is refused with an error of its own.
  const Answer origin = seek(h.ax, 0, 3);
  EXPECT_TRUE(origin.carry);
  EXPECT_EQ(origin.ax, dos_error::kBadFunction);
  // Both refusals left the position at 6, where "67" begins.
  EXPECT_EQ(read(h.ax, 2), "67");
  // Past the end is a position like any other; reading there gives nothing.
  EXPECT_EQ(position(seek(h.ax, 100, 2)), 110U);
  EXPECT_EQ(read(h.ax, 2), "");
}

TEST_F(DosFiles, TheStandardDevices) {
  EXPECT_EQ(write(1, "to the console ").ax, 15);
  EXPECT_EQ(write(2, "and its errors").ax, 14);
  // Handles 1 and 2 end at the same console, in the order of the writes.
  EXPECT_EQ(m.console().captured(), "to the console and its errors");
  Answer in{};
  EXPECT_EQ(read(0, 10, &in), "");  // no console keyboard: the input ends at once
  EXPECT_FALSE(in.carry);
  const Answer printer = write(4, "page");
  EXPECT_TRUE(printer.carry);
  EXPECT_EQ(printer.ax, dos_error::kWriteFault);  // nothing is attached
}

TEST_F(DosFiles, AFullDiskWritesWhatFitsWithoutAnError) {
  // With D: on the host's /dev, D:\full is Linux's /dev/full, where each write fails for lack of
  // space. DOS reports a full disk as a success with a smaller count, here 0.
  m.dos().drives().map('D', "/dev");
  const Answer h = open("D:\\full", 1);
  ASSERT_FALSE(h.carry);
  const Answer w = write(h.ax, "nowhere");
  EXPECT_FALSE(w.carry);
  EXPECT_EQ(w.ax, 0);
}

TEST_F(DosFiles, ABufferThatRunsPastTheEndOfItsSegmentFaults) {
  dir.write("c/DATA.TXT", "0123456789");
  const Answer h = open("C:\\DATA.TXT", 0);
  // FFF0h + 20h runs past the 64 KB segment. The count asked for decides, not the data: the file's
  // ten bytes alone would have fitted.
  EXPECT_THROW(call(0x3F, 0, h.ax, 0x20, nullptr, 0xFFF0), MachineFault);
}

TEST_F(DosFiles, InjectedFaultsFailOrShortenTheNextCallOnly) {
  dir.write("c/DATA.TXT", "0123456789");
  // The first open takes the fault, and the second one, on the same path, succeeds.
  m.dos().injectFileFault(0x3D, dos_error::kGeneralFailure);
  EXPECT_EQ(open("C:\\DATA.TXT", 0).ax, dos_error::kGeneralFailure);
  const Answer h = open("C:\\DATA.TXT", 0);
  ASSERT_FALSE(h.carry);
  // Error 0 with a count of 3 shortens the read. The next read goes on from "3", so the position
  // moved only by what was delivered.
  m.dos().injectFileFault(0x3F, 0, 3);
  EXPECT_EQ(read(h.ax, 10), "012");
  EXPECT_EQ(read(h.ax, 10), "3456789");
}

// Every path of the boundary table is opened for reading, opened for writing and created, each
// on a drive of its own: what the path reaches inside the drive is read or written, nothing
// else in the drive changes, and nothing outside it is read, created or changed.
TEST_F(DosFiles, NoPathLeadsOutOfItsDriveLinksIncluded) {
  enum class Use { Read, Write, Create };
  for (const test_support::BoundaryCase& c : test_support::boundaryCases()) {
    for (const Use use : {Use::Read, Use::Write, Use::Create}) {
      SCOPED_TRACE(testing::Message() << c.path << " use " << static_cast<int>(use));
      // A new drive for each use, so that what one use writes is not there for the next; mapping
      // C: again points it at the new directory.
      test_support::LinkedDrive linked;
      m.dos().drives().map('C', linked.drive());
      // Both pictures are taken before the call, to be compared with the state after the handle is
      // closed.
      const auto outside = linked.outside();
      auto inside = linked.inside();
      const Answer h = use == Use::Create ? create(c.path) : open(c.path, use == Use::Read ? 0 : 1);
      const std::uint16_t error = use == Use::Create ? c.createError : c.openError;
      EXPECT_EQ(h.carry, error != 0);
      if (h.carry) {
        EXPECT_EQ(h.ax, error);
      } else if (use == Use::Read) {
        // Each file is expected to hold its own name, so the text read shows which file the path
        // led to. A device gives no input.
        EXPECT_EQ(read(h.ax, 100), c.device ? "" : "c/" + std::string(c.reaches));
      } else {
        EXPECT_EQ(write(h.ax, "written").ax, 7);
      }
      if (!h.carry) {
        EXPECT_FALSE(close(h.ax).carry);
      }
      EXPECT_EQ(linked.outside(), outside);
      const std::string reached = c.reaches;
      if (!h.carry && use != Use::Read && !reached.empty()) {
        // Created afresh, or written over from the start.
        const std::string now = TempDir::read(linked.drive() + "/" + reached);
        // Opening for writing does not cut the file, so only its first seven bytes are the new
        // ones; a created file holds nothing else.
        EXPECT_EQ(use == Use::Create ? now : now.substr(0, 7), "written");
        // The reached file is taken out of both pictures, and the rest must be equal. If the
        // create made the file new, it is missing from the earlier picture and erasing it there
        // changes nothing.
        inside.erase(reached);
        auto after = linked.inside();
        after.erase(reached);
        EXPECT_EQ(after, inside);
      } else {
        // After a refusal, a read or a use that reaches no file, the drive must be wholly
        // unchanged.
        EXPECT_EQ(linked.inside(), inside);
      }
    }
  }
  EXPECT_EQ(m.dos().files().openFiles(), 0U);
}

TEST_F(DosFiles, AHostPathIsAPathOnDriveC) {
  test_support::LinkedDrive linked;
  m.dos().drives().map('C', linked.drive());
  const auto outside = linked.outside();
  // A real file's absolute host path. It has no drive letter, so it is looked up below C:'s own
  // directory, where its directories do not exist yet.
  const std::string secret = linked.dir().file("outside/SECRET.TXT");
  EXPECT_EQ(open(secret, 0).ax, dos_error::kPathNotFound);
  EXPECT_EQ(create(secret).ax, dos_error::kPathNotFound);
  EXPECT_EQ(linked.outside(), outside);
  // The same names below C:'s directory are that file.
  linked.dir().write("c" + secret, "on C:");
  const Answer h = open(secret, 0);
  ASSERT_FALSE(h.carry);
  // The text is that of the copy on the drive, so the path was not taken from the host's root.
  EXPECT_EQ(read(h.ax, 100), "on C:");
}

TEST_F(DosFiles, DeviceNamesAreTheDevicesInEveryDirectory) {
  fs::create_directories(drive / "SUB");
  struct Case {
    const char* path;
    std::uint16_t writeError;  // 0: the bytes were taken
    const char* console;       // what reached the console
  } cases[] = {
      {"C:\\CON", 0, "written"},
      {"C:\\SUB\\con.txt", 0, "written"},
      {"C:\\NUL", 0, ""},
      {"C:\\Nul.Dat", 0, ""},
      {"C:\\PRN", dos_error::kWriteFault, ""},  // the ports have nothing attached
      {"C:\\LPT3", dos_error::kWriteFault, ""},
      {"C:\\AUX", dos_error::kWriteFault, ""},
      {"C:\\SUB\\COM1.TXT", dos_error::kWriteFault, ""},
  };
  for (const Case& c : cases) {
    for (const bool creating : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.path << (creating ? " created" : " opened"));
      // The console collects its output across writes, so it is emptied to show this case's bytes
      // alone.
      m.console().clear();
      const Answer h = creating ? create(c.path) : open(c.path, 2);
      ASSERT_FALSE(h.carry) << h.ax;
      // A device takes up a handle just as a file does.
      EXPECT_EQ(m.dos().files().openFiles(), 1U);
      const Answer w = write(h.ax, "written");
      EXPECT_EQ(w.carry, c.writeError != 0);
      // AX is the error code if the write failed, otherwise the seven bytes taken.
      EXPECT_EQ(w.ax, c.writeError != 0 ? c.writeError : 7);
      EXPECT_EQ(m.console().captured(), c.console);
      Answer r{};
      EXPECT_EQ(read(h.ax, 10, &r), "");  // a device gives no input
      EXPECT_FALSE(r.carry);
      EXPECT_FALSE(close(h.ax).carry);
    }
  }
  // CLOCK$ is refused; a name that only starts like a device's is a file.
  EXPECT_EQ(open("C:\\CLOCK$", 0).ax, dos_error::kAccessDenied);
  EXPECT_EQ(create("C:\\CLOCK$.TXT").ax, dos_error::kAccessDenied);
  // The numbers stop before COM5 and LPT4, and CONSOLE and NULL only begin like CON and NUL, so
  // each of these makes a file.
  for (const char* file : {"C:\\COM5", "C:\\LPT4", "C:\\CONSOLE", "C:\\NULL.TXT"}) {
    const Answer h = create(file);
    EXPECT_FALSE(h.carry) << file;
    close(h.ax);
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(drive)) {
    names.push_back(e.path().filename().string());
  }
  // A directory iterator gives names in no fixed order.
  std::sort(names.begin(), names.end());
  // Only the four files and the directory are there: creating a device name left nothing on the
  // host, in the root or in SUB.
  EXPECT_EQ(names, (std::vector<std::string>{"COM5", "CONSOLE", "LPT4", "NULL.TXT", "SUB"}));
  EXPECT_TRUE(fs::is_empty(drive / "SUB"));
}

TEST_F(DosFiles, ADeviceOpenedIsClosedWhenTheProcessEnds) {
  const auto result = m.runAsProgram([&] {
    open("C:\\NUL", 0);
    crt::exit(0);
  });
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(m.dos().files().openFiles(), 0U);
  m.loadProgram({"C:\\TEST.EXE"});
  // The device's handle was given back when the process ended, so the first file handle is free
  // again.
  EXPECT_EQ(open("C:\\NUL", 0).ax, machine::DosFiles::kFirstFileHandle);
}

}  // namespace

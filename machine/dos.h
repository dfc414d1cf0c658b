// The parts of DOS that the program uses: its interrupt 21h functions 09h (display a string
// ending in "$"), 3Ch to 42h (create, open, close, read, write and seek files, see
// dos_files.h), 48h and 49h (allocate and free memory, which the far heap is built on) and 4Ch
// (end the process with a return code). Every path goes through the machine's one drive map,
// which reaches a file only beneath its drive's directory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos_files.h"
#include "machine/drive_map.h"
#include "machine/paragraphs.h"

namespace machine {

class Machine;

class Dos {
 public:
  static constexpr std::uint8_t kVector = 0x21;
  static constexpr std::uint16_t kErrorNoMemory = 8;
  static constexpr std::uint16_t kErrorBadBlock = 9;
  static constexpr std::uint16_t kErrorBadFunction = 1;
  // The longest path a file function takes, NUL not counted; a longer one is not found.
  static constexpr std::size_t kMaxPath = 4096;

  // Installs the interrupt handler and starts with all free memory unallocated and no file
  // open. The drive map is the machine's configuration: it stays as it was.
  void install(Machine& machine);

  // Memory allocation in paragraphs; what functions 48h and 49h do.
  // Returns the segment of the block, or 0 when there is not enough memory.
  std::uint16_t allocate(std::uint16_t paragraphs) {
    return outOfMemory_ ? 0 : memory_.allocate(paragraphs);
  }
  bool release(std::uint16_t segment) { return memory_.release(segment); }
  std::uint16_t largestFree() const { return outOfMemory_ ? 0 : memory_.largestFree(); }
  std::size_t blocksInUse() const { return memory_.blocksInUse(); }

  // DOS drive letters and their host directories, for the program's files and the
  // environment's resource files alike.
  DriveMap& drives() { return drives_; }
  const DriveMap& drives() const { return drives_; }
  DosFiles& files() { return files_; }
  const DosFiles& files() const { return files_; }

  // Called with the file, reached beneath its drive, before the program creates it or opens
  // it for writing, so that a tool can keep what was there and put it back (the horde does,
  // between its runs). Not called for a device, nor for a file DOS refuses (a directory, a
  // read-only file opened for writing). Configuration, like the drive map: install leaves it as
  // it is.
  using BeforeWrite = DosFiles::BeforeWrite;
  void setBeforeWrite(BeforeWrite hook) { beforeWrite_ = std::move(hook); }

  // For tests: every allocation fails as if memory were full.
  void setOutOfMemory(bool on) { outOfMemory_ = on; }
  // For tests: the next call of a file function (3Ch to 42h) fails with a DOS error code, or,
  // with error 0, a read or write moves at most `count` bytes. Each injection is used once.
  void injectFileFault(std::uint8_t function, std::uint16_t error, std::uint16_t count = 0);

 private:
  void interrupt21(Machine& machine);
  // Functions 3Ch to 42h; false for a function that is not one of them.
  bool fileFunction(Machine& machine, bool& carry);

  BeforeWrite beforeWrite_;
  struct FileFault {
    std::uint8_t function;
    std::uint16_t error;
    std::uint16_t count;
  };
  std::optional<FileFault> takeFault(std::uint8_t function);

  ParagraphAllocator memory_;
  bool outOfMemory_ = false;
  DriveMap drives_;
  DosFiles files_;
  std::vector<FileFault> faults_;
};

}  // namespace machine

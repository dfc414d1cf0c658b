/*
 * Answers the program's INT 21h calls. Installing points the interrupt vector at a trap, whose
 * handler takes the function number from AH and offers the call to the file functions first, then
 * to the console, memory and exit functions. Arguments and results travel in the machine's
 * registers, with carry marking an error whose code is in AX. File work passes from the drive map
 * to the handle table.
 */
#include "machine/dos.h"

#include <cstdio>
#include <optional>
#include <string>

#include "machine/machine.h"
#include "machine/memory_map.h"

namespace machine {

namespace {

std::string hexByte(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", v & 0xFFU);
  return text;
}

// The NUL-terminated path at DS:DX, or nothing when it has no end within kMaxPath bytes of its
// segment.
std::optional<std::string> pathAt(const Machine& m, FarAddr at) {
  std::string path;
  // The offset is 32 bits wide so that it can pass FFFFh and end the loop instead of wrapping to
  // the segment's start. A path of exactly 4096 characters still gets its NUL read; one more
  // character ends the search with nothing.
  for (std::uint32_t off = at.offset(); off <= 0xFFFFU && path.size() <= Dos::kMaxPath; ++off) {
    const auto c = m.memory().read8(linearOf(at.segment(), static_cast<std::uint16_t>(off)));
    if (c == 0) {
      return path;
    }
    path.push_back(static_cast<char>(c));
  }
  return std::nullopt;
}

}  // namespace

void Dos::install(Machine& machine) {
  memory_ = ParagraphAllocator(memory_map::kHeapStart, memory_map::kHeapEnd);
  outOfMemory_ = false;
  files_.reset(machine.console());
  faults_.clear();
  const FarAddr entry(memory_map::kDos, 0x0000);
  // The handler keeps a pointer to this object, which must therefore stay in place while the trap
  // can run.
  machine.traps().install(entry, "DOS interrupt 21h", [this](Machine& m) { interrupt21(m); });
  machine.setVector(kVector, entry);
}

void Dos::injectFileFault(std::uint8_t function, std::uint16_t error, std::uint16_t count) {
  faults_.push_back(FileFault{function, error, count});
}

std::optional<Dos::FileFault> Dos::takeFault(std::uint8_t function) {
  // The oldest fault for this function goes first and the others keep their order: with 3Fh, 40h,
  // 3Fh queued, a write takes the second.
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->function == function) {
      const FileFault f = *it;
      faults_.erase(it);
      return f;
    }
  }
  return std::nullopt;
}

bool Dos::fileFunction(Machine& m, bool& carry) {
  Registers& r = m.regs();
  const std::uint8_t function = r.ah();
  // 41h lies inside the range but is not served here, so it falls through to the fault for
  // functions not provided.
  if (function < 0x3C || function > 0x42 || function == 0x41) {
    return false;
  }
  DosResult result;
  // The fault is taken before any work, so an injected error leaves files and handles untouched.
  const auto fault = takeFault(function);
  std::uint16_t count = r.cx;
  if (fault && fault->error != 0) {
    result.error = fault->error;
  } else {
    if (fault && fault->count < count) {
      count = fault->count;
    }
    switch (function) {
      case 0x3C:    // create the file at DS:DX with the attributes in CX
      case 0x3D: {  // open the file at DS:DX with the access in AL
        const auto path = pathAt(m, FarAddr(r.ds, r.dx));
        const DriveMap::Reached reached =
            path ? drives_.reach(*path)
                 : DriveMap::Reached{std::nullopt, DosDevice::None, dos_error::kPathNotFound};
        const std::uint8_t access = function == 0x3C ? 2 : r.al();
        // The entry is used only after an error and a device have been ruled out, as it may be
        // empty in those cases.
        if (!reached) {
          result.error = reached.dosError;
        } else if (reached.device != DosDevice::None) {
          result = files_.openDevice(reached.device, access);
        } else {
          result = function == 0x3C ? files_.create(*reached.entry, r.cx, beforeWrite_)
                                    : files_.open(*reached.entry, access, beforeWrite_);
        }
        if (result.error == 0) {
          r.ax = static_cast<std::uint16_t>(result.value);
        }
        break;
      }
      case 0x3E:  // close handle BX
        result = files_.close(r.bx);
        break;
      case 0x3F:  // read CX bytes from handle BX into DS:DX
        result = files_.read(r.bx, m.memory().segmentBytes(FarAddr(r.ds, r.dx), count));
        if (result.error == 0) {
          r.ax = static_cast<std::uint16_t>(result.value);
        }
        break;
      case 0x40: {  // write CX bytes from DS:DX to handle BX
        const auto& memory = m.memory();
        result = files_.write(r.bx, memory.segmentBytes(FarAddr(r.ds, r.dx), count));
        if (result.error == 0) {
          r.ax = static_cast<std::uint16_t>(result.value);
        }
        break;
      }
      case 0x42: {  // move handle BX's position by CX:DX from the origin in AL; DX:AX the new one
        const auto offset = static_cast<std::int32_t>((std::uint32_t{r.cx} << 16) | r.dx);
        result = files_.seek(r.bx, offset, r.al());
        if (result.error == 0) {
          // The position is split over two registers: 12345h returns 2345h in AX and 1 in DX.
          r.ax = static_cast<std::uint16_t>(result.value);
          r.dx = static_cast<std::uint16_t>(result.value >> 16);
        }
        break;
      }
      default:
        break;
    }
  }
  // AX changes only here on failure. The result is still true, because it says that the function
  // was recognised, not that it succeeded.
  if (result.error != 0) {
    r.ax = result.error;
    carry = true;
  }
  return true;
}

void Dos::interrupt21(Machine& m) {
  Registers& r = m.regs();
  bool carry = false;
  if (fileFunction(m, carry)) {
    m.returnFromInterrupt();
    // Carry is set after the return because an interrupt return restores the caller's saved flags,
    // which would undo an earlier change.
    r.setCarry(carry);
    return;
  }
  switch (r.ah()) {
    case 0x09: {  // display the string at DS:DX, up to the "$"
      const FarAddr text(r.ds, r.dx);
      std::string out;
      // The whole string is collected before anything is written, so one without an end raises the
      // fault with no partial output.
      for (std::uint32_t off = r.dx;; ++off) {
        if (off > 0xFFFFU) {
          throw MachineFault("DOS function 09h: the string at " +
                             formatAddress(text.segment(), text.offset()) +
                             " has no \"$\" before the end of its segment");
        }
        const auto c = m.memory().read8(linearOf(r.ds, static_cast<std::uint16_t>(off)));
        if (c == '$') {
          break;
        }
        out.push_back(static_cast<char>(c));
      }
      m.console().write(out);
      r.setAl('$');
      break;
    }
    case 0x48: {  // allocate BX paragraphs
      const std::uint16_t segment = allocate(r.bx);
      // Segment 0 stands for failure. BX then reports the largest free block, so the caller can
      // ask again for less.
      if (segment == 0) {
        r.ax = kErrorNoMemory;
        r.bx = largestFree();
        carry = true;
      } else {
        r.ax = segment;
      }
      break;
    }
    case 0x49:  // free the block at ES
      if (!release(r.es)) {
        r.ax = kErrorBadBlock;
        carry = true;
      }
      break;
    case 0x4C:  // end the process with the return code in AL
      m.terminate(r.al());
    default:
      throw MachineFault("DOS function " + hexByte(r.ah()) + " is not provided by this machine");
  }
  m.returnFromInterrupt();
  r.setCarry(carry);
}

}  // namespace machine

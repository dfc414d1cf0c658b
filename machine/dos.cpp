#include "machine/dos.h"

#include <cstdio>

#include "machine/machine.h"
#include "machine/memory_map.h"

namespace machine {

namespace {

std::string hexByte(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", v & 0xFFU);
  return text;
}

}  // namespace

void Dos::install(Machine& machine) {
  memory_ = ParagraphAllocator(memory_map::kHeapStart, memory_map::kHeapEnd);
  outOfMemory_ = false;
  const FarAddr entry(memory_map::kDos, 0x0000);
  machine.traps().install(entry, "DOS interrupt 21h", [this](Machine& m) { interrupt21(m); });
  machine.setVector(kVector, entry);
}

void Dos::interrupt21(Machine& m) {
  Registers& r = m.regs();
  bool carry = false;
  switch (r.ah()) {
    case 0x09: {  // display the string at DS:DX, up to the "$"
      const FarAddr text(r.ds, r.dx);
      std::string out;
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

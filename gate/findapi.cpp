// Link unit FINDAPI: the locator and the signature it looks for.
#include "gate/callapil.h"

const machine::ProgramStatic<std::array<BYTE, 12>> apiSignature(
    std::array<BYTE, 12>{11, 'T', 'a', 'v', 'o', 'l', 'a', 'n', ' ', 'A', 'P', 'I'},
    machine::Section::Gate);

namespace {

constexpr WORD kFirstVector = 0x60;
constexpr WORD kLastVector = 0x67;
constexpr WORD kSignatureOffset = 4;  // in the environment's handler header
constexpr WORD kEntryOffset = 2;

}  // namespace

void APIPRESENT() {
  machine::Registers& r = machine::Machine::current().regs();
  const FarPtr<BYTE> signature = apiSignature.far().as<BYTE>();
  for (WORD vector = kFirstVector; vector <= kLastVector; ++vector) {
    // The vector straight from the table at 0000:0000: offset word, then segment word.
    r.es = 0;
    r.bx = static_cast<WORD>(vector * 4);
    const FarPtr<WORD> slot(r.es, r.bx);
    r.dx = (slot + 1).get();
    r.bx = slot.get();
    const FarPtr<BYTE> handler(r.dx, r.bx);
    bool match = true;
    for (std::int32_t i = 0; i < 12 && match; ++i) {
      match = handler.byteOffset(kSignatureOffset + i).get() == (signature + i).get();
    }
    if (match) {
      r.ax = static_cast<WORD>(r.bx + kEntryOffset);
      r.setCarry(false);
      return;
    }
  }
  r.setCarry(true);
}

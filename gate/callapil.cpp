// Link unit CALLAPIL: the gate's state, the common dispatch and the four special entries.
#include "gate/callapil.h"

#include "gate/services.h"

using machine::Machine;

const machine::ProgramStatic<FarPtr<void>> apiEntry(FarPtr<void>(), machine::Section::Gate);
const machine::ProgramStatic<BYTE> apiInitialized(0, machine::Section::Gate);
const machine::ProgramString apiNotPresentMessage(
    "Scribant API library not present or initialized\r\n$", machine::Section::Gate);

namespace {

constexpr WORD kNotFound = 9000;
constexpr WORD kCallingLevel = 3;
constexpr BYTE kNotPresentStatus = 0xFF;

machine::Registers& cpu() {
  return Machine::current().regs();
}

// Nothing to do in the environment: return to the caller with AX as it is.
void returnToCaller() {
  Machine::current().returnFar();
}

// Scans for the environment and remembers its entry point. When there is none, answers 9000
// to the caller and gives false.
bool locate() {
  APIPRESENT();
  if (cpu().carry()) {
    cpu().ax = kNotFound;
    returnToCaller();
    return false;
  }
  apiEntry = FarPtr<void>(cpu().dx, cpu().ax);
  return true;
}

void jumpToEnvironment() {
  Machine::current().jumpFar(apiEntry);
}

// Prints the not-present message and ends the process; never returns.
[[noreturn]] void notPresent() {
  Machine& m = Machine::current();
  const FarPtr<char> message = apiNotPresentMessage.far();
  cpu().ds = message.segment();
  cpu().dx = message.offset();
  cpu().setAh(0x09);
  m.interrupt(0x21);
  cpu().ax = 0x4C00 | kNotPresentStatus;
  m.interrupt(0x21);
  m.terminate(kNotPresentStatus);  // DOS does not return from function 4Ch
}

// KBDUIENABLE and KBDUIDISABLE: only while the program is not initialised.
void keyboardService(WORD number) {
  if (!locate()) {
    return;
  }
  if (apiInitialized == 1) {
    cpu().ax = 0;
    returnToCaller();
    return;
  }
  cpu().ax = number;
  cpu().cx = kCallingLevel;
  jumpToEnvironment();
}

}  // namespace

void CALLPADAPI() {
  if (apiInitialized == 1) {
    jumpToEnvironment();
    return;
  }
  notPresent();
}

namespace gate_entry {

void PADINITIALIZE() {
  if (!locate()) {
    return;
  }
  apiInitialized = 1;
  cpu().ax = 0;
  cpu().cx = kCallingLevel;
  CALLPADAPI();
}

void PADTERMINATE() {
  if (apiInitialized != 1) {
    returnToCaller();
    return;
  }
  apiInitialized = 0;
  cpu().ax = 1;
  jumpToEnvironment();
}

void KBDUIENABLE() {
  keyboardService(256);
}

void KBDUIDISABLE() {
  keyboardService(257);
}

}  // namespace gate_entry

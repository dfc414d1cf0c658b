// An emulated 8086 for tests: real 8086 code runs in the machine's own memory (the emulator maps
// the machine's arena, so both see the same bytes) until control reaches host code. There the
// emulator stops and the machine runs the trap with its own checks; INT n is delivered through
// the vector table as the 8086 does it. Registers are copied to the emulator before it runs and
// back when it stops, so host code always sees the machine's registers.
//
// Host exceptions (the machine's faults, the end of the process) never cross the emulator: its
// hooks only note why they stopped it, and the machine's code runs once it has stopped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/machine.h"

struct uc_struct;

namespace cross {

class RealModeCpu {
 public:
  // The CPU runs the code in [codeStart, codeStart + codeBytes); control anywhere else is host
  // code, or an address where there is no code.
  RealModeCpu(machine::Machine& m, machine::Linear codeStart, std::uint32_t codeBytes);
  ~RealModeCpu();
  RealModeCpu(const RealModeCpu&) = delete;
  RealModeCpu& operator=(const RealModeCpu&) = delete;

  // A far call from the program to target: pushes a return point of the program, runs real
  // code and host traps from target until control comes back to it. The caller's arguments, if
  // any, are on the stack already.
  void callFar(machine::FarAddr target);

 private:
  // What a hook saw that stopped the emulator.
  struct Stop {
    std::optional<std::uint32_t> interrupt;  // INT n: its number
    bool leftCode = false;                   // control left the code
    std::uint64_t at = 0;                    // for the linear address it went to
  };

  // The emulator's hooks: they only note why they stop it.
  static void onCode(uc_struct* uc, std::uint64_t address, std::uint32_t size, void* self);
  static void onInterrupt(uc_struct* uc, std::uint32_t number, void* self);

  bool inCode(std::uint64_t linear) const {
    return linear >= codeStart_ && linear < codeStart_ + codeBytes_;
  }
  // Runs the CPU from CS:IP until a hook stops it, then acts on why.
  void emulate();
  void toEmulator();
  void fromEmulator();
  [[noreturn]] void fault(const std::string& what) const;

  machine::Machine& m_;
  std::uint32_t codeStart_;
  std::uint32_t codeBytes_;
  uc_struct* uc_ = nullptr;
  Stop stop_;
};

}  // namespace cross

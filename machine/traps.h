// Host traps: real-mode addresses at which control runs host code, the way an emulator reaches
// its built-in BIOS and DOS. A trap must end by transferring control (a far return, an
// interrupt return or a jump); the machine runs traps until control reaches a return point.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "machine/far_ptr.h"

namespace machine {

class Machine;

struct Trap {
  std::string name;
  std::function<void(Machine&)> handler;  // empty for a return point
};

class TrapTable {
 public:
  // Places a trap; faults when one is already there.
  void install(FarAddr at, std::string name, std::function<void(Machine&)> handler);
  void installReturnPoint(FarAddr at, std::string name);
  void remove(FarAddr at);
  void clear() { traps_.clear(); }

  // The trap at a linear address (several seg:off pairs reach the same one), or null.
  const Trap* find(Linear at) const;

 private:
  std::map<std::uint32_t, Trap> traps_;
};

}  // namespace machine

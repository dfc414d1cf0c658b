// Host traps: real-mode addresses at which control runs host code, the way an emulator reaches
// its built-in BIOS and DOS. A trap must end by transferring control (a far return, an
// interrupt return or a jump); the machine runs traps until control reaches a return point.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/far_ptr.h"
#include "machine/zeroed_pages.h"

namespace machine {

class Machine;

struct Trap {
  using Function = void (*)(void* context, Machine&);

  std::string name;
  Function function = nullptr;            // null for a return point
  void* context = nullptr;                // what function is given
  std::function<void(Machine&)> handler;  // the handler installed as a std::function, if any

  bool isReturnPoint() const { return function == nullptr; }
  void run(Machine& m) const { function(context, m); }
};

class TrapTable {
 public:
  TrapTable();

  // Places a trap; faults when one is already there. A handler that is a plain function with
  // a context pointer is the cheapest to reach.
  void install(FarAddr at, std::string name, std::function<void(Machine&)> handler);
  void install(FarAddr at, std::string name, Trap::Function function, void* context);
  void installReturnPoint(FarAddr at, std::string name);
  void remove(FarAddr at);
  void clear();

  // The trap at a linear address (several seg:off pairs reach the same one), or null: one
  // look-up in a table that every linear address indexes directly.
  const Trap* find(Linear at) const {
    const std::uint16_t slot = at.value() < kAddresses ? index()[at.value()] : 0;
    return slot == 0 ? nullptr : &traps_[slot - 1U]->trap;
  }

 private:
  static constexpr std::uint32_t kAddresses = 0xFFFFU * 16U + 0x10000U;

  struct Slot {
    Trap trap;
    std::uint32_t at = 0;
    bool used = false;
  };

  std::uint16_t* index() const { return reinterpret_cast<std::uint16_t*>(index_.data()); }
  Slot& place(FarAddr at, std::string name);

  std::vector<std::unique_ptr<Slot>> traps_;  // a trap keeps its place while others come
  // Slot number + 1 of the trap at each linear address, 0 where there is none. Only the pages
  // that hold traps are ever touched.
  ZeroedPages index_;
};

}  // namespace machine

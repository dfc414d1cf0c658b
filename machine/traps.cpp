/*
 * Keeps host traps in slots and finds them through a flat index by linear address, which holds the
 * slot number plus one. Both install forms share place; remove empties a slot for reuse and clear
 * drops them all. Index and slots must change together, or find would reach the wrong trap.
 */
#include "machine/traps.h"

#include <limits>

#include "machine/fault.h"

namespace machine {

TrapTable::TrapTable() : index_(std::size_t{kAddresses} * sizeof(std::uint16_t)) {}

TrapTable::Slot& TrapTable::place(FarAddr at, std::string name) {
  const std::uint32_t linear = at.linear().value();
  if (const Trap* there = find(at.linear())) {
    throw MachineFault("a trap is already installed at " +
                       formatAddress(at.segment(), at.offset()) + " (" + there->name + ")");
  }
  std::size_t slot = 0;
  while (slot < traps_.size() && traps_[slot]->used) {
    ++slot;
  }
  if (slot == traps_.size()) {
    // The index stores slot + 1 in 16 bits, so slot 65534, stored as 65535, is the last that fits.
    if (traps_.size() >= std::numeric_limits<std::uint16_t>::max()) {
      throw MachineFault("no room for another trap");
    }
    traps_.push_back(std::make_unique<Slot>());
  }
  Slot& s = *traps_[slot];
  s = Slot{Trap{std::move(name), nullptr, nullptr, nullptr}, linear, true};
  index()[linear] = static_cast<std::uint16_t>(slot + 1);
  return s;
}

void TrapTable::install(FarAddr at, std::string name, std::function<void(Machine&)> handler) {
  Slot& s = place(at, std::move(name));
  if (handler) {
    s.trap.handler = std::move(handler);
    // Points into the slot itself, which works because each slot is allocated on its own and stays
    // put while the vector grows.
    s.trap.context = &s.trap.handler;
    s.trap.function = [](void* context, Machine& m) {
      (*static_cast<std::function<void(Machine&)>*>(context))(m);
    };
  }
}

void TrapTable::install(FarAddr at, std::string name, Trap::Function function, void* context) {
  Slot& s = place(at, std::move(name));
  s.trap.function = function;
  s.trap.context = context;
}

void TrapTable::installReturnPoint(FarAddr at, std::string name) {
  // An empty handler leaves function null, which is what marks a return point.
  install(at, std::move(name), nullptr);
}

void TrapTable::remove(FarAddr at) {
  const std::uint32_t linear = at.linear().value();
  const std::uint16_t slot = index()[linear];
  if (slot == 0) {
    return;
  }
  index()[linear] = 0;
  *traps_[slot - 1U] = Slot{};
}

void TrapTable::clear() {
  for (const auto& s : traps_) {
    if (s->used) {
      index()[s->at] = 0;
    }
  }
  traps_.clear();
}

}  // namespace machine

#include "machine/traps.h"

#include "machine/fault.h"

namespace machine {

void TrapTable::install(FarAddr at, std::string name, std::function<void(Machine&)> handler) {
  const auto [it, inserted] =
      traps_.try_emplace(at.linear().value(), Trap{std::move(name), std::move(handler)});
  if (!inserted) {
    throw MachineFault("a trap is already installed at " +
                       formatAddress(at.segment(), at.offset()) + " (" + it->second.name + ")");
  }
}

void TrapTable::installReturnPoint(FarAddr at, std::string name) {
  install(at, std::move(name), nullptr);
}

void TrapTable::remove(FarAddr at) {
  traps_.erase(at.linear().value());
}

const Trap* TrapTable::find(Linear at) const {
  const auto it = traps_.find(at.value());
  return it == traps_.end() ? nullptr : &it->second;
}

}  // namespace machine

// Calling a service by its number with arguments chosen by the test, whatever their types: each
// argument is a 32-bit value, of which a word or boolean slot takes the low word and a far
// pointer or double word slot all of it (segment in the high word). The environment is entered
// at its entry point as the gate enters it; the stack must come back as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "gate/protocol.h"
#include "machine/machine.h"
#include "scribant/environment.h"

namespace scribant_test {

inline void rawCall(machine::Machine& m, const scribant::Environment& env,
                    const gate::ServiceSignature& s, const std::vector<std::uint32_t>& args) {
  const std::uint16_t sp = m.regs().sp;
  for (std::size_t i = 0; i < s.argCount; ++i) {
    const std::uint32_t v = i < args.size() ? args[i] : 0;
    if (gate::slotBytes(s.args[i]) == 4) {
      m.push(static_cast<std::uint16_t>(v >> 16));
    }
    m.push(static_cast<std::uint16_t>(v));
  }
  machine::Machine::FarCall call(m);
  m.regs().ax = s.number;
  m.regs().cx = 3;
  m.jumpFar(env.entryPoint());
  call.returned(sp, s.name);
}

// A far pointer as a raw argument.
inline std::uint32_t rawPointer(machine::FarAddr p) {
  return (std::uint32_t{p.segment()} << 16) | p.offset();
}

}  // namespace scribant_test

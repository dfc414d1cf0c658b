// A minimal resident responder for the gate's tests: installed at a vector like the
// environment, with a correct or damaged signature, it records what each call finds in the
// registers and on the stack, removes the arguments by the service's signature and answers
// with scripted results.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "gate/protocol.h"
#include "machine/machine.h"

namespace gate_test {

class Responder {
 public:
  struct Call {
    machine::Registers regs;         // as they were when control reached the entry point
    std::vector<std::uint8_t> args;  // the argument bytes above the far return address
  };
  struct Answer {
    std::uint16_t ax = 0, dx = 0;
  };

  static constexpr std::array<std::uint8_t, 12> kSignature = {11,  'T', 'a', 'v', 'o', 'l',
                                                              'a', 'n', ' ', 'A', 'P', 'I'};

  Responder(machine::Machine& m, std::uint8_t vector, std::uint16_t segment,
            std::array<std::uint8_t, 12> signature = kSignature)
      : segment_(segment) {
    auto header = m.memory().bytes(machine::linearOf(segment, 0), 16);
    header[0] = 0xEB;  // a short jump over the header, as a handler's first bytes would be
    header[1] = 0x0E;
    std::copy(signature.begin(), signature.end(), header.begin() + 4);
    m.traps().install(entry(), "responder", [this](machine::Machine& mm) { respond(mm); });
    m.setVector(vector, machine::FarAddr(segment, 0));
  }

  machine::FarAddr entry() const { return machine::FarAddr(segment_, 2); }
  void answer(std::uint16_t service, Answer a) { answers_[service] = a; }
  const std::vector<Call>& calls() const { return calls_; }
  std::size_t callsOf(std::uint16_t service) const {
    std::size_t n = 0;
    for (const Call& c : calls_) {
      n += c.regs.ax == service ? 1 : 0;
    }
    return n;
  }

 private:
  void respond(machine::Machine& m) {
    Call call{m.regs(), {}};
    const gate::ServiceSignature* s = gate::findService(m.regs().ax);
    const std::uint16_t argBytes = s == nullptr ? 0 : s->argBytes;
    const auto bytes = m.memory().segmentBytes(m.stackPointer().byteOffset(4), argBytes);
    call.args.assign(bytes.begin(), bytes.end());
    const Answer a = answers_.count(m.regs().ax) != 0 ? answers_[m.regs().ax] : Answer{};
    calls_.push_back(call);
    m.regs().ax = a.ax;
    m.regs().dx = a.dx;
    m.returnFar(argBytes);
  }

  std::uint16_t segment_;
  std::map<std::uint16_t, Answer> answers_;
  std::vector<Call> calls_;
};

}  // namespace gate_test

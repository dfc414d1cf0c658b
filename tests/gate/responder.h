// A minimal resident responder for the gate's tests: installed at a vector like the
// environment, with a correct or damaged signature, it records what each call finds in the
// registers and on the stack, removes the arguments by the service's signature and answers
// with scripted results.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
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
    Answer() = default;
    Answer(std::uint16_t ax_, std::uint16_t dx_, std::optional<std::uint16_t> error_ = {})
        : ax(ax_), dx(dx_), error(error_) {}
    std::uint16_t ax = 0, dx = 0;
    // Written through the call's error word (its argument named "error"), when given.
    std::optional<std::uint16_t> error;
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
  void answer(std::uint16_t service, Answer a) { answers_[service] = {a}; }
  // Answers in turn, one a call; the last one stays for every later call.
  void answer(std::uint16_t service, std::vector<Answer> inTurn) {
    answers_[service] = std::move(inTurn);
  }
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
    Answer a;
    if (auto it = answers_.find(m.regs().ax); it != answers_.end() && !it->second.empty()) {
      a = it->second.front();
      if (it->second.size() > 1) {
        it->second.erase(it->second.begin());
      }
    }
    if (a.error && s != nullptr) {
      writeError(m, *s, *a.error);
    }
    calls_.push_back(call);
    m.regs().ax = a.ax;
    m.regs().dx = a.dx;
    m.returnFar(argBytes);
  }

  static void writeError(machine::Machine& m, const gate::ServiceSignature& s, std::uint16_t code) {
    for (std::size_t i = 0; i < s.argCount; ++i) {
      if (s.argName(i) == "error") {
        const machine::FarAddr at = m.stackPointer().byteOffset(s.argOffset(i));
        const machine::FarAddr p(m.memory().read16(at.byteOffset(2).linear()),
                                 m.memory().read16(at.linear()));
        if (!p.isNull()) {
          m.memory().write16(p.linear(), code);
        }
      }
    }
  }

  std::uint16_t segment_;
  std::map<std::uint16_t, std::vector<Answer>> answers_;
  std::vector<Call> calls_;
};

}  // namespace gate_test

// One call of a service as the environment sees it: the arguments on the caller's stack read by
// the service's signature, the result registers, the error word, and the trace entry.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "gate/protocol.h"
#include "machine/machine.h"
#include "scribant/trace.h"

namespace scribant {

class ServiceCall {
 public:
  ServiceCall(machine::Machine& m, const gate::ServiceSignature& signature, TraceEntry& entry);

  machine::Machine& machine() const { return machine_; }
  const gate::ServiceSignature& signature() const { return signature_; }

  // Argument i (from 0, in the order the caller pushed them).
  WORD word(std::size_t i) const;
  SWORD sword(std::size_t i) const { return static_cast<SWORD>(word(i)); }
  BOOLEAN boolean(std::size_t i) const { return static_cast<BOOLEAN>(word(i) & 0xFF); }
  DWORD dword(std::size_t i) const;
  SDWORD sdword(std::size_t i) const { return static_cast<SDWORD>(dword(i)); }
  template <class T>
  FarPtr<T> pointer(std::size_t i) const {
    const DWORD v = dword(i);
    return FarPtr<T>(static_cast<WORD>(v >> 16), static_cast<WORD>(v));
  }

  // Results, in the registers the protocol puts them in.
  void returnBoolean(BOOLEAN value);
  void returnWord(WORD value);
  void returnDword(DWORD value);
  template <class T>
  void returnPointer(FarPtr<T> value) {
    setResult(value.offset(), value.segment(), pointerText(value.segment(), value.offset()));
  }

  // Writes the error word, when the service has one and its pointer is not null.
  void writeError(WORD code);
  bool hasErrorWord() const { return errorIndex_ >= 0; }

  // Notes say in words what the call did, for the trace. A note whose text costs something to
  // build (a number formatted, a string read from memory) is given as a function that makes the
  // text: it runs only while the trace is recorded, so that a call costs nothing extra when
  // nobody reads the trace. Larger pieces of trace-only work are guarded by tracing().
  void note(std::string text) { entry_.notes.push_back(std::move(text)); }
  // clang-format off
  template <class MakeText>
    requires std::is_invocable_r_v<std::string, MakeText>
  void note(MakeText&& make) {
    if (tracing()) {
      note(std::string(make()));
    }
  }
  // clang-format on
  bool tracing() const { return true; }

  static std::string pointerText(WORD segment, WORD offset);

 private:
  void setResult(WORD ax, WORD dx, std::string text);

  machine::Machine& machine_;
  const gate::ServiceSignature& signature_;
  TraceEntry& entry_;
  int errorIndex_ = -1;
};

}  // namespace scribant

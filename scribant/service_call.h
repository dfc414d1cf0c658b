// One call of a service as the environment sees it: the arguments on the caller's stack read by
// the service's signature, the result registers, the error word, and the trace entry.
//
// A call that nobody traces does no work for the trace: no text is formatted and nothing is
// allocated. Notes whose text costs something to build are therefore given as a function that
// makes the text (it runs only while tracing), and larger trace-only work is guarded by
// tracing().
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
  // A traced call: its arguments are written into the entry at once, its result, error word
  // and notes as the service gives them.
  ServiceCall(machine::Machine& m, const gate::ServiceSignature& signature, TraceEntry& entry);
  // entry null: the call is not traced.
  ServiceCall(machine::Machine& m, const gate::ServiceSignature& signature, TraceEntry* entry)
      : machine_(m), signature_(signature), entry_(entry) {
    if (entry_ != nullptr) {
      describeArguments();
    }
  }
  // A call that is watched (traced, profiled, failed by a fault): errorWritten() says what it
  // wrote into its error word. A call that nobody watches does not keep even that.
  struct Watched {};
  ServiceCall(machine::Machine& m, const gate::ServiceSignature& signature, TraceEntry* entry,
              Watched)
      : ServiceCall(m, signature, entry) {
    errorWritten_ = 0;
  }

  machine::Machine& machine() const { return machine_; }
  const gate::ServiceSignature& signature() const { return signature_; }

  // Argument i (from 0, in the order the caller pushed them).
  WORD word(std::size_t i) const { return machine_.peek(signature_.argOffset(i)); }
  SWORD sword(std::size_t i) const { return static_cast<SWORD>(word(i)); }
  BOOLEAN boolean(std::size_t i) const { return static_cast<BOOLEAN>(word(i) & 0xFF); }
  DWORD dword(std::size_t i) const {
    const std::uint16_t at = signature_.argOffset(i);
    // The high word was pushed first, so it lies above the low word.
    return (DWORD{machine_.peek(static_cast<std::uint16_t>(at + 2))} << 16) | machine_.peek(at);
  }
  SDWORD sdword(std::size_t i) const { return static_cast<SDWORD>(dword(i)); }
  template <class T>
  FarPtr<T> pointer(std::size_t i) const {
    const DWORD v = dword(i);
    return FarPtr<T>(static_cast<WORD>(v >> 16), static_cast<WORD>(v));
  }

  // Results, in the registers the protocol puts them in.
  void returnBoolean(BOOLEAN value) {
    machine_.regs().ax = value;
    if (entry_ != nullptr) {
      traceResult(value != 0 ? "TRUE" : "FALSE");
    }
  }
  void returnWord(WORD value) {
    machine_.regs().ax = value;
    if (entry_ != nullptr) {
      traceResult(hex(value, 4));
    }
  }
  void returnDword(DWORD value) {
    machine_.regs().ax = static_cast<WORD>(value);
    machine_.regs().dx = static_cast<WORD>(value >> 16);
    if (entry_ != nullptr) {
      traceResult(hex(value, 8));
    }
  }
  template <class T>
  void returnPointer(FarPtr<T> value) {
    machine_.regs().ax = value.offset();
    machine_.regs().dx = value.segment();
    if (entry_ != nullptr) {
      traceResult(pointerText(value.segment(), value.offset()));
    }
  }

  // Writes the error word, when the service has one and its pointer is not null.
  void writeError(WORD code);
  bool hasErrorWord() const { return signature_.hasErrorWord(); }
  // Of a watched call: the last code writeError was given (0 when none was, or success).
  WORD errorWritten() const { return errorWritten_; }

  // Notes say in words what the call did, for the trace. A literal costs nothing when the call
  // is not traced; a note whose text costs something to build (a number formatted, a string
  // read from memory) is given as a function that makes the text.
  void note(const char* text) {
    if (entry_ != nullptr) {
      entry_->notes.emplace_back(text);
    }
  }
  void note(std::string text) {
    if (entry_ != nullptr) {
      entry_->notes.push_back(std::move(text));
    }
  }
  // clang-format off
  template <class MakeText>
    requires std::is_invocable_r_v<std::string, MakeText>
  void note(MakeText&& make) {
    if (tracing()) {
      note(std::string(make()));
    }
  }
  // clang-format on
  bool tracing() const { return entry_ != nullptr; }

  static std::string pointerText(WORD segment, WORD offset);

 private:
  void describeArguments();
  void traceResult(std::string text) { entry_->result = std::move(text); }
  static std::string hex(unsigned value, int digits);

  machine::Machine& machine_;
  const gate::ServiceSignature& signature_;
  TraceEntry* entry_;
  WORD errorWritten_;  // set by writeError; before that, only by the Watched constructor
};

}  // namespace scribant

// The calling protocol of the environment's services, as the caller carries it out: arguments
// pushed first argument first (a 32-bit argument as two words, the high word first; an 8-bit
// one in a word whose low byte carries it), then the far return address; the entry loads the
// service number into AX and the environment removes the arguments before it returns. Results
// come back in AL, AX or DX:AX.
#pragma once

#include <cstdint>

#include "gate/records.h"
#include "machine/machine.h"

namespace gate {

enum class EntryKind : std::uint8_t { NUMBERED, SPECIAL };
enum class ArgKind : std::uint8_t { Word, SWord, Boolean, DWord, SDWord, FarPointer };
enum class ResultKind : std::uint8_t { None, Boolean, Word, SWord, DWord, FarPointer };

template <class T>
struct ArgTraits;

template <>
struct ArgTraits<WORD> {
  static constexpr ArgKind kind = ArgKind::Word;
  static void push(machine::Machine& m, WORD v) { m.push(v); }
};
template <>
struct ArgTraits<SWORD> {
  static constexpr ArgKind kind = ArgKind::SWord;
  static void push(machine::Machine& m, SWORD v) { m.push(static_cast<WORD>(v)); }
};
template <>
struct ArgTraits<BOOLEAN> {
  static constexpr ArgKind kind = ArgKind::Boolean;
  static void push(machine::Machine& m, BOOLEAN v) { m.push(v); }
};
template <>
struct ArgTraits<DWORD> {
  static constexpr ArgKind kind = ArgKind::DWord;
  static void push(machine::Machine& m, DWORD v) {
    m.push(static_cast<WORD>(v >> 16));
    m.push(static_cast<WORD>(v));
  }
};
template <>
struct ArgTraits<SDWORD> {
  static constexpr ArgKind kind = ArgKind::SDWord;
  static void push(machine::Machine& m, SDWORD v) {
    ArgTraits<DWORD>::push(m, static_cast<DWORD>(v));
  }
};
template <class T>
struct ArgTraits<FarPtr<T>> {
  static constexpr ArgKind kind = ArgKind::FarPointer;
  static void push(machine::Machine& m, FarPtr<T> v) {
    m.push(v.segment());
    m.push(v.offset());
  }
};

constexpr std::uint16_t slotBytes(ArgKind kind) {
  return kind == ArgKind::DWord || kind == ArgKind::SDWord || kind == ArgKind::FarPointer ? 4 : 2;
}

template <class R>
struct ResultTraits;

template <>
struct ResultTraits<void> {
  static constexpr ResultKind kind = ResultKind::None;
  static void from(const machine::Registers&) {}
};
template <>
struct ResultTraits<BOOLEAN> {
  static constexpr ResultKind kind = ResultKind::Boolean;
  static BOOLEAN from(const machine::Registers& r) { return r.al(); }
};
template <>
struct ResultTraits<WORD> {
  static constexpr ResultKind kind = ResultKind::Word;
  static WORD from(const machine::Registers& r) { return r.ax; }
};
template <>
struct ResultTraits<SWORD> {
  static constexpr ResultKind kind = ResultKind::SWord;
  static SWORD from(const machine::Registers& r) { return static_cast<SWORD>(r.ax); }
};
template <>
struct ResultTraits<DWORD> {
  static constexpr ResultKind kind = ResultKind::DWord;
  static DWORD from(const machine::Registers& r) { return (DWORD{r.dx} << 16) | r.ax; }
};
template <class T>
struct ResultTraits<FarPtr<T>> {
  static constexpr ResultKind kind = ResultKind::FarPointer;
  static FarPtr<T> from(const machine::Registers& r) { return FarPtr<T>(r.dx, r.ax); }
};

// A service as its callers see it: a far function of the environment. Calling it carries out
// the caller's half of the protocol and then enters the gate's entry for the service.
template <class R, class... A>
class Service {
 public:
  using Entry = void (*)();

  constexpr Service(const char* name, WORD number, Entry entry)
      : name_(name), number_(number), entry_(entry) {}

  R operator()(A... args) const {
    machine::Machine& m = machine::Machine::current();
    const std::uint16_t sp = m.regs().sp;
    (ArgTraits<A>::push(m, args), ...);
    machine::Machine::FarCall call(m);
    entry_();
    call.returned(sp, name_);
    return ResultTraits<R>::from(m.regs());
  }

  constexpr const char* name() const { return name_; }
  constexpr WORD number() const { return number_; }

 private:
  const char* name_;
  WORD number_;
  Entry entry_;
};

}  // namespace gate

// The environment's side of the calling protocol: for every service, what is on the stack when
// its entry point gets control (the far return address, then the arguments, the last argument
// nearest the top) and where its result goes. Everything here is worked out while compiling,
// from services.def, so that a call finds its service by number with one table look-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gate/call.h"
#include "gate/records.h"

namespace gate {

inline constexpr std::size_t kMaxArguments = 9;

struct ServiceSignature {
  const char* name;
  WORD number;
  EntryKind entry;
  ResultKind result;
  const char* argNames;  // separated by spaces, in the order of the arguments
  std::uint8_t argCount;
  std::array<ArgKind, kMaxArguments> args;
  std::uint16_t argBytes;  // the bytes the environment removes
  // Byte offset of each argument from SS:SP when the entry point gets control.
  std::array<std::uint16_t, kMaxArguments> offsets;
  // The argument named "error" (the error word's pointer), or -1 when there is none.
  std::int8_t errorIndex;
  // Services 0, 256 and 257 scan for the environment and pass the calling level in CX.
  bool scanning;

  // Byte offset of argument i from SS:SP when the entry point gets control.
  constexpr std::uint16_t argOffset(std::size_t i) const { return offsets[i]; }
  // The name of argument i.
  constexpr std::string_view argName(std::size_t i) const;
  constexpr bool hasErrorWord() const { return errorIndex >= 0; }
};

namespace detail {

// Word i of a list separated by single spaces; empty past the end.
constexpr std::string_view wordOf(std::string_view all, std::size_t i) {
  for (std::size_t k = 0; k < i; ++k) {
    const auto space = all.find(' ');
    if (space == std::string_view::npos) {
      return {};
    }
    all.remove_prefix(space + 1);
  }
  return all.substr(0, all.find(' '));
}

}  // namespace detail

constexpr std::string_view ServiceSignature::argName(std::size_t i) const {
  return detail::wordOf(argNames, i);
}

template <class R, class... A>
constexpr ServiceSignature signatureOf(const char* name, WORD number, EntryKind entry,
                                       const char* names) {
  static_assert(sizeof...(A) <= kMaxArguments);
  ServiceSignature s{name, number, entry, ResultTraits<R>::kind, names, sizeof...(A), {}, 0,
                     {},   -1,     false};
  [[maybe_unused]] std::size_t i = 0;
  ((s.args[i++] = ArgTraits<A>::kind), ...);
  s.argBytes = static_cast<std::uint16_t>((0 + ... + slotBytes(ArgTraits<A>::kind)));
  std::uint16_t offset = 4;  // the far return address lies on top
  for (std::size_t k = s.argCount; k-- > 0;) {
    s.offsets[k] = offset;
    offset = static_cast<std::uint16_t>(offset + slotBytes(s.args[k]));
  }
  for (std::size_t k = 0; k < s.argCount; ++k) {
    if (detail::wordOf(names, k) == "error") {
      s.errorIndex = static_cast<std::int8_t>(k);
    }
  }
  s.scanning = number == 0 || number == 256 || number == 257;
  return s;
}

inline constexpr ServiceSignature kServiceTable[] = {
#define SERVICE(name, number, entry, result, names, ...) \
  signatureOf<result __VA_OPT__(, ) __VA_ARGS__>(#name, number, EntryKind::entry, names),
#include "gate/services.def"
#undef SERVICE
};

inline constexpr std::size_t kServiceCount = std::size(kServiceTable);

// A service's place in kServiceTable (and in every table made in its order).
constexpr std::size_t serviceIndex(const ServiceSignature& s) {
  return static_cast<std::size_t>(&s - kServiceTable);
}

namespace detail {

constexpr WORD highestNumber() {
  WORD highest = 0;
  for (const ServiceSignature& s : kServiceTable) {
    highest = s.number > highest ? s.number : highest;
  }
  return highest;
}

inline constexpr std::uint8_t kNoService = 0xFF;
static_assert(kServiceCount < kNoService);

// kServiceTable's index of every number from 0 to the highest, kNoService where there is none.
inline constexpr auto kIndexOfNumber = [] {
  std::array<std::uint8_t, highestNumber() + 1U> index{};
  for (auto& i : index) {
    i = kNoService;
  }
  for (std::size_t i = 0; i < kServiceCount; ++i) {
    index[kServiceTable[i].number] = static_cast<std::uint8_t>(i);
  }
  return index;
}();

constexpr bool numbersAreUnique() {
  for (std::size_t i = 0; i < kServiceCount; ++i) {
    if (kIndexOfNumber[kServiceTable[i].number] != i) {
      return false;
    }
  }
  return true;
}
static_assert(numbersAreUnique(), "services.def gives two services the same number");

}  // namespace detail

// The index in kServiceTable of a service number, or kServiceCount when it is not a service.
constexpr std::size_t serviceIndexOf(WORD number) {
  if (number >= detail::kIndexOfNumber.size()) {
    return kServiceCount;
  }
  const std::uint8_t i = detail::kIndexOfNumber[number];
  return i == detail::kNoService ? kServiceCount : i;
}

// The signature of a service number, or null when the number is not a service.
constexpr const ServiceSignature* findService(WORD number) {
  const std::size_t i = serviceIndexOf(number);
  return i == kServiceCount ? nullptr : &kServiceTable[i];
}

// The signature of a service name, or null (a scan: for command lines and tests, not for calls).
constexpr const ServiceSignature* findService(std::string_view name) {
  for (const ServiceSignature& s : kServiceTable) {
    if (name == s.name) {
      return &s;
    }
  }
  return nullptr;
}

}  // namespace gate

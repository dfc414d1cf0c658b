// The environment's side of the calling protocol: for every service, what is on the stack when
// its entry point gets control (the far return address, then the arguments, the last argument
// nearest the top) and where its result goes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "gate/call.h"
#include "gate/records.h"

namespace gate {

struct ServiceSignature {
  const char* name;
  WORD number;
  EntryKind entry;
  ResultKind result;
  const char* argNames;  // separated by spaces, in the order of the arguments
  std::uint8_t argCount;
  std::array<ArgKind, 9> args;
  std::uint16_t argBytes;  // the bytes the environment removes

  // Byte offset of argument i from SS:SP when the entry point gets control.
  std::uint16_t argOffset(std::size_t i) const {
    std::uint16_t offset = 4;  // the far return address
    for (std::size_t k = argCount; k-- > i + 1;) {
      offset = static_cast<std::uint16_t>(offset + slotBytes(args[k]));
    }
    return offset;
  }
  // The name of argument i.
  std::string_view argName(std::size_t i) const;
};

template <class R, class... A>
constexpr ServiceSignature signatureOf(const char* name, WORD number, EntryKind entry,
                                       const char* names) {
  ServiceSignature s{name, number, entry, ResultTraits<R>::kind, names, sizeof...(A), {}, 0};
  [[maybe_unused]] std::size_t i = 0;
  ((s.args[i++] = ArgTraits<A>::kind), ...);
  s.argBytes = static_cast<std::uint16_t>((0 + ... + slotBytes(ArgTraits<A>::kind)));
  return s;
}

inline constexpr ServiceSignature kServiceTable[] = {
#define SERVICE(name, number, entry, result, names, ...) \
  signatureOf<result __VA_OPT__(, ) __VA_ARGS__>(#name, number, EntryKind::entry, names),
#include "gate/services.def"
#undef SERVICE
};

// The signature of a service number, or nothing when the number is not a service.
const ServiceSignature* findService(WORD number);
const ServiceSignature* findService(std::string_view name);

inline std::string_view ServiceSignature::argName(std::size_t i) const {
  std::string_view all(argNames);
  for (std::size_t k = 0; k < i; ++k) {
    const auto space = all.find(' ');
    if (space == std::string_view::npos) {
      return {};
    }
    all.remove_prefix(space + 1);
  }
  return all.substr(0, all.find(' '));
}

inline const ServiceSignature* findService(WORD number) {
  for (const ServiceSignature& s : kServiceTable) {
    if (s.number == number) {
      return &s;
    }
  }
  return nullptr;
}

inline const ServiceSignature* findService(std::string_view name) {
  for (const ServiceSignature& s : kServiceTable) {
    if (name == s.name) {
      return &s;
    }
  }
  return nullptr;
}

}  // namespace gate

#include "scribant/service_call.h"

#include <cstdio>

#include "machine/fault.h"

namespace scribant {

namespace {

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

}  // namespace

ServiceCall::ServiceCall(machine::Machine& m, const gate::ServiceSignature& signature,
                         TraceEntry& entry)
    : machine_(m), signature_(signature), entry_(entry) {
  for (std::size_t i = 0; i < signature.argCount; ++i) {
    if (signature.argName(i) == "error") {
      errorIndex_ = static_cast<int>(i);
    }
    std::string value;
    switch (signature.args[i]) {
      case gate::ArgKind::Word:
        value = hex(word(i), 4);
        break;
      case gate::ArgKind::SWord:
        value = std::to_string(sword(i));
        break;
      case gate::ArgKind::Boolean:
        value = boolean(i) != 0 ? "TRUE" : "FALSE";
        break;
      case gate::ArgKind::DWord:
        value = hex(dword(i), 8);
        break;
      case gate::ArgKind::SDWord:
        value = std::to_string(sdword(i));
        break;
      case gate::ArgKind::FarPointer: {
        const auto p = pointer<void>(i);
        value = pointerText(p.segment(), p.offset());
        break;
      }
    }
    entry.args.emplace_back(std::string(signature.argName(i)), value);
  }
}

WORD ServiceCall::word(std::size_t i) const {
  return machine_.peek(signature_.argOffset(i));
}

DWORD ServiceCall::dword(std::size_t i) const {
  const std::uint16_t at = signature_.argOffset(i);
  // The high word was pushed first, so it lies above the low word.
  return (DWORD{machine_.peek(static_cast<std::uint16_t>(at + 2))} << 16) | machine_.peek(at);
}

void ServiceCall::returnBoolean(BOOLEAN value) {
  setResult(value, machine_.regs().dx, value != 0 ? "TRUE" : "FALSE");
}

void ServiceCall::returnWord(WORD value) {
  setResult(value, machine_.regs().dx, hex(value, 4));
}

void ServiceCall::returnDword(DWORD value) {
  setResult(static_cast<WORD>(value), static_cast<WORD>(value >> 16), hex(value, 8));
}

void ServiceCall::writeError(WORD code) {
  if (errorIndex_ < 0) {
    return;
  }
  const ERRORPTR error = pointer<WORD>(static_cast<std::size_t>(errorIndex_));
  entry_.error = code;
  if (error.isNull()) {
    note("no error word to write");
    return;
  }
  error.set(code);
}

std::string ServiceCall::pointerText(WORD segment, WORD offset) {
  return segment == 0 && offset == 0 ? "null" : machine::formatAddress(segment, offset);
}

void ServiceCall::setResult(WORD ax, WORD dx, std::string text) {
  machine_.regs().ax = ax;
  machine_.regs().dx = dx;
  entry_.result = std::move(text);
}

}  // namespace scribant

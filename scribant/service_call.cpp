/*
 * Turns a call's arguments into trace text and delivers its error code. The constructor runs
 * describeArguments for a traced call, which formats each argument by the kind its signature
 * gives. writeError later keeps the code for whoever watches or traces the call, then writes it
 * through the caller's pointer.
 */
#include "scribant/service_call.h"

#include <cstdio>

#include "machine/fault.h"

namespace scribant {

std::string ServiceCall::hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

ServiceCall::ServiceCall(machine::Machine& m, const gate::ServiceSignature& signature,
                         TraceEntry& entry)
    : ServiceCall(m, signature, &entry) {}

void ServiceCall::describeArguments() {
  // entry_ is used unchecked here: the constructor calls this only when there is an entry.
  for (std::size_t i = 0; i < signature_.argCount; ++i) {
    std::string value;
    switch (signature_.args[i]) {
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
    entry_->args.emplace_back(std::string(signature_.argName(i)), value);
  }
}

void ServiceCall::writeError(WORD code) {
  if (!signature_.hasErrorWord()) {
    return;
  }
  const ERRORPTR error = pointer<WORD>(static_cast<std::size_t>(signature_.errorIndex));
  // The code is kept before the null check, so errorWritten() and the trace show it even when the
  // caller passed no error word.
  errorWritten_ = code;
  if (entry_ != nullptr) {
    entry_->error = code;
  }
  if (error.isNull()) {
    note("no error word to write");
    return;
  }
  error.set(code);
}

std::string ServiceCall::pointerText(WORD segment, WORD offset) {
  // Only 0:0 reads as null; offset 0 in any other segment is shown as an address.
  return segment == 0 && offset == 0 ? "null" : machine::formatAddress(segment, offset);
}

}  // namespace scribant

// The program heap: blocks for the program from a heap of the environment's own, in
// conventional memory (see docs/environment.md).
#include "scribant/errors.h"
#include "scribant/services/services.h"

namespace scribant::services {

void MSALLOCATE(Environment& env, ServiceCall& call) {
  const WORD size = call.word(0);
  const auto block = call.pointer<FarPtr<void>>(1);
  if (block.isNull()) {
    call.note("block is a null pointer; nothing allocated");
    call.writeError(errors::kBadArgument);
    return;
  }
  // A block of 0 bytes is a block of its own too (one paragraph), never null.
  const auto given = env.programHeap().allocate(size);
  if (!given) {
    block.set(nullptr);
    call.note([&] { return "no room for " + std::to_string(size) + " bytes"; });
    call.writeError(errors::kNoMemory);
    return;
  }
  block.set(given->as<void>());
  call.note([&] {
    return std::to_string(size) + " bytes at " +
           ServiceCall::pointerText(given->segment(), given->offset());
  });
  call.writeError(0);
}

}  // namespace scribant::services

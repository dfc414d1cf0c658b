/*
 * Runs a program's host code as if it were real-mode code: registers and stack live in the
 * machine, and code is reached through traps looked up by address. execute repeats step, which
 * runs the trap at CS:IP, until control is back at the expected return address. Interrupts and far
 * jumps go through the same loop, and a breach of the rules is thrown as a MachineFault. boot
 * comes first, then loadProgram, then runAsProgram, which turns the ProcessExit thrown by
 * terminate into a result.
 */
#include "machine/machine.h"

#include "machine/crt.h"
#include "machine/memory_map.h"
#include "machine/program.h"

namespace machine {

namespace {

std::string here(const Registers& r) {
  return formatAddress(r.cs, r.ip);
}

}  // namespace

Machine::Machine(Console::Mode consoleMode) : console_(consoleMode) {
  makeCurrent();
}

Machine::~Machine() {
  // Another machine may have become the current one since, and its pointers must then stay.
  if (current_ == this) {
    current_ = nullptr;
    detail::currentMemory = nullptr;
  }
}

void Machine::boot() {
  stopRequested_.store(false, std::memory_order_relaxed);
  // The watch is detached before misuse_ is reset and memory is wiped, so that neither happens
  // under a watch.
  memory_.setWatch(nullptr);
  misuse_.reset();
  memory_.clear();
  regs_ = Registers{};
  traps_.clear();
  console_.clear();
  crt_ = CrtState{};
  displayLayout_ = kLandscapeLayout;
  programLoaded_ = false;
  callDepth_ = 0;
  bssOffset_ = -1;
  argc_ = 0;
  argv_ = nullptr;
  dos_.install(*this);
  resident_ = ParagraphAllocator(memory_map::kResidentStart, memory_map::kResidentEnd);
  // One return point for each possible call depth, two bytes apart: the one for k = 3 lies at
  // kFirstReturnPoint + 6.
  for (int k = 0; k < kMaxCallDepth; ++k) {
    traps_.installReturnPoint(
        FarAddr(memory_map::kProgramCode, static_cast<std::uint16_t>(kFirstReturnPoint + 2 * k)),
        "program return point " + std::to_string(k));
  }
}

// The machine's own reads and writes of a vector are not the program's: they take the linear
// path, which the misuse checks do not watch.
FarAddr Machine::vector(std::uint8_t number) const {
  // A vector takes four bytes, the offset word first and the segment word after it, so vector 21h
  // lies at offset 84h of the table.
  const Linear slot = linearOf(memory_map::kVectorTable, static_cast<std::uint16_t>(number * 4U));
  const std::uint32_t v = memory_.read32(slot);
  return FarAddr(static_cast<std::uint16_t>(v >> 16), static_cast<std::uint16_t>(v));
}

void Machine::setVector(std::uint8_t number, FarAddr handler) {
  const Linear slot = linearOf(memory_map::kVectorTable, static_cast<std::uint16_t>(number * 4U));
  memory_.write32(slot, std::uint32_t{handler.segment()} << 16 | handler.offset());
}

void Machine::jumpFar(FarAddr target) {
  // The return address is already on the stack, offset word on top, and is read without popping:
  // the target's own far return takes it off. The call ends when control arrives there.
  const FarAddr returnAddress(peek(2), peek(0));
  regs_.cs = target.segment();
  regs_.ip = target.offset();
  execute(returnAddress);
}

void Machine::returnFromInterrupt() {
  // The order is the reverse of the pushes in deliverInterrupt.
  regs_.ip = pop();
  regs_.cs = pop();
  regs_.flags = pop();
}

void Machine::interrupt(std::uint8_t number) {
  const FarAddr returnAddress = acquireReturnPoint();
  // Releasing in a destructor gives the return point back also when execute leaves by an
  // exception, as on a fault or a process exit.
  struct Release {
    Machine& m;
    ~Release() { m.releaseReturnPoint(); }
  } release{*this};
  // deliverInterrupt pushes CS:IP as the place to come back to, so they must hold the return point
  // before it is called.
  regs_.cs = returnAddress.segment();
  regs_.ip = returnAddress.offset();
  deliverInterrupt(number);
  execute(returnAddress);
}

void Machine::deliverInterrupt(std::uint8_t number) {
  const FarAddr handler = vector(number);
  // The flags are saved before the interrupt and trap bits are cleared, so the handler's return
  // restores them as they were.
  push(regs_.flags);
  push(regs_.cs);
  push(regs_.ip);
  regs_.flags =
      static_cast<std::uint16_t>(regs_.flags & ~(Registers::kInterrupt | Registers::kTrapFlag));
  regs_.cs = handler.segment();
  regs_.ip = handler.offset();
}

// One step of running host code: true when control is back at the return address, otherwise
// the trap at CS:IP has run and transferred control.
[[gnu::always_inline]] inline bool Machine::step(Linear back, FarAddr returnAddress) {
  const std::uint16_t cs = regs_.cs;
  const std::uint16_t ip = regs_.ip;
  const Linear at = linearOf(cs, ip);
  // This test comes before the return-point check below, because the address awaited may itself be
  // a return point. Linear addresses are compared, so 1000:0010 and 1001:0000 count as the same
  // place.
  if (at == back) {
    return true;
  }
  const Trap* trap = traps_.find(at);
  if (trap == nullptr) [[unlikely]] {
    throw MachineFault("control reached " + here(regs_) + ", where there is no code");
  }
  if (trap->isReturnPoint()) [[unlikely]] {
    throw MachineFault("control returned to " + here(regs_) + " (" + trap->name +
                       "), but the call in progress returns to " +
                       formatAddress(returnAddress.segment(), returnAddress.offset()));
  }
  if (stopRequested_.load(std::memory_order_relaxed)) [[unlikely]] {
    stopNow();
  }
  if (memory_.watch() != nullptr) {
    // What the program did since the last call is judged before the call changes anything.
    misuse_.settle(memory_, nullptr);
    memory_.enterCall();
    trap->run(*this);
    misuse_.settle(memory_, trap->name.c_str());
    memory_.leaveCall();
  } else {
    trap->run(*this);
  }
  // Code that leaves CS:IP where it was would be run again without end by execute. The trap is
  // looked up afresh for the message, as it may have been removed while it ran.
  if (regs_.cs == cs && regs_.ip == ip) [[unlikely]] {
    const Trap* still = traps_.find(at);
    throw MachineFault("the code at " + here(regs_) + " (" +
                       (still != nullptr ? still->name : std::string("a trap since removed")) +
                       ") did not transfer control");
  }
  return false;
}

void Machine::execute(FarAddr returnAddress) {
  const Linear back = returnAddress.linear();
  while (!step(back, returnAddress)) {
  }
}

bool Machine::runHostCode(FarAddr returnAddress) {
  // A single step, for a caller that runs the loop itself: true means that control is back and
  // nothing was run.
  return step(returnAddress.linear(), returnAddress);
}

void Machine::stackOverflow() const {
  throw MachineFault("stack overflow at " + formatAddress(regs_.ss, regs_.sp));
}

void Machine::stopNow() {
  // The request is cleared before the throw, so that it stops one run and not the next one as
  // well.
  stopRequested_.store(false, std::memory_order_relaxed);
  throw MachineFault(stopReason_ ? stopReason_() : "the machine was asked to stop");
}

void Machine::tooDeep() {
  throw MachineFault("far calls nested more than " + std::to_string(kMaxCallDepth) + " deep");
}

void Machine::FarCall::wrongReturn(std::uint16_t spExpected, const char* callee) const {
  const Registers& r = machine_.regs();
  // The address is tested first; when it is right, the stack pointer is what differs, and the
  // second message reports it.
  if (r.cs != returnAddress_.segment() || r.ip != returnAddress_.offset()) {
    throw MachineFault(std::string(callee) + " returned to " + here(r) + " instead of " +
                       formatAddress(returnAddress_.segment(), returnAddress_.offset()));
  }
  throw MachineFault(std::string(callee) + " left SP at " + formatAddress(r.ss, r.sp) +
                     "; the caller's stack was at " + formatAddress(r.ss, spExpected));
}

void Machine::terminate(int status) {
  dos_.files().closeFiles();  // DOS closes the files of a process that ends
  // The exception unwinds the host's frames up to runAsProgram. An exit status is one byte: 256
  // becomes 0 and -1 becomes 255.
  throw ProcessExit{status & 0xFF};
}

std::uint16_t Machine::linkedBssOffset() {
  // Rounds up to a multiple of 16: 1234h bytes of data put the BSS at 1240h.
  return static_cast<std::uint16_t>((ProgramImage::linked().size(Section::Data) + 15U) & ~15U);
}

void Machine::loadProgram(const std::vector<std::string>& args) {
  ProgramImage& image = ProgramImage::linked();
  image.seal();
  bssOffset_ = linkedBssOffset();
  // Data, padding and BSS share one segment, so their end may be at most 10000h, which fills it
  // exactly.
  const std::size_t dgroup = sectionBase(Section::Bss).offset() + image.size(Section::Bss);
  if (dgroup > 0x10000U || image.size(Section::Gate) > 0x10000U) {
    throw MachineFault("the program's data does not fit its segment");
  }
  // Fresh sections, as a loader reading the executable again gives them.
  memory_.zero(linearOf(memory_map::kDataSegment, 0), 0x10000U);
  memory_.zero(linearOf(memory_map::kGateSegment, 0),
               (memory_map::kDataSegment - memory_map::kGateSegment) * 16U);
  image.load(memory_, sectionBase(Section::Data), sectionBase(Section::Bss),
             sectionBase(Section::Gate));

  // The PSP starts with INT 20h, as every PSP does.
  memory_.write8(linearOf(memory_map::kProgramPsp, 0), 0xCD);
  memory_.write8(linearOf(memory_map::kProgramPsp, 1), 0x20);

  regs_ = Registers{};
  regs_.cs = memory_map::kProgramCode;
  regs_.ds = memory_map::kDataSegment;
  regs_.es = memory_map::kProgramPsp;
  regs_.ss = memory_map::kStackSegment;
  regs_.sp = memory_map::kStackTop;
  crt_.stdoutBuffer.clear();
  crt_.errnoValue = 0;
  callDepth_ = 0;
  dos_.files().closeFiles();  // a new process starts with the standard devices only

  // The C start-up's argv: the strings, then the vector of far pointers and a null.
  std::size_t bytes = (args.size() + 1) * 4;
  for (const std::string& a : args) {
    bytes += a.size() + 1;
  }
  // The whole block is addressed by 16-bit offsets from one segment, and argc_ is a signed 16-bit
  // count, hence the two limits.
  if (bytes > 0xFFF0U || args.size() > 0x7FFFU) {
    throw MachineFault("the command line does not fit in memory");
  }
  // Rounds up to paragraphs of 16 bytes: the arguments "P" and "AB" need 12 bytes of pointers and
  // 2 + 3 of text, 17 in all, so 2 paragraphs.
  const std::uint16_t block = dos_.allocate(static_cast<std::uint16_t>((bytes + 15) / 16));
  if (block == 0) {
    throw MachineFault("no memory for the command line");
  }
  const FarPtr<FarPtr<char>> vector(block, 0);
  // The text starts right behind the vector and its null entry: with two arguments at offset 12,
  // and the second string follows the first one's ending zero.
  FarPtr<char> text = FarPtr<char>(block, static_cast<std::uint16_t>((args.size() + 1) * 4));
  for (std::size_t i = 0; i < args.size(); ++i) {
    memory_.store((vector + static_cast<std::int32_t>(i)).as<void>(), text);
    memory_.writeText(text, args[i]);
    memory_.write8((text + static_cast<std::int32_t>(args[i].size())).linear(), 0);
    text = text + static_cast<std::int32_t>(args[i].size() + 1);
  }
  memory_.store((vector + static_cast<std::int32_t>(args.size())).as<void>(), FarPtr<char>());
  argc_ = static_cast<std::int16_t>(args.size());
  argv_ = vector;
  programLoaded_ = true;
}

RunResult Machine::runAsProgram(const std::function<void()>& body) {
  if (!programLoaded_) {
    throw MachineFault("no program is loaded");
  }
  makeCurrent();
  // The program's accesses are watched while it runs; what it did last is judged at its end.
  MisuseWatch* const outer = memory_.watch();
  // The previous watch is kept and put back on every way out, so a run started inside another does
  // not end the outer one's watching.
  memory_.setWatch(misuse_.enabled() ? &misuse_ : nullptr);
  struct Unwatch {
    Memory& memory;
    MisuseWatch* outer;
    ~Unwatch() { memory.setWatch(outer); }
  } unwatch{memory_, outer};
  try {
    body();
    misuse_.settle(memory_, nullptr);
  } catch (const ProcessExit& exit) {
    // A process that has ended must be loaded again before it can run. A body that merely returns
    // leaves the program loaded, so more of it can be run, and a MachineFault passes through to
    // the caller.
    programLoaded_ = false;
    misuse_.settle(memory_, nullptr);
    return RunResult{true, exit.status};
  }
  return RunResult{false, 0};
}

RunResult Machine::runProgram(ProgramEntry entry) {
  // The entry's return value goes to crt::exit, as C does with the value main returns.
  return runAsProgram([this, entry] { crt::exit(entry(argc_, argv_)); });
}

FarAddr Machine::allocateStack(std::uint16_t bytes) {
  // A request larger than SP is refused before the subtraction, so SP cannot wrap round to the top
  // of the segment.
  if (regs_.sp < bytes || regs_.sp - bytes < memory_map::kStackLimit) {
    throw MachineFault("stack overflow at " + formatAddress(regs_.ss, regs_.sp));
  }
  regs_.sp = static_cast<std::uint16_t>(regs_.sp - bytes);
  return stackPointer();
}

void Machine::releaseStack(FarAddr at, std::uint16_t bytes) {
  // SP is set from the block's own address, which also drops whatever was allocated after it.
  // Blocks are therefore released last first, with the size they were allocated with.
  regs_.sp = static_cast<std::uint16_t>(at.offset() + bytes);
}

}  // namespace machine

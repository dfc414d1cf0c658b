// The real-mode DOS machine: memory, registers and stack, interrupt vectors, host traps, DOS,
// and the program loaded into it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/display.h"
#include "machine/dos.h"
#include "machine/far_ptr.h"
#include "machine/memory.h"
#include "machine/memory_map.h"
#include "machine/misuse.h"
#include "machine/paragraphs.h"
#include "machine/registers.h"
#include "machine/traps.h"

namespace machine {

// The process ended (DOS function 4Ch). Thrown through the program back to whoever runs it;
// not an error, so it does not derive from std::exception.
struct ProcessExit {
  int status;
};

// How a run of the program ended.
struct RunResult {
  bool exited = false;  // the process ended through DOS; otherwise the body returned
  int status = 0;       // the return code, when it exited
};

// State of the C library that is not in the program's memory: the buffer of standard output,
// errno, and what tests inject.
struct CrtState {
  static constexpr std::size_t kStdoutBuffer = 512;
  std::string stdoutBuffer;
  int errnoValue = 0;
  std::map<int, std::string> errorTexts;  // replaces strerror's text for a number
};

enum class Section : std::uint8_t { Data, Bss, Gate };

class Machine {
 public:
  explicit Machine(Console::Mode consoleMode = Console::Mode::Capture);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine the program runs on now: the one made current last (a new machine makes itself
  // current).
  static Machine& current() {
    if (current_ == nullptr) [[unlikely]] {
      detail::noMachineRunning();
    }
    return *current_;
  }
  static bool hasCurrent() { return current_ != nullptr; }
  void makeCurrent() {
    current_ = this;
    detail::currentMemory = &memory_;
  }

  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  Registers& regs() { return regs_; }
  const Registers& regs() const { return regs_; }
  TrapTable& traps() { return traps_; }
  // The checks for the program's own bugs (misuse.h); they watch while the program runs.
  MisuseWatch& misuse() { return misuse_; }
  Console& console() { return console_; }
  Dos& dos() { return dos_; }
  const Dos& dos() const { return dos_; }
  CrtState& crt() { return crt_; }
  // The memory that resident programs take for themselves before the program is loaded.
  ParagraphAllocator& residentMemory() { return resident_; }
  // How the display controller lays out the picture in the display memory (landscape at
  // power-on). Whoever changes it also redraws: the bytes stay as they are.
  const DisplayLayout& displayLayout() const { return displayLayout_; }
  void setDisplayLayout(const DisplayLayout& layout) { displayLayout_ = layout; }

  // Power on: memory and registers cleared, the vector table, DOS and the program's return
  // points installed. Resident programs install themselves after this and before the program
  // is loaded.
  void boot();

  // The interrupt vector table, read and written as memory.
  FarAddr vector(std::uint8_t number) const;
  void setVector(std::uint8_t number, FarAddr handler);

  // Words on the stack at SS:SP.
  void push(std::uint16_t word) {
    if (regs_.sp < 2 || (regs_.ss == memory_map::kStackSegment &&
                         regs_.sp < memory_map::kStackLimit + 2)) [[unlikely]] {
      stackOverflow();
    }
    regs_.sp = static_cast<std::uint16_t>(regs_.sp - 2);
    memory_.storeOwn(stackPointer(), word);
  }
  std::uint16_t pop() {
    const auto word = memory_.loadOwn<std::uint16_t>(stackPointer());
    regs_.sp = static_cast<std::uint16_t>(regs_.sp + 2);
    return word;
  }
  FarAddr stackPointer() const { return FarAddr(regs_.ss, regs_.sp); }
  // The word at SS:SP + byteOffset, without popping.
  std::uint16_t peek(std::uint16_t byteOffset) const {
    return memory_.loadOwn<std::uint16_t>(stackPointer().byteOffset(byteOffset));
  }

  // Control transfers of real-mode code.
  // Jumps to target and runs until control comes back to the far return address that is on
  // top of the stack now: what a jump into code that ends with a far return does.
  void jumpFar(FarAddr target);
  // RETF n: pops the return address, then removes n bytes of arguments.
  void returnFar(std::uint16_t argumentBytes = 0) {
    regs_.ip = pop();
    regs_.cs = pop();
    regs_.sp = static_cast<std::uint16_t>(regs_.sp + argumentBytes);
  }
  // IRET: pops the return address and the flags.
  void returnFromInterrupt();
  // INT n from the program: runs the handler the vector points at until it returns.
  void interrupt(std::uint8_t number);

  // For a CPU outside the machine (an emulator running real code in this memory):
  // What the CPU does on INT n: pushes FLAGS, CS and IP, clears IF and TF, and loads CS:IP from
  // the vector. Nothing runs yet.
  void deliverInterrupt(std::uint8_t number);
  // One step of what a jump into code does, once control has reached host code: true when
  // CS:IP is returnAddress (the call in progress has returned); otherwise runs the host trap at
  // CS:IP, faulting as a jump does when there is none, when it is another call's return point,
  // or when it does not transfer control.
  bool runHostCode(FarAddr returnAddress);

  // The program's side of a far call into real-mode code: the return address it pushes (a
  // return point in the program's code segment), and the check that control came back to it.
  class FarCall {
   public:
    explicit FarCall(Machine& machine)
        : machine_(machine), returnAddress_(machine.acquireReturnPoint()) {
      machine_.push(returnAddress_.segment());
      machine_.push(returnAddress_.offset());
    }
    ~FarCall() { machine_.releaseReturnPoint(); }
    FarCall(const FarCall&) = delete;
    FarCall& operator=(const FarCall&) = delete;
    FarAddr returnAddress() const { return returnAddress_; }
    // Faults unless CS:IP is the return address and SP is spExpected.
    void returned(std::uint16_t spExpected, const char* callee) const {
      const Registers& r = machine_.regs();
      if (r.cs != returnAddress_.segment() || r.ip != returnAddress_.offset() || r.sp != spExpected)
          [[unlikely]] {
        wrongReturn(spExpected, callee);
      }
    }

   private:
    [[noreturn]] void wrongReturn(std::uint16_t spExpected, const char* callee) const;
    Machine& machine_;
    FarAddr returnAddress_;
  };

  // DOS function 4Ch: the process ends with status & 0xFF.
  [[noreturn]] void terminate(int status);

  // The program: its sections laid out, its command line built into its PSP (argv[0] is the
  // program's path, a DOS path as DOS gives it), DS, SS and SP set. Every static of the program
  // gets its initial value.
  void loadProgram(const std::vector<std::string>& args);
  bool programLoaded() const { return programLoaded_; }
  // Runs body as the program, until it returns or the process ends.
  RunResult runAsProgram(const std::function<void()>& body);
  // Runs the program's main with argc and argv as the C start-up gives them; a main that
  // returns ends the process through exit with its result.
  using ProgramEntry = std::int16_t (*)(std::int16_t argc, FarPtr<FarPtr<char>> argv);
  RunResult runProgram(ProgramEntry entry);

  std::int16_t argc() const { return argc_; }
  FarPtr<FarPtr<char>> argv() const { return argv_; }

  // Where a program section starts, once the program is loaded.
  FarAddr sectionBase(Section section) const {
    switch (section) {
      case Section::Data:
        return FarAddr(memory_map::kDataSegment, 0);
      case Section::Bss:
        return FarAddr(memory_map::kDataSegment, bssOffset());
      case Section::Gate:
        break;
    }
    return FarAddr(memory_map::kGateSegment, 0);
  }

  // The program's stack: locals whose address goes to a service live here.
  FarAddr allocateStack(std::uint16_t bytes);
  void releaseStack(FarAddr at, std::uint16_t bytes);

  // Asks the running program to stop, from another thread (a watchdog): at the next call it
  // makes (a service, DOS) the machine faults, with what reason() says then, on the machine's
  // own thread. A program that makes no call is not reached by it. boot() takes the request
  // back.
  void requestStop() { stopRequested_.store(true, std::memory_order_relaxed); }
  void setStopReason(std::function<std::string()> reason) { stopReason_ = std::move(reason); }

 private:
  void execute(FarAddr returnAddress);
  bool step(Linear back, FarAddr returnAddress);
  FarAddr acquireReturnPoint() {
    if (callDepth_ >= kMaxCallDepth) [[unlikely]] {
      tooDeep();
    }
    const FarAddr at(memory_map::kProgramCode,
                     static_cast<std::uint16_t>(kFirstReturnPoint + 2 * callDepth_));
    ++callDepth_;
    return at;
  }
  void releaseReturnPoint() {
    if (callDepth_ > 0) {
      --callDepth_;
    }
  }
  // Where the zeroed data starts in DGROUP: after the initialised data, on a paragraph.
  std::uint16_t bssOffset() const {
    return bssOffset_ >= 0 ? static_cast<std::uint16_t>(bssOffset_) : linkedBssOffset();
  }
  static std::uint16_t linkedBssOffset();
  [[noreturn]] void stackOverflow() const;
  [[noreturn]] static void tooDeep();
  [[noreturn]] void stopNow();

  static constexpr int kMaxCallDepth = 64;
  static constexpr std::uint16_t kFirstReturnPoint = 0x0010;
  // The machine the program's code runs on. The program reaches its memory through far
  // pointers that name no machine, as real code names no computer; this is that one machine.
  static inline Machine* current_ = nullptr;

  Memory memory_;
  MisuseWatch misuse_;
  Registers regs_;
  TrapTable traps_;
  Console console_;
  Dos dos_;
  ParagraphAllocator resident_;
  CrtState crt_;
  DisplayLayout displayLayout_;
  bool programLoaded_ = false;
  std::atomic<bool> stopRequested_{false};
  std::function<std::string()> stopReason_;
  int callDepth_ = 0;
  std::int32_t bssOffset_ = -1;  // -1 until a program is loaded
  std::int16_t argc_ = 0;
  FarPtr<FarPtr<char>> argv_;
};

}  // namespace machine

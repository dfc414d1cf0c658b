// Checks for the program's own bugs. The machine knows whether the program runs or a resident
// program or DOS answers a call (a host trap runs), so it can tell:
//   - the program's writes, outside calls, into the vector table and into the memory that a
//     resident program watches (the environment's records), apart from the bytes that the
//     resident program lets the program write in place;
//   - the program's reads through a null far pointer (segment 0, the first 1 KiB);
//   - a call that reads or writes through a null pointer it was handed.
// Each finding is one line for standard error; strict, the first one is a machine fault.
//
// Cost: the memory path asks one question of every access while the program runs (does it touch
// the watched ranges?); an access that does has its bytes kept, and the kept bytes are compared
// when control next passes to a call or the program's run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine/far_ptr.h"

namespace machine {

class Memory;

// What a resident program tells the checks about the memory it watches. The environment is one.
class MisuseObserver {
 public:
  virtual ~MisuseObserver() = default;
  // Whether the program may write this byte in place (a field that a library is meant to patch).
  virtual bool writable(Linear at) const = 0;
  // What lives at the address, in words ("form 0x1000 'Main_FRM', FORMTYPE.formVisible"); empty
  // when the observer does not know.
  virtual std::string describe(Linear at) const = 0;
  // The name of the call that the trap named trap answered, for a finding made during it
  // ("WININVERTRECTANGLE" for the environment's service entry); empty to use the trap's name.
  virtual std::string callNow(const std::string& trap) const = 0;
  // Where the program is: "last service FRMGETFORMPTR, handling ctlSelectEvent (data1 0x1001)".
  virtual std::string situation() const = 0;
  // Every finding, as its line, for the observer's own record (the environment's trace).
  virtual void reported(const std::string& line) = 0;
};

class MisuseWatch {
 public:
  // The vector table, and the reads of it that are the gate's locator's, not a null pointer's:
  // the vectors 60h to 67h, and the signature where a null vector points (0000:0004 to
  // 0000:000F, which the locator compares a byte at a time).
  static constexpr std::uint32_t kVectorTableEnd = 0x400;
  static constexpr std::uint32_t kLocatorFirst = 0x60 * 4, kLocatorEnd = 0x68 * 4;
  static constexpr std::uint32_t kNullSignatureFirst = 4, kNullSignatureEnd = 16;

  MisuseWatch();

  // Whether the checks run at all (on by default).
  bool enabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  // Strict: the first finding is a machine fault instead of a line.
  bool strict() const { return strict_; }
  void setStrict(bool on) { strict_ = on; }
  // Where the lines go (standard error by default).
  void setOutput(std::function<void(const std::string&)> output) { output_ = std::move(output); }
  void setObserver(MisuseObserver* observer) { observer_ = observer; }
  MisuseObserver* observer() const { return observer_; }

  // The memory that a resident program keeps for its records: [first, end).
  void watchRecords(Linear first, Linear end);
  Linear recordsFirst() const { return recordsFirst_; }
  Linear recordsEnd() const { return recordsEnd_; }

  // The findings so far, each once, in the order found.
  const std::vector<std::string>& findings() const { return findings_; }
  // Findings seen again after their first line (not written again).
  std::size_t repeats() const { return repeats_; }
  // A fresh machine: no findings, nothing kept, no resident program.
  void reset();

  // --- for the machine and its memory ---
  // An access of n bytes at seg:off that touches the watched ranges; inCall while a trap runs.
  void noteAccess(Memory& memory, FarAddr at, std::size_t n, bool inCall);
  // Compares what was kept with memory now and reports what changed, naming callName (the call
  // that was answering, or empty) for what was kept during a call; then keeps nothing.
  void settle(Memory& memory, const char* callName) {
    if (!kept_.empty()) [[unlikely]] {
      settleKept(memory, callName);
    }
  }

 private:
  struct Kept {
    FarAddr at;
    std::uint32_t size;
    std::uint32_t pool;  // where its bytes start in pool_
    bool inCall;
  };
  void settleKept(Memory& memory, const char* callName);
  void report(const std::string& what, Linear at, std::size_t bytes);

  bool enabled_ = true;
  bool strict_ = false;
  std::function<void(const std::string&)> output_;
  MisuseObserver* observer_ = nullptr;
  Linear recordsFirst_, recordsEnd_;
  std::vector<Kept> kept_;
  std::vector<std::uint8_t> pool_;
  std::vector<std::string> findings_;
  std::set<std::pair<std::string, std::uint32_t>> seen_;
  std::size_t repeats_ = 0;
};

// What lives in the vector table at a linear address below 400h: "vector 21h".
std::string describeVector(Linear at);

}  // namespace machine

// What the environment's fuzz targets share: a machine with the environment resident and a
// program loaded, booted afresh for every input, and services called as the gate calls them,
// with whatever argument words and pointers a target puts on the stack.
//
// The environment must never fault the host: a service either answers (the stack balanced, the
// return address reached) or the machine reports that an argument named memory it cannot
// reach (a record that runs past the end of its segment, a text with no end). Anything else (an
// exception of another kind, an unbalanced stack, a write into the vector table through a null
// pointer) is a fault of the environment: the target aborts, and libFuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/input.h"
#include "device/input_list.h"
#include "gate/protocol.h"
#include "machine/machine.h"
#include "scribant/environment.h"
#include "scribant/rsc/model.h"

namespace fuzz {

// Reads the bytes of an input front to back; past the end every read gives 0.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
  bool empty() const { return at_ >= data_.size(); }
  std::uint8_t byte() { return at_ < data_.size() ? data_[at_++] : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
  std::uint32_t dword() { return word() | std::uint32_t{word()} << 16; }
  // Up to n bytes, fewer at the end.
  std::span<const std::uint8_t> take(std::size_t n);

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

// Set FUZZ_VERBOSE to see every call a target makes, with its arguments, on standard error.
class World {
 public:
  // Memory that a target fills and points arguments into.
  static constexpr std::uint16_t kScratch = 0x5000;
  static constexpr std::uint16_t kScratchBytes = 0x1000;

  World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // A fresh machine: the environment resident, the program loaded and initialised, the device
  // empty, the scratch memory zero.
  void reboot();

  machine::Machine& machine() { return m_; }
  scribant::Environment& env() { return *env_; }
  // The pen and keys of a run: the inputs given, one each time the environment asks, then none.
  device::InputList& device() { return device_; }

  // Opens a decoded resource file in the environment, as RSCOPENRESOURCEFILE does.
  void open(const scribant::rsc::ResourceFile& file);

  // Calls the service with the arguments (each a 32-bit value: a word slot takes the low word,
  // a far pointer or double word all of it, segment high) and CX as given (3 is the gate's
  // calling level). True when it answered; false when the machine reported memory that an
  // argument named, after which the state is not to be trusted: the input ends there.
  bool call(const gate::ServiceSignature& s, const std::vector<std::uint32_t>& args,
            std::uint16_t cx = 3);
  bool call(const char* name, const std::vector<std::uint32_t>& args);
  // A call whose arguments are sound: the machine must not stop.
  void mustCall(const gate::ServiceSignature& s, const std::vector<std::uint32_t>& args);
  void mustCall(const char* name, const std::vector<std::uint32_t>& args);
  // Whether a call must leave the vector table as it was unless an argument points into it (on
  // after a reboot). A target turns it off once it has handed a service a pointer into the
  // environment's own records: a write through it may leave a record's pointer anywhere, the
  // vector table too, as the program's own such write would.
  void checkVectors(bool on) { checkVectors_ = on; }
  // AX and DX as the last call left them.
  std::uint16_t ax() const { return m_.regs().ax; }
  std::uint32_t dxax() const { return std::uint32_t{m_.regs().dx} << 16 | m_.regs().ax; }

 private:
  machine::Machine m_;
  std::unique_ptr<scribant::Environment> env_;
  device::InputList device_{{}, device::InputList::Times::Stamped};
  bool verbose_;                       // FUZZ_VERBOSE set: every call on standard error
  std::vector<std::uint8_t> vectors_;  // the vector table as the environment left it
  bool checkVectors_ = true;
};

// A far pointer as an argument value.
inline std::uint32_t pointer(machine::FarAddr p) {
  return std::uint32_t{p.segment()} << 16 | p.offset();
}

// Stops the target: a fault of the code under test, with what was found.
[[noreturn]] void fault(const std::string& what);

}  // namespace fuzz

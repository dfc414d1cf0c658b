// The gate assembled for the 8086 (gate.asm), loaded into the program's memory and run on the
// emulated CPU: a test makes far calls to its entries through its driver, with the words an
// 8086 caller pushes, and reads what the driver recorded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cpu.h"
#include "machine/machine.h"

namespace cross {

// The assembled image (generated from gate.asm at build time).
std::span<const std::uint8_t> assembledGate();

// The registers the driver saw as it was entered and after the call.
struct DriverRecord {
  std::uint16_t axBefore = 0, dxBefore = 0, spBefore = 0, dsBefore = 0;
  std::uint16_t axAfter = 0, dxAfter = 0, spAfter = 0, dsAfter = 0;
};

// What the driver loads into the other registers just before the call.
struct CallRegisters {
  std::uint16_t bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, es = 0;
};

class AssemblyGate {
 public:
  static constexpr std::size_t kMaxWords = 24;

  // Loads the image at segment:0 of the machine's memory (the caller gives it room there).
  AssemblyGate(machine::Machine& m, std::uint16_t segment);

  // Where an exported name lies; faults when the image does not export it.
  machine::FarAddr address(const std::string& name) const;
  bool exports(const std::string& name) const { return exports_.count(name) != 0; }

  // A far call to the entry, with `words` pushed first to last, through the driver.
  DriverRecord call(const std::string& entry, const std::vector<std::uint16_t>& words,
                    const CallRegisters& registers = {});

  RealModeCpu& cpu() { return *cpu_; }

 private:
  machine::Machine& m_;
  std::uint16_t segment_;
  std::map<std::string, std::uint16_t> exports_;
  std::unique_ptr<RealModeCpu> cpu_;
};

}  // namespace cross

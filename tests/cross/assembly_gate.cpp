/*
 * Puts the assembled gate into the machine's memory and calls its entries through the driver
 * within it. The export list at the front of the image gives the offsets by which everything else
 * is found. Each call stores its target, words and registers at exported addresses, runs the
 * driver on the emulated CPU and reads back the record it left.
 */
#include "assembly_gate.h"

namespace cross {

namespace {

using machine::FarAddr;
using machine::MachineFault;

// The image's export list: a NUL-terminated name and a word offset each, an empty name last.
std::map<std::string, std::uint16_t> readExports(std::span<const std::uint8_t> image) {
  std::map<std::string, std::uint16_t> out;
  std::size_t at = 0;
  for (;;) {
    std::string name;
    while (at < image.size() && image[at] != 0) {
      name.push_back(static_cast<char>(image[at++]));
    }
    if (at >= image.size()) {
      throw MachineFault("the assembled gate's export list has no end");
    }
    ++at;
    if (name.empty()) {
      return out;
    }
    if (at + 2 > image.size()) {
      throw MachineFault("the assembled gate's export of " + name + " has no offset");
    }
    // The low byte comes first: 0x34, 0x12 gives 0x1234.
    out[name] = static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8));
    at += 2;
  }
}

}  // namespace

// The exports are read before the copy, so a malformed list throws with the machine's memory still
// untouched.
AssemblyGate::AssemblyGate(machine::Machine& m, std::uint16_t segment)
    : m_(m), segment_(segment), exports_(readExports(assembledGate())) {
  const std::span<const std::uint8_t> image = assembledGate();
  const machine::Linear start = machine::linearOf(segment, 0);
  auto bytes = m.memory().bytes(start, image.size());
  std::copy(image.begin(), image.end(), bytes.begin());
  cpu_ = std::make_unique<RealModeCpu>(m, start, static_cast<std::uint32_t>(image.size()));
}

FarAddr AssemblyGate::address(const std::string& name) const {
  const auto it = exports_.find(name);
  if (it == exports_.end()) {
    throw MachineFault("the assembled gate has no " + name);
  }
  // An export's offset serves unchanged as the segment's offset because the image is loaded at
  // offset 0.
  return FarAddr(segment_, it->second);
}

DriverRecord AssemblyGate::call(const std::string& entry, const std::vector<std::uint16_t>& words,
                                const CallRegisters& registers) {
  // Checked before the first store, so a refused call changes nothing in memory.
  if (words.size() > kMaxWords) {
    throw MachineFault("the driver pushes at most " + std::to_string(kMaxWords) + " words");
  }
  machine::Memory& mem = m_.memory();
  const FarAddr target = address(entry);
  mem.store(address("callTarget"), target);
  mem.store(address("callCount"), static_cast<std::uint16_t>(words.size()));
  for (std::size_t i = 0; i < words.size(); ++i) {
    mem.store(address("callWords").byteOffset(static_cast<std::int32_t>(2 * i)), words[i]);
  }
  // The order fixes where each register lies: bx at byte 0 of presets, es at byte 12.
  const std::uint16_t presets[] = {registers.bx, registers.cx, registers.dx, registers.si,
                                   registers.di, registers.bp, registers.es};
  for (std::size_t i = 0; i < std::size(presets); ++i) {
    mem.store(address("presets").byteOffset(static_cast<std::int32_t>(2 * i)), presets[i]);
  }
  cpu_->callFar(address("driver"));
  const FarAddr r = address("recorded");
  // Word i lies 2 * i bytes in, in the order of DriverRecord's fields, so axAfter is word 4, at
  // byte 8.
  auto word = [&](int i) { return mem.load<std::uint16_t>(r.byteOffset(2 * i)); };
  return DriverRecord{word(0), word(1), word(2), word(3), word(4), word(5), word(6), word(7)};
}

}  // namespace cross

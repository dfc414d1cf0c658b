#include "cpu.h"

#include <unicorn/unicorn.h>

#include <utility>

namespace cross {

namespace {

using machine::FarAddr;
using machine::MachineFault;

// A loop in real code that never reaches host code is a fault, not a hang.
constexpr std::uint64_t kMaxInstructions = 1'000'000;

struct RegisterPair {
  int id;
  std::uint16_t machine::Registers::*field;
};

// Every register but CS and IP, which begin each run, and FLAGS, which is 16 of 32 bits.
constexpr RegisterPair kRegisters[] = {
    {UC_X86_REG_AX, &machine::Registers::ax}, {UC_X86_REG_BX, &machine::Registers::bx},
    {UC_X86_REG_CX, &machine::Registers::cx}, {UC_X86_REG_DX, &machine::Registers::dx},
    {UC_X86_REG_SI, &machine::Registers::si}, {UC_X86_REG_DI, &machine::Registers::di},
    {UC_X86_REG_BP, &machine::Registers::bp}, {UC_X86_REG_SP, &machine::Registers::sp},
    {UC_X86_REG_DS, &machine::Registers::ds}, {UC_X86_REG_ES, &machine::Registers::es},
    {UC_X86_REG_SS, &machine::Registers::ss},
};

void check(uc_err err, const char* what) {
  if (err != UC_ERR_OK) {
    throw MachineFault(std::string("the emulated CPU: ") + what + ": " + uc_strerror(err));
  }
}

}  // namespace

// Before each instruction: control outside the code stops the emulator before it runs there.
void RealModeCpu::onCode(uc_engine* uc, std::uint64_t address, std::uint32_t, void* self) {
  RealModeCpu& cpu = *static_cast<RealModeCpu*>(self);
  if (!cpu.inCode(address)) {
    cpu.stop_.leftCode = true;
    cpu.stop_.at = address;
    uc_emu_stop(uc);
  }
}

// INT n (and the CPU's own exceptions): stop, and let the machine deliver it.
void RealModeCpu::onInterrupt(uc_engine* uc, std::uint32_t number, void* self) {
  static_cast<RealModeCpu*>(self)->stop_.interrupt = number;
  uc_emu_stop(uc);
}

RealModeCpu::RealModeCpu(machine::Machine& m, machine::Linear codeStart, std::uint32_t codeBytes)
    : m_(m), codeStart_(codeStart.value()), codeBytes_(codeBytes) {
  check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "opening it");
  const std::span<std::uint8_t> arena = m.memory().arena();
  uc_err err = uc_mem_map_ptr(uc_, 0, arena.size(), UC_PROT_ALL, arena.data());
  uc_hook code = 0;
  uc_hook interrupt = 0;
  if (err == UC_ERR_OK) {
    err = uc_hook_add(uc_, &code, UC_HOOK_CODE, reinterpret_cast<void*>(&onCode), this, 1, 0);
  }
  if (err == UC_ERR_OK) {
    err = uc_hook_add(uc_, &interrupt, UC_HOOK_INTR, reinterpret_cast<void*>(&onInterrupt), this, 1,
                      0);
  }
  if (err != UC_ERR_OK) {
    uc_close(uc_);
    check(err, "mapping the machine's memory");
  }
}

RealModeCpu::~RealModeCpu() {
  uc_close(uc_);
}

void RealModeCpu::callFar(FarAddr target) {
  machine::Machine::FarCall call(m_);
  m_.regs().cs = target.segment();
  m_.regs().ip = target.offset();
  for (;;) {
    const machine::Registers& r = m_.regs();
    if (inCode(machine::linearOf(r.cs, r.ip).value())) {
      emulate();
    } else if (m_.runHostCode(call.returnAddress())) {
      return;
    }
  }
}

void RealModeCpu::emulate() {
  toEmulator();
  // The host may have changed the code since it last ran: translate it afresh.
  check(uc_ctl_remove_cache(uc_, codeStart_, codeStart_ + codeBytes_), "forgetting old code");
  stop_ = Stop{};
  const machine::Registers& r = m_.regs();
  const uc_err err = uc_emu_start(uc_, machine::linearOf(r.cs, r.ip).value(), ~std::uint64_t{0}, 0,
                                  kMaxInstructions);
  fromEmulator();
  if (stop_.leftCode) {
    // Stopped before an instruction, the emulator gives its linear address as EIP.
    m_.regs().ip = static_cast<std::uint16_t>(stop_.at - std::uint64_t{m_.regs().cs} * 16U);
  }
  if (err != UC_ERR_OK) {
    fault(std::string("stopped: ") + uc_strerror(err));
  }
  if (stop_.interrupt) {
    m_.deliverInterrupt(static_cast<std::uint8_t>(*stop_.interrupt));
  } else if (!stop_.leftCode) {
    fault("ran " + std::to_string(kMaxInstructions) +
          " instructions without reaching host code or leaving the code");
  }
}

void RealModeCpu::toEmulator() {
  machine::Registers& r = m_.regs();
  // CS first: in real mode each segment register also loads its base.
  std::uint16_t cs = r.cs;
  check(uc_reg_write(uc_, UC_X86_REG_CS, &cs), "writing CS");
  for (const RegisterPair& p : kRegisters) {
    std::uint16_t value = r.*p.field;
    check(uc_reg_write(uc_, p.id, &value), "writing a register");
  }
  std::uint16_t ip = r.ip;
  check(uc_reg_write(uc_, UC_X86_REG_IP, &ip), "writing IP");
  std::uint32_t eflags = r.flags | 0x0002U;
  check(uc_reg_write(uc_, UC_X86_REG_EFLAGS, &eflags), "writing FLAGS");
}

void RealModeCpu::fromEmulator() {
  machine::Registers& r = m_.regs();
  for (const RegisterPair& p : kRegisters) {
    std::uint16_t value = 0;
    check(uc_reg_read(uc_, p.id, &value), "reading a register");
    r.*p.field = value;
  }
  std::uint16_t cs = 0;
  std::uint16_t ip = 0;
  std::uint32_t eflags = 0;
  check(uc_reg_read(uc_, UC_X86_REG_CS, &cs), "reading CS");
  check(uc_reg_read(uc_, UC_X86_REG_IP, &ip), "reading IP");
  check(uc_reg_read(uc_, UC_X86_REG_EFLAGS, &eflags), "reading FLAGS");
  r.cs = cs;
  r.ip = ip;
  r.flags = static_cast<std::uint16_t>(eflags);
}

void RealModeCpu::fault(const std::string& what) const {
  const machine::Registers& r = m_.regs();
  throw MachineFault("the CPU at " + machine::formatAddress(r.cs, r.ip) + " " + what);
}

}  // namespace cross

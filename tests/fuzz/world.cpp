/*
 * Makes service calls on a simulated machine and aborts the run when one goes wrong. A target
 * calls reboot() and then open() for each input, so nothing carries over from the last one, and
 * then makes its calls. Lookups by name end in the one call() that pushes the arguments, jumps to
 * the environment's entry point and compares the vector table with the copy kept since the
 * previous call. Only a machine fault about memory comes back as false; other faults, exceptions
 * and a process exit abort.
 */
#include "world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "machine/fault.h"

namespace fuzz {

// Near the end of the input the part is shorter than asked: with 10 bytes left, take(64) gives
// those 10 and the next take gives none. The result is a view into the input, not a copy.
std::span<const std::uint8_t> Bytes::take(std::size_t n) {
  const std::size_t k = at_ < data_.size() ? std::min(n, data_.size() - at_) : 0;
  const auto part = data_.subspan(std::min(at_, data_.size()), k);
  at_ += k;
  return part;
}

void fault(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

namespace {

// 256 real-mode interrupt vectors of 4 bytes each.
constexpr std::uint32_t kVectorTableBytes = 0x400;

// The machine's reports about memory that a service was pointed at: what a real machine would
// answer with a general protection fault, and the simulator with "the machine stopped".
bool aboutArgumentMemory(const machine::MachineFault& e) {
  // The match is on message text, so rewording these messages in the machine would turn a
  // tolerated fault into an abort.
  const std::string_view what = e.what();
  return what.find("memory access of") != std::string_view::npos ||
         what.find("has no terminating NUL") != std::string_view::npos;
}

// A service may write where a non-null pointer argument points, the vector table too: that is
// the caller's doing. The table must stay as it was when no argument points into it.
bool pointsBelowVectorEnd(const gate::ServiceSignature& s, const std::vector<std::uint32_t>& args) {
  for (std::size_t i = 0; i < s.argCount && i < args.size(); ++i) {
    // Null is passed over although address 0 lies in the table, so a service that writes through a
    // null pointer is still caught.
    if (s.args[i] != gate::ArgKind::FarPointer || args[i] == 0) {
      continue;
    }
    const machine::FarAddr p(static_cast<std::uint16_t>(args[i] >> 16),
                             static_cast<std::uint16_t>(args[i]));
    // For example, 0x00300010 is 0030:0010, linear 0x310, inside the table; 0040:0000 is 0x400,
    // just past it.
    if (p.linear().value() < kVectorTableBytes) {
      return true;
    }
  }
  return false;
}

}  // namespace

World::World()
    : m_(machine::Console::Mode::Capture), verbose_(std::getenv("FUZZ_VERBOSE") != nullptr) {
  m_.misuse().setOutput([this](const std::string& line) {
    if (verbose_) {
      std::fprintf(stderr, "fuzz: %s\n", line.c_str());
    }
  });
  reboot();
}

void World::reboot() {
  // An empty copy turns the comparison in call() off, so PADINITIALIZE below may change the table
  // before it is recorded.
  vectors_.clear();
  checkVectors_ = true;
  env_.reset();  // its service entry goes before the new one is installed
  m_.boot();
  env_ = std::make_unique<scribant::Environment>(m_);
  env_->trace().setKeep(false);
  device_.set({});
  env_->attach(&device_);
  m_.loadProgram({"C:\\FUZZ.EXE"});
  call("PADINITIALIZE", {});
  const auto table = m_.memory().bytes(machine::Linear(0), kVectorTableBytes);
  vectors_.assign(table.begin(), table.end());
}

// The environment gets its own copy, so a target can open one decoded file again for every input.
void World::open(const scribant::rsc::ResourceFile& file) {
  env_->openResourceFile(std::make_unique<scribant::rsc::ResourceFile>(file), "C:\\FUZZ.RSC");
}

namespace {

const gate::ServiceSignature& service(const char* name) {
  const gate::ServiceSignature* s = gate::findService(name);
  if (s == nullptr) {
    fault(std::string("no service ") + name);
  }
  return *s;
}

}  // namespace

bool World::call(const char* name, const std::vector<std::uint32_t>& args) {
  return call(service(name), args);
}

void World::mustCall(const gate::ServiceSignature& s, const std::vector<std::uint32_t>& args) {
  if (!call(s, args)) {
    fault(std::string(s.name) + ": the machine stopped on sound arguments");
  }
}

void World::mustCall(const char* name, const std::vector<std::uint32_t>& args) {
  mustCall(service(name), args);
}

bool World::call(const gate::ServiceSignature& s, const std::vector<std::uint32_t>& args,
                 std::uint16_t cx) {
  if (verbose_) {
    std::fprintf(stderr, "fuzz: %s", s.name);
    for (std::size_t i = 0; i < s.argCount; ++i) {
      std::fprintf(stderr, " %08X", i < args.size() ? args[i] : 0U);
    }
    std::fprintf(stderr, " CX=%u\n", cx);
  }
  const std::uint16_t sp = m_.regs().sp;
  for (std::size_t i = 0; i < s.argCount; ++i) {
    // Arguments left out are passed as 0.
    const std::uint32_t v = i < args.size() ? args[i] : 0;
    if (gate::slotBytes(s.args[i]) == 4) {
      // The high word goes first because the stack grows down: 0x12345678 is pushed as 0x1234,
      // then 0x5678, and lies in memory as a little-endian doubleword.
      m_.push(static_cast<std::uint16_t>(v >> 16));
    }
    m_.push(static_cast<std::uint16_t>(v));
  }
  try {
    machine::Machine::FarCall farCall(m_);
    m_.regs().ax = s.number;
    m_.regs().cx = cx;
    try {
      m_.jumpFar(env_->entryPoint());
    } catch (const machine::MachineFault& e) {
      if (aboutArgumentMemory(e)) {
        return false;
      }
      // Goes to the outer handler, which aborts with the service's name.
      throw;
    }
    farCall.returned(sp, s.name);
    if (!vectors_.empty()) {
      const auto table = m_.memory().bytes(machine::Linear(0), kVectorTableBytes);
      if (!checkVectors_ || pointsBelowVectorEnd(s, args)) {
        // The table as it now stands becomes the reference, so a permitted write is not blamed on
        // the next call.
        vectors_.assign(table.begin(), table.end());
      } else if (const auto at = std::mismatch(table.begin(), table.end(), vectors_.begin()).first;
                 at != table.end()) {
        fault(std::string(s.name) + ": wrote into the vector table at " +
              machine::formatAddress(0, static_cast<unsigned>(at - table.begin())));
      }
    }
  } catch (const machine::MachineFault& e) {
    fault(std::string(s.name) + ": the machine stopped: " + e.what());
  } catch (const std::exception& e) {
    fault(std::string(s.name) + ": " + e.what());
  } catch (const machine::ProcessExit& e) {
    fault(std::string(s.name) + ": the process ended with " + std::to_string(e.status));
  }
  return true;
}

}  // namespace fuzz

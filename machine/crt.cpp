/*
 * Carries out C library calls for the emulated program: strings and blocks are reached through far
 * pointers into the current machine's memory, and the output buffer, error texts and errno are
 * kept in that machine's CrtState. Formatted and plain output gathers in the buffer and reaches
 * the console when fflush runs, so text that DOS function 09h prints meanwhile comes out ahead of
 * it. Process exit and DOS calls all pass through intdosx, which raises interrupt 21h.
 */
#include "machine/crt.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "machine/machine.h"

namespace crt {

using machine::Machine;

namespace {

Machine& m() {
  return Machine::current();
}

void writeStdout(std::string_view text) {
  machine::CrtState& state = m().crt();
  state.stdoutBuffer.append(text);
  // The text is appended whole before this test, so the buffer may pass the limit for a moment and
  // one long text is never split.
  if (state.stdoutBuffer.size() >= machine::CrtState::kStdoutBuffer) {
    fflush();
  }
}

// The format was checked where printf or snprintf was called.
__attribute__((format(printf, 1, 0))) std::string vformat(const char* format, va_list args) {
  // Measuring uses up an argument list, so it works on a copy and leaves args for the second pass.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) {
    return {};
  }
  std::vector<char> text(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  return std::string(text.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::uint16_t strlen(FarPtr<const char> text) {
  return static_cast<std::uint16_t>(m().memory().readCString(text).size());
}

FarPtr<char> strcpy(FarPtr<char> destination, FarPtr<const char> source) {
  const std::string text = m().memory().readCString(source);
  m().memory().writeText(destination, text);
  (destination + static_cast<std::int32_t>(text.size())).set('\0');
  return destination;
}

FarPtr<void> malloc(std::uint16_t bytes) {
  // Rounds up to 16-byte paragraphs: 16 bytes take 1, 17 take 2. The sum is 32-bit because 65535 +
  // 15 would wrap in 16 bits.
  const auto paragraphs = static_cast<std::uint16_t>((std::uint32_t{bytes} + 15U) / 16U);
  const std::uint16_t segment = m().dos().allocate(paragraphs);
  return segment == 0 ? FarPtr<void>() : FarPtr<void>(segment, 0);
}

void free(FarPtr<void> block) {
  if (block.isNull()) {
    return;
  }
  // malloc gives out blocks at offset 0, so a pointer moved into a block is refused before the
  // heap is asked.
  if (block.offset() != 0 || !m().dos().release(block.segment())) {
    throw machine::MachineFault("free of " +
                                machine::formatAddress(block.segment(), block.offset()) +
                                ", which the heap did not give out");
  }
}

FarPtr<char> strdup(FarPtr<const char> text) {
  const std::uint16_t n = strlen(text);
  // With the terminator, 65535 characters would need 65536 bytes, which wraps to a request for 0.
  if (n == 0xFFFFU) {
    return nullptr;
  }
  const FarPtr<char> copy = malloc(static_cast<std::uint16_t>(n + 1)).as<char>();
  if (copy.isNull()) {
    return copy;
  }
  return strcpy(copy, text);
}

FarPtr<void> memset(FarPtr<void> destination, int value, std::uint16_t bytes) {
  for (std::uint32_t i = 0; i < bytes; ++i) {
    m().memory().write8(destination.byteOffset(static_cast<std::int32_t>(i)).linear(),
                        static_cast<std::uint8_t>(value));
  }
  return destination;
}

FarPtr<void> memcpy(FarPtr<void> destination, FarPtr<const void> source, std::uint16_t bytes) {
  m().memory().writeText(destination, m().memory().readText(source.as<void>(), bytes));
  return destination;
}

int printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  writeStdout(text);
  return static_cast<int>(text.size());
}

int fputs(FarPtr<const char> text) {
  writeStdout(m().memory().readCString(text));
  return 0;
}

int snprintf(FarPtr<char> buffer, std::uint16_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  // Nothing is written here, not even a terminator; below, size - 1U would wrap and let the whole
  // text through.
  if (size == 0) {
    return static_cast<int>(text.size());
  }
  // With size 8 and a text of 10 characters, 7 are kept, the terminator goes at index 7 and 10 is
  // returned, so a result of size or more means the text was cut.
  const std::size_t kept = std::min<std::size_t>(text.size(), size - 1U);
  m().memory().writeText(buffer, std::string_view(text).substr(0, kept));
  (buffer + static_cast<std::int32_t>(kept)).set('\0');
  return static_cast<int>(text.size());
}

int fflush() {
  machine::CrtState& state = m().crt();
  m().console().write(state.stdoutBuffer);
  state.stdoutBuffer.clear();
  return 0;
}

const char* strerror(int errorNumber) {
  const auto& texts = m().crt().errorTexts;
  if (const auto it = texts.find(errorNumber); it != texts.end()) {
    return it->second.c_str();
  }
  return std::strerror(errorNumber);
}

int& errnoValue() {
  return m().crt().errnoValue;
}

void exit(int status) {
  // Buffered text must go out first, since the process ends inside the DOS call.
  fflush();
  REGS regs{};
  regs.h.ah = 0x4C;
  regs.h.al = static_cast<std::uint8_t>(status);
  intdos(&regs, &regs);
  // DOS does not come back from function 4Ch.
  throw machine::MachineFault("DOS returned from function 4Ch");
}

int intdosx(const REGS* in, REGS* out, SREGS* segs) {
  machine::Registers& r = m().regs();
  // The caller's DS and ES are put back at the end, whatever segs loads or DOS changes; segs
  // receives DOS's values before that.
  const std::uint16_t savedDs = r.ds;
  const std::uint16_t savedEs = r.es;
  r.ax = in->x.ax;
  r.bx = in->x.bx;
  r.cx = in->x.cx;
  r.dx = in->x.dx;
  r.si = in->x.si;
  r.di = in->x.di;
  if (segs != nullptr) {
    r.ds = segs->ds;
    r.es = segs->es;
  }
  m().interrupt(0x21);
  out->x.ax = r.ax;
  out->x.bx = r.bx;
  out->x.cx = r.cx;
  out->x.dx = r.dx;
  out->x.si = r.si;
  out->x.di = r.di;
  out->x.flags = r.flags;
  out->x.cflag = r.carry() ? 1 : 0;
  if (segs != nullptr) {
    segs->ds = r.ds;
    segs->es = r.es;
  }
  r.ds = savedDs;
  r.es = savedEs;
  return out->x.ax;
}

int intdos(const REGS* in, REGS* out) {
  return intdosx(in, out, nullptr);
}

}  // namespace crt

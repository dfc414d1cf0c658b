// The pieces of the large-model C library that the program uses. Pointers are far pointers
// into the machine's memory, sizes are 16-bit, and the heap is the far heap that DOS gives.
// Standard output is buffered (512 bytes) and reaches the DOS console when the buffer fills,
// on fflush and on exit; DOS function 09h writes past this buffer, straight to the console.
#pragma once

#include <cstdint>

#include "machine/far_ptr.h"

namespace crt {

using machine::FarPtr;

std::uint16_t strlen(FarPtr<const char> text);
FarPtr<char> strcpy(FarPtr<char> destination, FarPtr<const char> source);
// A copy on the heap; null when there is no memory.
FarPtr<char> strdup(FarPtr<const char> text);
FarPtr<void> malloc(std::uint16_t bytes);
void free(FarPtr<void> block);
FarPtr<void> memset(FarPtr<void> destination, int value, std::uint16_t bytes);
FarPtr<void> memcpy(FarPtr<void> destination, FarPtr<const void> source, std::uint16_t bytes);

// Formatted output to standard output (buffered). Arguments are host values: a %s takes a
// string of the program's constants, not a far pointer.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes a string of the program's memory to standard output, as it stands.
int fputs(FarPtr<const char> text);
// Formats into a buffer of the program's memory, NUL added; at most size bytes in all.
int snprintf(FarPtr<char> buffer, std::uint16_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int fflush();

// The library's description of an error number.
const char* strerror(int errorNumber);
// The library's errno.
int& errnoValue();

// Ends the process: standard output is flushed, then DOS ends it with the status.
[[noreturn]] void exit(int status);

// The DOS call interface.
union REGS {
  struct {
    std::uint16_t ax, bx, cx, dx, si, di, cflag, flags;
  } x;
  struct {
    std::uint8_t al, ah, bl, bh, cl, ch, dl, dh;
  } h;
};
struct SREGS {
  std::uint16_t es, cs, ss, ds;
};
// INT 21h with the registers of in (and DS, ES of segs); out receives them afterwards, with
// cflag set when DOS reported an error. Returns AX.
int intdosx(const REGS* in, REGS* out, SREGS* segs);
int intdos(const REGS* in, REGS* out);

}  // namespace crt

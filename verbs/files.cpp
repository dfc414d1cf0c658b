/* Whole files read into a block of the environment and written from a string, through the C
   library's low-level file routines; text printed on the DOS console. */
#include <cerrno>

#include "gate/services.h"
#include "machine/crt.h"
#include "machine/crt_io.h"
#include "verbs/verbs.h"

/* The largest file ReadFile takes: its block must fit one segment. */
static constexpr std::int32_t MAXFILEBYTES = 0xFFFF;

FarPtr<void> ReadFile(FarPtr<const char> path) {
  int handle = crt::open(path, crt::O_RDONLY | crt::O_BINARY);
  apiError = handle == -1 ? static_cast<WORD>(crt::errnoValue()) : 0;
  if (handle == -1) {
    return nullptr;
  }
  /* A file of 2 GiB or more has a length past what 32 signed bits hold; errno tells it from a
     failure of filelength. */
  crt::errnoValue() = 0;
  std::int32_t length = crt::filelength(handle);
  if (length < 0 || length > MAXFILEBYTES) {
    int failed = length == -1 ? crt::errnoValue() : 0;
    apiError = failed != 0 ? static_cast<WORD>(failed) : EFBIG;
    crt::close(handle);
    return nullptr;
  }
  WORD size = static_cast<WORD>(length);
  machine::Local<FarPtr<void>> block;
  MSALLOCATE(size, block.far(), apiError.far());
  if (apiError != 0) {
    crt::close(handle);
    return nullptr;
  }
  int got = crt::read(handle, block, size);
  if (got != size) {
    apiError = got == -1 ? static_cast<WORD>(crt::errnoValue()) : EIO;
    crt::close(handle);
    return nullptr;
  }
  crt::close(handle);
  return block;
}

void WriteFile(FarPtr<const char> path, FarPtr<const char> text) {
  int handle = crt::open(path, crt::O_RDWR | crt::O_CREAT | crt::O_TRUNC | crt::O_BINARY,
                         crt::S_IREAD | crt::S_IWRITE);
  apiError = handle == -1 ? static_cast<WORD>(crt::errnoValue()) : 0;
  if (handle == -1) {
    return;
  }
  WORD length = crt::strlen(text);
  int written = crt::write(handle, text.as<const void>(), length);
  if (written != length) {
    apiError = written == -1 ? static_cast<WORD>(crt::errnoValue()) : EIO;
  }
  if (crt::close(handle) != 0 && apiError == 0) {
    apiError = static_cast<WORD>(crt::errnoValue());
  }
}

void Print(FarPtr<char> text) {
  WORD n = crt::strlen(text);
  FarPtr<char> end = text + n;
  end.set('$');
  crt::REGS regs{};
  crt::SREGS segs{};
  regs.h.ah = 0x09;
  regs.x.dx = text.offset();
  segs.ds = text.segment();
  crt::intdosx(&regs, &regs, &segs);
  end.set('\0');
}

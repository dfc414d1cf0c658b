/*
 * Maps private anonymous memory and clears it by giving whole pages back to the kernel, writing
 * zeros itself where that is refused or a page is only partly covered.
 */
#include "machine/zeroed_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "machine/fault.h"

namespace machine {

namespace {

std::size_t pageSize() {
  static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

ZeroedPages::ZeroedPages(std::size_t bytes) : size_(bytes) {
  const std::size_t page = pageSize();
  // Rounds up to whole pages: 5000 bytes with 4096-byte pages map 8192.
  mapped_ = (bytes + page - 1) / page * page;
  void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    throw std::bad_alloc();
  }
  data_ = static_cast<std::uint8_t*>(p);
}

ZeroedPages::~ZeroedPages() {
  munmap(data_, mapped_);
}

void ZeroedPages::zero() {
  // Private anonymous pages that are given back read as zero when next touched.
  if (madvise(data_, mapped_, MADV_DONTNEED) != 0) {
    std::memset(data_, 0, size_);
  }
}

void ZeroedPages::zero(std::size_t offset, std::size_t n) {
  const std::size_t page = pageSize();
  const std::size_t end = offset + n;
  // With 4096-byte pages, offset 100 and n 10000 end at 10100: 4096 to 8191 is given back, 100 to
  // 4095 and 8192 to 10099 are written. A range that holds no whole page is just written.
  const std::size_t first = (offset + page - 1) / page * page;  // the first whole page
  const std::size_t last = end / page * page;                   // and the end of the last
  if (first >= last || madvise(data_ + first, last - first, MADV_DONTNEED) != 0) {
    std::memset(data_ + offset, 0, n);
    return;
  }
  std::memset(data_ + offset, 0, first - offset);
  std::memset(data_ + last, 0, end - last);
}

}  // namespace machine

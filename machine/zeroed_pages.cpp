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

}  // namespace machine

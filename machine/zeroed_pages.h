// A block of host memory that starts zeroed and is zeroed again cheaply: the pages come from
// the host's virtual memory and are only given real memory when first touched, so a large
// block that is mostly never touched costs almost nothing, and zeroing it again hands the
// touched pages back instead of writing every byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine {

class ZeroedPages {
 public:
  explicit ZeroedPages(std::size_t bytes);
  ~ZeroedPages();
  ZeroedPages(const ZeroedPages&) = delete;
  ZeroedPages& operator=(const ZeroedPages&) = delete;

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Every byte 0 again.
  void zero();
  // Bytes [offset, offset + n) 0 again (inside the block): the whole pages among them handed
  // back, the rest written.
  void zero(std::size_t offset, std::size_t n);

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // the bytes mapped, a whole number of pages
};

}  // namespace machine

// The machine's memory: 1 MiB and the 64 KiB above it, as with the A20 line enabled.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "machine/far_ptr.h"
#include "machine/fault.h"
#include "machine/misuse.h"
#include "machine/zeroed_pages.h"

namespace machine {

class Memory {
 public:
  // FFFF:FFFF is the highest address a segment:offset pair can form.
  static constexpr std::uint32_t kSize = 0xFFFFU * 16U + 0x10000U;
  // The host bytes behind it: kSize rounded up to whole 4 KiB pages, from a page boundary.
  static constexpr std::uint32_t kPage = 0x1000U;
  static constexpr std::uint32_t kArenaSize = (kSize + kPage - 1U) / kPage * kPage;

  Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // Every byte 0, as at power-on.
  void clear() { pages_.zero(); }
  // n bytes from a linear address 0 again, without touching the pages that were never written;
  // faults when they do not all lie inside memory.
  void zero(Linear at, std::size_t n) {
    bytes(at, n);
    pages_.zero(at.value(), n);
  }

  std::uint8_t read8(Linear at) const { return bytes(at, 1)[0]; }
  std::uint16_t read16(Linear at) const;
  std::uint32_t read32(Linear at) const;
  void write8(Linear at, std::uint8_t value) { bytes(at, 1)[0] = value; }
  void write16(Linear at, std::uint16_t value);
  void write32(Linear at, std::uint32_t value);

  // n bytes from a linear address; faults when they do not all lie inside memory.
  std::span<std::uint8_t> bytes(Linear at, std::size_t n) {
    if (at.value() > kSize || n > kSize - at.value()) [[unlikely]] {
      outsideMemory(at, n);
    }
    return {base_ + at.value(), n};
  }
  std::span<const std::uint8_t> bytes(Linear at, std::size_t n) const {
    return const_cast<Memory*>(this)->bytes(at, n);
  }

  // n bytes at seg:off. A program reaches them by moving the offset, so they must not run past
  // the end of the segment; faults when they do. Every access through a far pointer comes
  // here: this is the one place where a check of the program's accesses belongs.
  std::span<std::uint8_t> segmentBytes(FarAddr at, std::size_t n) {
    if (std::size_t{at.offset()} + n > 0x10000U) [[unlikely]] {
      pastSegmentEnd(at, n);
    }
    if (watch_ != nullptr) {
      const std::uint32_t first = at.linear().value();
      if (first < MisuseWatch::kVectorTableEnd || (first < watchEnd_ && first + n > watchFirst_))
          [[unlikely]] {
        watch_->noteAccess(*this, at, n, inCall_);
      }
    }
    // seg * 16 + off + n <= FFFF0h + 10000h = kSize: within its segment, an access is always
    // inside memory.
    return {base_ + at.linear().value(), n};
  }
  std::span<const std::uint8_t> segmentBytes(FarAddr at, std::size_t n) const {
    return const_cast<Memory*>(this)->segmentBytes(at, n);
  }

  // The misuse checks (misuse.h): while a watch is set, accesses through far pointers that touch
  // the vector table or the watched records are handed to it. During a call (a trap runs) only
  // the vector table is watched.
  void setWatch(MisuseWatch* watch) {
    watch_ = watch;
    inCall_ = false;
    recordsFirst_ = watch != nullptr ? watch->recordsFirst().value() : 0;
    recordsEnd_ = watch != nullptr ? watch->recordsEnd().value() : 0;
    watchFirst_ = recordsFirst_;
    watchEnd_ = recordsEnd_;
  }
  MisuseWatch* watch() const { return watch_; }
  void enterCall() {
    inCall_ = true;
    watchFirst_ = watchEnd_ = 0;
  }
  void leaveCall() {
    inCall_ = false;
    watchFirst_ = recordsFirst_;
    watchEnd_ = recordsEnd_;
  }

  // The machine's own words at seg:off (its stack at SS:SP): inside the segment as above, but
  // not an access through a pointer of the program's, so not watched.
  template <class T>
  T loadOwn(FarAddr at) const {
    static_assert(std::is_trivially_copyable_v<T>);
    if (std::size_t{at.offset()} + sizeof(T) > 0x10000U) [[unlikely]] {
      pastSegmentEnd(at, sizeof(T));
    }
    T value;
    std::memcpy(&value, base_ + at.linear().value(), sizeof(T));
    return value;
  }
  template <class T>
  void storeOwn(FarAddr at, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (std::size_t{at.offset()} + sizeof(T) > 0x10000U) [[unlikely]] {
      pastSegmentEnd(at, sizeof(T));
    }
    std::memcpy(base_ + at.linear().value(), &value, sizeof(T));
  }

  // A record of byte alignment, in place.
  template <class T>
  T& ref(FarAddr at) {
    static_assert(alignof(T) == 1, "records in memory must be byte-packed");
    static_assert(std::is_trivially_copyable_v<std::remove_const_t<T>>);
    return *reinterpret_cast<T*>(segmentBytes(at, sizeof(T)).data());
  }

  // Any trivially copyable value, copied in or out.
  template <class T>
  T load(FarAddr at) const {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, segmentBytes(at, sizeof(T)).data(), sizeof(T));
    return value;
  }
  template <class T>
  void store(FarAddr at, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(segmentBytes(at, sizeof(T)).data(), &value, sizeof(T));
  }

  // A NUL-terminated string as the program sees it: the offset wraps inside the segment, and a
  // string without a NUL within 64 KiB faults.
  std::string readCString(FarAddr at) const;
  // n bytes read by moving the offset (wrapping at the segment's end, as the program would).
  std::string readText(FarAddr at, std::size_t n) const;
  void writeText(FarAddr at, std::string_view text);

  // The whole arena as host bytes (kArenaSize of them, from a page boundary), for a CPU
  // emulator that maps the machine's memory as its own, so that both see the same bytes. The
  // bytes from kSize on are no segment:offset pair's and stay 0.
  std::span<std::uint8_t> arena() { return {base_, kArenaSize}; }

 private:
  [[noreturn]] static void outsideMemory(Linear at, std::size_t n);
  [[noreturn]] static void pastSegmentEnd(FarAddr at, std::size_t n);

  ZeroedPages pages_;
  std::uint8_t* base_;
  MisuseWatch* watch_ = nullptr;
  std::uint32_t watchFirst_ = 0, watchEnd_ = 0;      // the records watched now
  std::uint32_t recordsFirst_ = 0, recordsEnd_ = 0;  // and while the program runs
  bool inCall_ = false;
};

namespace detail {
// The memory of the machine that is running now; set by Machine::makeCurrent.
inline Memory* currentMemory = nullptr;
[[noreturn]] void noMachineRunning();
}  // namespace detail

// The memory of the machine that is running now (see machine.h).
inline Memory& currentMemory() {
  if (detail::currentMemory == nullptr) [[unlikely]] {
    detail::noMachineRunning();
  }
  return *detail::currentMemory;
}

// clang-format off
template <class T>
template <class U>
  requires(!std::is_void_v<U>)
U& FarPtr<T>::operator*() const {
  return currentMemory().ref<U>(*this);
}

template <class T>
template <class U>
  requires(!std::is_void_v<U>)
U* FarPtr<T>::operator->() const {
  return &currentMemory().ref<U>(*this);
}

template <class T>
template <class U>
  requires(!std::is_void_v<U>)
U& FarPtr<T>::operator[](std::int32_t i) const {
  return *(*this + i);
}

template <class T>
template <class U>
  requires(!std::is_void_v<U>)
std::remove_const_t<U> FarPtr<T>::get() const {
  return currentMemory().load<std::remove_const_t<U>>(*this);
}

template <class T>
template <class U>
  requires(!std::is_void_v<U> && !std::is_const_v<U>)
void FarPtr<T>::set(const std::type_identity_t<U>& value) const {
  currentMemory().store(*this, value);
}
// clang-format on

}  // namespace machine

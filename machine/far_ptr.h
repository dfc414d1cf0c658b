// Real-mode addresses: linear addresses and segment:offset far pointers.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace machine {

// A physical address in the machine's memory: segment * 16 + offset.
class Linear {
 public:
  constexpr Linear() = default;
  constexpr explicit Linear(std::uint32_t value) : value_(value) {}
  constexpr std::uint32_t value() const { return value_; }
  constexpr friend auto operator<=>(Linear, Linear) = default;

 private:
  std::uint32_t value_ = 0;
};

constexpr Linear linearOf(std::uint16_t segment, std::uint16_t offset) {
  return Linear(std::uint32_t{segment} * 16U + offset);
}

// A far pointer as a large-model program holds it: four bytes, the offset word first, then the
// segment word. It has byte alignment so that it can sit anywhere inside a packed record.
// Arithmetic moves the offset only and wraps at 64 KiB, as far pointer arithmetic does; the
// segment never changes. Dereferencing goes through the machine's memory (see memory.h).
template <class T>
class __attribute__((packed)) FarPtr {
 public:
  constexpr FarPtr() = default;
  constexpr FarPtr(std::uint16_t segment, std::uint16_t offset) : off_(offset), seg_(segment) {}
  constexpr FarPtr(std::nullptr_t) {}

  // A typed pointer converts to an untyped one, and T* to const T*, as in C. (The formatter
  // of this machine lays requires-clauses out badly, hence the markers.)
  // clang-format off
  template <class U>
    requires((std::is_void_v<T> && !std::is_void_v<U>) ||
             (std::is_const_v<T> && std::is_same_v<T, const U> && !std::is_same_v<T, U>))
  constexpr FarPtr(FarPtr<U> other) : off_(other.offset()), seg_(other.segment()) {}
  // clang-format on

  constexpr std::uint16_t segment() const { return seg_; }
  constexpr std::uint16_t offset() const { return off_; }
  constexpr Linear linear() const { return linearOf(seg_, off_); }
  constexpr bool isNull() const { return seg_ == 0 && off_ == 0; }
  constexpr explicit operator bool() const { return !isNull(); }

  // The same address seen as another type (a cast in the program's source).
  template <class U>
  constexpr FarPtr<U> as() const {
    return FarPtr<U>(seg_, off_);
  }

  // Moves the offset by a number of bytes, wrapping inside the segment.
  constexpr FarPtr byteOffset(std::int32_t bytes) const {
    return FarPtr(seg_, static_cast<std::uint16_t>(off_ + static_cast<std::uint32_t>(bytes)));
  }

  // Element arithmetic, as p + n in C: n * sizeof(T) bytes (bytes for void).
  constexpr FarPtr operator+(std::int32_t n) const { return byteOffset(n * elementSize()); }
  constexpr FarPtr operator-(std::int32_t n) const { return byteOffset(-n * elementSize()); }
  constexpr FarPtr& operator+=(std::int32_t n) { return *this = *this + n; }
  constexpr FarPtr& operator++() { return *this = *this + 1; }

  // Comparison of the 32 bits as they are; two pointers to one linear address may differ.
  constexpr friend bool operator==(FarPtr a, FarPtr b) {
    return a.seg_ == b.seg_ && a.off_ == b.off_;
  }

  // Access through the machine's memory; defined in memory.h. In-place access is for records
  // of byte alignment; get and set copy, and work for every type.
  // clang-format off
  template <class U = T>
    requires(!std::is_void_v<U>)
  U& operator*() const;
  template <class U = T>
    requires(!std::is_void_v<U>)
  U* operator->() const;
  template <class U = T>
    requires(!std::is_void_v<U>)
  U& operator[](std::int32_t i) const;
  template <class U = T>
    requires(!std::is_void_v<U>)
  std::remove_const_t<U> get() const;
  template <class U = T>
    requires(!std::is_void_v<U> && !std::is_const_v<U>)
  void set(const std::type_identity_t<U>& value) const;
  // clang-format on

 private:
  static constexpr std::int32_t elementSize() {
    if constexpr (std::is_void_v<T>) {
      return 1;
    } else {
      return static_cast<std::int32_t>(sizeof(T));
    }
  }

  std::uint16_t off_ = 0;
  std::uint16_t seg_ = 0;
};

static_assert(sizeof(FarPtr<char>) == 4);
static_assert(alignof(FarPtr<char>) == 1);
static_assert(std::is_trivially_copyable_v<FarPtr<char>>);

using FarAddr = FarPtr<void>;

}  // namespace machine

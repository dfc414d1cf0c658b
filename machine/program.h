// The program's memory as the program's own source declares it: statics in its data segment
// (initialised or zeroed) and in the gate's segment, and locals on its stack. Each object here
// is a name for bytes in the machine's memory; the bytes themselves are the program's, reached
// by far pointers, so the environment can read and write them as it would on the pen computer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "machine/far_ptr.h"
#include "machine/machine.h"

namespace machine {

// The program as linked: every static it declares, collected while the host starts. The loader
// copies the initial bytes into each section when it loads the program.
class ProgramImage {
 public:
  static ProgramImage& linked();

  // Reserves bytes in a section (word aligned) and gives their offset in the section. Data and
  // Gate objects carry initial bytes; Bss objects start zeroed.
  std::uint16_t reserve(Section section, std::size_t size, const void* initial);

  std::size_t size(Section section) const;
  // Once a program has been loaded its image is complete: a static declared later (anywhere
  // but at namespace scope) would have no bytes, so reserving then faults.
  void seal() { sealed_ = true; }
  // Writes every section's initial contents into memory at the given section bases.
  void load(Memory& memory, FarAddr data, FarAddr bss, FarAddr gate) const;

 private:
  struct Piece {
    Section section;
    std::uint16_t offset;
    std::vector<std::uint8_t> initial;
  };
  std::vector<Piece> pieces_;
  std::size_t sizes_[3] = {0, 0, 0};
  bool sealed_ = false;
};

// A reference to a T in memory: reads and writes copy, so any T may sit at any address.
template <class T>
class FarRef {
 public:
  explicit FarRef(FarPtr<T> at) : at_(at) {}
  operator T() const { return at_.get(); }
  FarRef& operator=(const T& value) {
    at_.set(value);
    return *this;
  }
  FarRef& operator=(const FarRef& other) { return *this = static_cast<T>(other); }
  FarPtr<T> far() const { return at_; }

 private:
  FarPtr<T> at_;
};

// A static of the program. Without an initial value it lives in the zeroed data (so it is 0 at
// every load); with one, in the initialised data. The gate places its own in Section::Gate.
template <class T>
class ProgramStatic {
  static_assert(std::is_trivially_copyable_v<T>,
                "ProgramStatic<T>: T lives in the simulated memory and is copied in and out as "
                "bytes, so it must be trivially copyable (a number, a FarPtr, a record of "
                "those); a std::string or another class that owns host memory cannot be a static "
                "of the program");

 public:
  ProgramStatic() : section_(Section::Bss) {
    offset_ = ProgramImage::linked().reserve(section_, sizeof(T), nullptr);
  }
  explicit ProgramStatic(const T& initial, Section section = Section::Data) : section_(section) {
    offset_ = ProgramImage::linked().reserve(section_, sizeof(T), &initial);
  }
  ProgramStatic(const ProgramStatic&) = delete;
  ProgramStatic& operator=(const ProgramStatic&) = delete;

  FarPtr<T> far() const {
    return Machine::current().sectionBase(section_).byteOffset(offset_).template as<T>();
  }
  T get() const { return far().get(); }
  void set(const T& value) const { far().set(value); }
  operator T() const { return get(); }
  const ProgramStatic& operator=(const T& value) const {
    set(value);
    return *this;
  }
  // In-place access for records (byte-aligned types).
  // clang-format off
  T* operator->() const
    requires(alignof(T) == 1)
  {
    return &*far();
  }
  // clang-format on

 private:
  Section section_;
  std::uint16_t offset_ = 0;
};

// A static array of the program, zeroed at load. An element is reached by value through a
// FarRef: `table[i]` reads as a T and is assigned a T (`table[i] = table[i] + 1`), and its far
// address is `table[i].far()` (or `table.far() + i`). A FarRef is not a T: a sum with an int
// is an int (`static_cast<WORD>(table[i] + n)` to store it), a variadic argument takes the
// element by a cast (`printf("%u", static_cast<WORD>(table[i]))`), `auto x = table[i]` is the
// reference again, and `+=` and `++` do not apply. The index is not checked, as in C.
template <class T, std::size_t N>
class ProgramArray {
  static_assert(std::is_trivially_copyable_v<T>,
                "ProgramArray<T, N>: the elements live in the simulated memory and are copied in "
                "and out as bytes, so T must be trivially copyable (a number, a FarPtr, a record "
                "of those); for text, keep an array of char or a FarPtr<char> to program memory, "
                "not a std::string");

 public:
  ProgramArray() { offset_ = ProgramImage::linked().reserve(Section::Bss, sizeof(T) * N, nullptr); }
  ProgramArray(const ProgramArray&) = delete;
  ProgramArray& operator=(const ProgramArray&) = delete;

  FarPtr<T> far() const {
    return Machine::current().sectionBase(Section::Bss).byteOffset(offset_).template as<T>();
  }
  FarRef<T> operator[](std::size_t i) const {
    return FarRef<T>(far() + static_cast<std::int32_t>(i));
  }
  static constexpr std::size_t size() { return N; }

 private:
  std::uint16_t offset_ = 0;
};

// Constant bytes of the program (a string literal, a table): initialised data, NUL added for
// text.
class ProgramString {
 public:
  explicit ProgramString(std::string_view text, Section section = Section::Data);
  ProgramString(const ProgramString&) = delete;
  ProgramString& operator=(const ProgramString&) = delete;
  FarPtr<char> far() const;
  std::uint16_t length() const { return length_; }  // without the NUL

 private:
  Section section_;
  std::uint16_t offset_ = 0;
  std::uint16_t length_ = 0;
};

// A local of the program whose far address goes somewhere: its bytes are taken from the
// program's stack at SS:SP for as long as the object lives. Without an initial value its bytes
// are whatever the stack held, as for any local in C.
template <class T>
class Local {
  static_assert(std::is_trivially_copyable_v<T>,
                "Local<T>: T lives on the program's stack in the simulated memory and is copied "
                "in and out as bytes, so it must be trivially copyable (a number, a FarPtr, a "
                "record of those)");

 public:
  Local() : machine_(Machine::current()), at_(machine_.allocateStack(kBytes)) {}
  explicit Local(const T& initial) : Local() { set(initial); }
  ~Local() { machine_.releaseStack(at_, kBytes); }
  Local(const Local&) = delete;
  Local& operator=(const Local&) = delete;

  FarPtr<T> far() const { return at_.as<T>(); }
  T get() const { return far().get(); }
  void set(const T& value) const { far().set(value); }
  operator T() const { return get(); }
  const Local& operator=(const T& value) const {
    set(value);
    return *this;
  }
  // clang-format off
  T* operator->() const
    requires(alignof(T) == 1)
  {
    return &*far();
  }
  T& operator*() const
    requires(alignof(T) == 1)
  {
    return *far();
  }
  // clang-format on

 private:
  static constexpr std::uint16_t kBytes = static_cast<std::uint16_t>((sizeof(T) + 1) & ~1U);
  Machine& machine_;
  FarAddr at_;
};

// A local array on the program's stack (a message buffer, say).
template <class T, std::size_t N>
class LocalArray {
  static_assert(std::is_trivially_copyable_v<T>,
                "LocalArray<T, N>: the elements live on the program's stack in the simulated "
                "memory and are copied in and out as bytes, so T must be trivially copyable (a "
                "number, a FarPtr, a record of those)");

 public:
  LocalArray() : machine_(Machine::current()), at_(machine_.allocateStack(kBytes)) {}
  ~LocalArray() { machine_.releaseStack(at_, kBytes); }
  LocalArray(const LocalArray&) = delete;
  LocalArray& operator=(const LocalArray&) = delete;

  FarPtr<T> far() const { return at_.as<T>(); }
  FarRef<T> operator[](std::size_t i) const {
    return FarRef<T>(far() + static_cast<std::int32_t>(i));
  }
  static constexpr std::size_t size() { return N; }

 private:
  static constexpr std::uint16_t kBytes = static_cast<std::uint16_t>((sizeof(T) * N + 1) & ~1U);
  Machine& machine_;
  FarAddr at_;
};

}  // namespace machine

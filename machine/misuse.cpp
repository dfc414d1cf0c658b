/*
 * Finds stray accesses by comparing memory before and after, since a reference handed out by
 * Memory does not tell a read from a write. Memory passes noteAccess the accesses that touch the
 * vector table or the watched records, and it copies their bytes before they can change.
 * settleKept later compares the copies with memory: a difference is a write, and unchanged bytes
 * reached through segment 0 in the vector table count as a read. report drops repeats, then
 * records and delivers each new finding.
 */
#include "machine/misuse.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "machine/fault.h"
#include "machine/memory.h"

namespace machine {

namespace {

// Enough for the records a program touches between two calls; more settles early.
constexpr std::size_t kMostKept = 256;
// A single access within a segment is at most 10000h bytes, so it fits once the pool has been
// emptied.
constexpr std::size_t kPoolBytes = 0x10000 + 0x1000;

}  // namespace

// A vector takes four bytes: linear 84h gives "vector 21h".
std::string describeVector(Linear at) {
  char text[32];
  std::snprintf(text, sizeof text, "vector %02Xh", static_cast<unsigned>(at.value() / 4));
  return text;
}

MisuseWatch::MisuseWatch() {
  kept_.reserve(kMostKept);
  pool_.reserve(kPoolBytes);
}

// Memory::setWatch copies these bounds, so its filter sees a new range only when setWatch is
// called again.
void MisuseWatch::watchRecords(Linear first, Linear end) {
  recordsFirst_ = first;
  recordsEnd_ = end;
}

// Drops kept accesses without settling them; strict_ and output_ stay as they are.
void MisuseWatch::reset() {
  kept_.clear();
  pool_.clear();
  findings_.clear();
  seen_.clear();
  repeats_ = 0;
  observer_ = nullptr;
  recordsFirst_ = recordsEnd_ = Linear();
}

void MisuseWatch::noteAccess(Memory& memory, FarAddr at, std::size_t n, bool inCall) {
  if (n == 0) {
    return;
  }
  const std::uint32_t first = at.linear().value();
  for (const Kept& k : kept_) {
    const std::uint32_t keptFirst = k.at.linear().value();
    // The flag must match because calls and the program are judged by different rules. A partial
    // overlap gets its own entry.
    if (k.inCall == inCall && keptFirst <= first && first + n <= keptFirst + k.size) {
      return;  // its bytes before this access are kept already
    }
  }
  if (kept_.size() == kMostKept || pool_.size() + n > kPoolBytes) {
    settleKept(memory, "");
  }
  // bytes() rather than segmentBytes(), which would come back here.
  const auto bytes = memory.bytes(at.linear(), n);
  kept_.push_back(
      Kept{at, static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(pool_.size()), inCall});
  pool_.insert(pool_.end(), bytes.begin(), bytes.end());
}

void MisuseWatch::settleKept(Memory& memory, const char* callName) {
  // Reports may throw (strict): what was kept is gone by then.
  std::vector<Kept> kept;
  kept.swap(kept_);
  // Runs on a throw too. The pool is emptied only here because the entries being compared still
  // index it.
  struct Restore {
    MisuseWatch& w;
    std::vector<Kept>& kept;
    ~Restore() {
      kept.clear();
      w.kept_.swap(kept);  // keeps the reserved capacity
      w.pool_.clear();
    }
  } restore{*this, kept};

  std::string call = callName != nullptr && *callName != '\0' ? callName : "a call";
  if (observer_ != nullptr) {
    if (std::string named = observer_->callNow(call); !named.empty()) {
      call = std::move(named);
    }
  }
  for (const Kept& k : kept) {
    const std::uint32_t first = k.at.linear().value();
    const auto now = memory.bytes(k.at.linear(), k.size);
    const std::uint8_t* before = pool_.data() + k.pool;
    // k.size means no offending change was found; a write of the same value therefore looks like a
    // read.
    std::size_t changed = k.size;
    for (std::size_t i = 0; i < k.size; ++i) {
      if (now[i] != before[i] &&
          (k.inCall || observer_ == nullptr ||
           !observer_->writable(Linear(first + static_cast<std::uint32_t>(i))))) {
        changed = i;
        break;
      }
    }
    if (changed < k.size) {
      // If bytes 2, 3 and 4 of an entry changed, this reports 3 bytes, starting 2 past the entry's
      // address.
      std::size_t run = 1;
      while (changed + run < k.size && now[changed + run] != before[changed + run]) {
        ++run;
      }
      const FarAddr where = k.at.byteOffset(static_cast<std::int32_t>(changed));
      if (k.inCall) {
        report(call + " wrote " + std::to_string(run) + (run == 1 ? " byte" : " bytes") +
                   " through a null pointer at " + formatAddress(where.segment(), where.offset()),
               where.linear(), run);
      } else {
        report("the program wrote " + std::to_string(run) + (run == 1 ? " byte" : " bytes") +
                   " at " + formatAddress(where.segment(), where.offset()) +
                   " outside a service call",
               where.linear(), run);
      }
      continue;
    }
    const bool nullPointer = k.at.segment() == 0 && first < kVectorTableEnd;
    // Reads by the program itself that are let through: those wholly inside the first range, or
    // single bytes in the second.
    const bool locator =
        !k.inCall && ((first >= kLocatorFirst && first + k.size <= kLocatorEnd) ||
                      (k.size == 1 && first >= kNullSignatureFirst && first < kNullSignatureEnd));
    if (nullPointer && !locator) {
      report((k.inCall ? call : std::string("the program")) + " read " + std::to_string(k.size) +
                 (k.size == 1 ? " byte" : " bytes") + " through a null pointer at " +
                 formatAddress(k.at.segment(), k.at.offset()),
             k.at.linear(), k.size);
    }
  }
}

void MisuseWatch::report(const std::string& what, Linear at, std::size_t bytes) {
  // The same text at the same address is only counted, so it does not throw again in strict mode.
  if (!seen_.emplace(what, at.value()).second) {
    ++repeats_;
    return;
  }
  std::string lives;
  if (at.value() < kVectorTableEnd) {
    lives = describeVector(at);
    // Names both ends when the bytes span vectors: 6 bytes from 86h end at 8Bh, giving 21h to 22h.
    if (bytes > 1 && (at.value() + bytes - 1) / 4 != at.value() / 4) {
      lives += " to " + describeVector(Linear(at.value() + static_cast<std::uint32_t>(bytes) - 1));
    }
  } else if (observer_ != nullptr) {
    lives = observer_->describe(at);
  }
  std::string line = "misuse: " + what;
  if (!lives.empty()) {
    line += " (" + lives + ")";
  }
  if (observer_ != nullptr) {
    const std::string where = observer_->situation();
    if (!where.empty()) {
      line += "; " + where;
    }
  }
  findings_.push_back(line);
  if (observer_ != nullptr) {
    observer_->reported(line);
  }
  // Thrown last, so the finding is already stored and the observer told.
  if (strict_) {
    throw MachineFault(line);
  }
  if (output_) {
    output_(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace machine

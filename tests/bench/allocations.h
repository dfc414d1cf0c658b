// Heap allocations counted while a scope is open: this benchmark binary replaces the global
// operator new to count them.
#pragma once

#include <cstdint>

namespace bench {

// The number of allocations made so far by the whole program.
std::uint64_t allocationsSoFar();

}  // namespace bench

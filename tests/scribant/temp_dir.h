// The tests' temporary directory (tests/support/temp_dir.h).
#pragma once

#include "tests/support/temp_dir.h"

namespace scribant_test {
using test_support::TempDir;
}  // namespace scribant_test

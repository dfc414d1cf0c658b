// Event records compared byte for byte (tests/support/event_compare.h).
#pragma once

#include "tests/support/event_compare.h"

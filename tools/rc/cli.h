// The command line of latchet-rc (main() only passes its arguments here).
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace rc {

// Exit status: 0 done, 1 the source or a file is at fault (nothing written), 2 bad usage.
// args excludes the program's name.
int run(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace rc

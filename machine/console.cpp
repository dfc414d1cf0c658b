#include "machine/console.h"

#include <unistd.h>

#include <cerrno>

namespace machine {

void Console::write(std::string_view bytes) {
  if (mode_ == Mode::Capture) {
    captured_.append(bytes);
    return;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;  // standard output is gone; as on DOS, the program is not told
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace machine

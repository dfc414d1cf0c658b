// The lock application as the kit makes it, but with its resource source named on the command
// line (the first argument; the simulator's options follow), so that a test can watch a copy of
// the source that it edits.
#include <vector>

#include "simulator/application.h"

namespace latchet {
simulator::ProgramMain main;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    return 2;
  }
  std::vector<char*> rest{argv[0]};
  rest.insert(rest.end(), argv + 2, argv + argc);
  return simulator::runApplication(
      static_cast<int>(rest.size()), rest.data(),
      {"latchet", "the Latchet lock application", &latchet::main, argv[1]});
}

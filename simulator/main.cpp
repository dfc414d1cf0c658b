// The latchet executable: the simulated pen computer with the lock application.
#include <iostream>

#include "app/latchet.h"
#include "simulator/options.h"
#include "simulator/run.h"

int main(int argc, char** argv) {
  const simulator::ParsedOptions parsed =
      simulator::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  // The error is looked at first, so --help followed by an unknown option ends with the usage
  // error and prints no help. Where both --help and --version are given without an error, --help
  // wins.
  if (!parsed.error.empty()) {
    std::cerr << "latchet: " << parsed.error << "\nTry latchet --help.\n";
    return simulator::kUsageError;
  }
  if (parsed.options.help) {
    std::cout << simulator::usage();
    return 0;
  }
  if (parsed.options.version) {
    std::cout << simulator::versionText();
    return 0;
  }
  return simulator::run(parsed.options, &latchet::main, simulator::programPath(argv[0]));
}

// latchet-rc: the resource compiler (see cli.h and docs/resource-language.md).
#include <iostream>
#include <string>
#include <vector>

#include "tools/rc/cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return rc::run(args, std::cout, std::cerr);
}

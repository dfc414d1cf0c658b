/*
 * Turns a command line into an exit status: a parse error, --help and --version are answered here,
 * and anything else goes to run with the parsed options and the application's entry point.
 */
#include "simulator/application.h"

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "simulator/options.h"
#include "simulator/run.h"

namespace simulator {

int runApplication(int argc, char** argv, const Application& application) {
  const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << application.name << ": " << parsed.error << "\nTry " << application.name
              << " --help.\n";
    return kUsageError;
  }
  if (parsed.options.help) {
    std::cout << usage(application.name, application.description);
    return 0;
  }
  if (parsed.options.version) {
    std::cout << versionText(application.name);
    return 0;
  }
  Options options = parsed.options;
  // The variable can turn updateGolden on but never off: unset, empty or "0" keeps what the
  // options say, while "1" or even "no" sets it.
  if (const char* update = std::getenv("LATCHET_UPDATE_GOLDEN");
      update != nullptr && *update != '\0' && std::string_view(update) != "0") {
    options.updateGolden = true;
  }
  return run(options, application.entry, programPath(argv[0]), application.name,
             application.resourceSource);
}

}  // namespace simulator

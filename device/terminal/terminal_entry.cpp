// The terminal view in the device catalog. It draws on the terminal of standard input and
// output, so nothing else may write there while it runs.
#include <unistd.h>

#include "device/catalog.h"
#include "device/terminal/terminal_device.h"

namespace device {

namespace {

// Why the terminal view cannot draw here, or empty.
std::string terminalRefusal(const OptionValues& options) {
  std::string problem = terminal::terminalProblem(STDIN_FILENO, STDOUT_FILENO);
  if (problem.empty() && options.get("--trace") == "-" && ::isatty(STDERR_FILENO) != 0) {
    problem =
        "the trace would go to standard error, which is the terminal the view draws on "
        "(give --trace FILE)";
  }
  return problem;
}

std::unique_ptr<Device> makeTerminal(DeviceContext& context, std::unique_ptr<Device>) {
  terminal::TerminalSettings settings;
  settings.title = context.appName;
  settings.pictureStem = context.appName;
  settings.idle = context.idle;
  settings.bounds = context.bounds;
  settings.showBounds = context.options.has("--bounds");
  return std::make_unique<terminal::TerminalDevice>(context.display, settings, STDIN_FILENO,
                                                    STDOUT_FILENO);
}

}  // namespace

extern const DeviceEntry kTerminalDevice{
    .name = "terminal",
    .summary =
        "the terminal view: the display drawn in braille, the terminal's mouse\n"
        "is the pen (docs/devices.md)",
    .interactive = true,
    .drawsOnTerminal = true,
    .problem = &terminalRefusal,
    .make = &makeTerminal,
};

}  // namespace device

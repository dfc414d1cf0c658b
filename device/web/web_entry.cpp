// The web page's device in the device catalog. The page runs the program with --page; a script
// given with --script is then played on the page instead of the page's own input.
#include "device/catalog.h"
#include "device/web/web_device.h"

namespace device {

namespace {

constexpr OptionSpec kWebOptions[] = {
    {"--page", "",
     "run on the web page: the display on its canvas, its pointer and keys\n"
     "as the pen and keyboard, or the script given with --script"},
};

std::unique_ptr<Device> makeWeb(DeviceContext& context, std::unique_ptr<Device>) {
  std::unique_ptr<ScriptPlayer> player;
  if (context.script != nullptr && *context.script) {
    player = std::make_unique<ScriptPlayer>(std::move(**context.script), context.display,
                                            context.player);
    if (context.locator) {
      player->locateWith(context.locator);
    }
  }
  return std::make_unique<web::WebDevice>(context.display, std::move(player), context.bounds,
                                          context.options.has("--bounds"));
}

}  // namespace

extern const DeviceEntry kWebDevice{
    .name = "web",
    .summary = "the web page: the display on its canvas (docs/web.md)",
    .options = kWebOptions,
    .chosenBy = "--page",
    .interactive = true,
    .make = &makeWeb,
};

}  // namespace device

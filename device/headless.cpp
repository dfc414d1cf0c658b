// The headless device: the script player, which plays the script given with --script and
// writes the pictures its lines ask for.
#include "device/catalog.h"

namespace device {

namespace {

std::unique_ptr<Device> makeHeadless(DeviceContext& context, std::unique_ptr<Device>) {
  if (context.script == nullptr || !*context.script) {
    throw DeviceUnavailable("it plays a script: give it with --script FILE");
  }
  auto player =
      std::make_unique<ScriptPlayer>(std::move(**context.script), context.display, context.player);
  if (context.locator) {
    player->locateWith(context.locator);  // a script's pen lines may name objects by symbol
  }
  return player;
}

}  // namespace

extern const DeviceEntry kHeadlessDevice{
    .name = "headless",
    .summary =
        "plays the script given with --script and writes the pictures it asks for\n"
        "(docs/script.md)",
    .playsScript = true,
    .make = &makeHeadless,
};

}  // namespace device

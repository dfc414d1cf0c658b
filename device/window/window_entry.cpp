// The desktop window in the device catalog, with its options: its scale and its colours.
#include "device/catalog.h"
#include "device/window/window_device.h"

namespace device {

namespace {

using window::kMaxScale;

// Gives an empty string for a usable value, otherwise the phrase that says what is wanted.
std::string scaleProblem(const std::string& value) {
  // Digits alone, two at most, so stoi can neither throw nor overflow: "07" passes as 7, "007" and
  // "+4" do not.
  const bool digits = !value.empty() && value.size() <= 2 &&
                      value.find_first_not_of("0123456789") == std::string::npos;
  // Text that is not a number becomes 0 and fails the same range test as a typed 0, which
  // WindowSettings keeps for the default scale.
  const int scale = digits ? std::stoi(value) : 0;
  if (scale < 1 || scale > kMaxScale) {
    return "a whole number from 1 to " + std::to_string(kMaxScale);
  }
  return {};
}

std::string lookProblem(const std::string& value) {
  return value == "panel" || value == "classic" ? std::string() : "not one of panel, classic";
}

// The 16 in the help text is written out by hand and has to change with kMaxScale.
constexpr OptionSpec kWindowOptions[] = {
    {"--scale", "N", "the window's scale, 1 to 16 (by default the largest that fits)",
     &scaleProblem},
    {"--look", "NAME",
     "the window's colours: panel (black on the panel's grey-green, the\n"
     "default) or classic (black on white)",
     &lookProblem},
};

std::unique_ptr<Device> makeWindow(DeviceContext& context, std::unique_ptr<Device>) {
  window::WindowSettings settings;
  settings.title = context.appName;
  settings.pictureStem = context.appName;
  settings.idle = context.idle;
  // stoi throws on text without a number, so this relies on values that scaleProblem accepts.
  settings.scale = std::stoi(context.options.get("--scale", "0"));
  settings.look =
      context.options.get("--look") == "classic" ? window::Look::Classic : window::Look::Panel;
  settings.bounds = context.bounds;
  settings.showBounds = context.options.has("--bounds");
  return std::make_unique<window::WindowDevice>(context.display, settings);
}

}  // namespace

// A namespace-scope const is local to its file by default; extern lets other files link to this
// entry.
extern const DeviceEntry kWindowDevice{
    .name = "window",
    .summary = "the desktop window: the mouse is the pen (docs/devices.md)",
    .options = kWindowOptions,
    .interactive = true,
    .problem = [](const OptionValues&) { return window::windowProblem(); },
    .make = &makeWindow,
};

}  // namespace device

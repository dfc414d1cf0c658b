#include "device/catalog.h"

namespace device {

// Each entry is defined in its device's own file. The web build has the web page for its
// person's device; the others have the desktop window and the terminal view.
#ifdef __EMSCRIPTEN__
extern const DeviceEntry kWebDevice;
#else
extern const DeviceEntry kWindowDevice;
extern const DeviceEntry kTerminalDevice;
#endif
extern const DeviceEntry kHeadlessDevice;
extern const DeviceEntry kGremlinDevice;
extern const DeviceEntry kRecorderWrapper;

namespace {

// The catalog: the interactive devices in the order the default choice tries them.
const DeviceEntry* const kCatalog[] = {
#ifdef __EMSCRIPTEN__
    &kWebDevice,
#else
    &kWindowDevice, &kTerminalDevice,
#endif
    &kHeadlessDevice, &kGremlinDevice, &kRecorderWrapper,
};

}  // namespace

std::span<const DeviceEntry* const> deviceCatalog() {
  return kCatalog;
}

const std::vector<std::string>& OptionValues::all(std::string_view name) const {
  static const std::vector<std::string> kNone;
  const auto it = values_.find(name);
  return it == values_.end() ? kNone : it->second;
}

}  // namespace device

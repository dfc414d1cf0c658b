// The devices and wrappers the simulator knows, by name. Each device (the headless script
// player, the desktop window, the terminal view, ...) and each wrapper (the recorder, ...) is
// described by one entry, defined in the device's own file and listed once in the catalog
// (deviceCatalog()): its name, what it is, the options that are its own, and a factory. The
// simulator chooses, opens and chains them from the entries alone, so adding a device is its own
// files and one line of the catalog.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/bounds.h"
#include "device/device.h"
#include "device/display.h"
#include "device/gremlins.h"
#include "device/input_loop.h"
#include "device/script.h"
#include "device/script_player.h"

namespace device {

// An option of the command line that a device or a wrapper takes for itself.
struct OptionSpec {
  std::string_view name = {};      // "--scale"
  std::string_view argument = {};  // "N"; empty for a switch
  std::string_view help = {};      // --help's words for it, lines separated by '\n'
  // The value's problem (a bad number, a word not allowed), as one line without the option's
  // name in front; empty when it is sound. Null: any value does.
  std::string (*check)(const std::string& value) = nullptr;
};

// The options given on the command line, by name, each with its values in order ("" for a
// switch).
class OptionValues {
 public:
  void add(std::string_view name, std::string value) {
    values_[std::string(name)].push_back(std::move(value));
  }
  bool has(std::string_view name) const { return values_.find(name) != values_.end(); }
  // The last value given, or fallback when the option was not given.
  std::string get(std::string_view name, const std::string& fallback = {}) const {
    const auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second.back();
  }
  const std::vector<std::string>& all(std::string_view name) const;

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
};

// What a factory has to make its device with.
struct DeviceContext {
  const OptionValues& options;
  DisplaySource display = {};   // the picture the display shows now
  std::string appName = {};     // the window's title, the stem of pictures, the start of messages
  std::string deviceName = {};  // for a wrapper: the name of the device it wraps
  // The script given with --script, checked before the run, for the device that plays scripts.
  std::optional<Script>* script = nullptr;
  PlayerOptions player = {};           // how the script is played
  SymbolLocator locator = {};          // where a script's symbols are on the active form
  GremlinViewSource gremlinView = {};  // what the gremlins see of the panel
  // For a device a person works: what it does now and then while it waits (--watch).
  IdleCheck idle = {};
  BoundsSource bounds = {};            // the active form's objects, for a device to draw
};

struct DeviceEntry {
  enum class Kind : std::uint8_t {
    Device,   // gives the input and shows the display; one is chosen for a run
    Wrapper,  // stands between the environment and the device, turned on by its option
  };
  Kind kind = Kind::Device;
  std::string_view name = {};  // what --device takes ("window")
  // A few words for --help: "the desktop window: the mouse is the pen".
  std::string_view summary = {};
  std::span<const OptionSpec> options = {};  // the options that are its own
  // Device: it is chosen by this option of its own instead of by --device (empty: by --device).
  // Wrapper: the option that turns it on.
  std::string_view chosenBy = {};
  // A device that plays the script given with --script (and needs one).
  bool playsScript = false;
  // A device that people use: chosen by default where it can open, in the catalog's order,
  // when no script is given.
  bool interactive = false;
  // It draws on the terminal of standard output: nothing else may write there while it runs.
  bool drawsOnTerminal = false;
  // Why the device cannot open here (no display, no terminal), or empty when it may; null when
  // it always may. Asked before the default choice tries it.
  std::string (*problem)(const OptionValues& options) = nullptr;
  // Makes the device (inner is null) or the wrapper around inner. Throws DeviceUnavailable with
  // one line when it cannot open, or Failure.
  std::unique_ptr<Device> (*make)(DeviceContext& context, std::unique_ptr<Device> inner) = nullptr;

  // Whether --device names it (a device not chosen by an option of its own).
  bool namedByDevice() const { return kind == Kind::Device && chosenBy.empty(); }
};

// Every device and wrapper, in the order of the default choice and of --help.
std::span<const DeviceEntry* const> deviceCatalog();

}  // namespace device

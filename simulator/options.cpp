#include "simulator/options.h"

#include <algorithm>
#include <cctype>

#include "simulator/option_table.h"

namespace simulator {

namespace {

// An option as the parser knows it: a row of the simulator's own, or one a device declares.
struct Known {
  const OptionRow* row = nullptr;
  const device::OptionSpec* spec = nullptr;
  std::string_view argument() const { return row != nullptr ? row->argument : spec->argument; }
  bool repeats() const { return row != nullptr && row->repeats; }
};

// Every option a device or a wrapper of the catalog takes for itself.
std::vector<const device::OptionSpec*> deviceOptions() {
  std::vector<const device::OptionSpec*> specs;
  for (const device::DeviceEntry* entry : device::deviceCatalog()) {
    for (const device::OptionSpec& spec : entry->options) {
      specs.push_back(&spec);
    }
  }
  return specs;
}

std::optional<Known> findKnown(std::string_view name) {
  if (const OptionRow* row = findOption(name)) {
    return Known{row, nullptr};
  }
  for (const device::OptionSpec* spec : deviceOptions()) {
    if (spec->name == name) {
      return Known{nullptr, spec};
    }
  }
  return std::nullopt;
}

std::string repeatable() {
  std::string list;
  std::vector<std::string_view> names;
  for (const OptionRow& row : optionTable()) {
    if (row.repeats) {
      names.push_back(row.name);
    }
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    list += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

// The devices --device takes, in the catalog's order.
std::vector<const device::DeviceEntry*> namedDevices() {
  std::vector<const device::DeviceEntry*> devices;
  for (const device::DeviceEntry* entry : device::deviceCatalog()) {
    if (entry->namedByDevice()) {
      devices.push_back(entry);
    }
  }
  return devices;
}

std::string formatted(std::string_view pattern, std::string_view option) {
  std::string text(pattern);
  if (const std::size_t at = text.find("{}"); at != std::string::npos) {
    text.replace(at, 2, option);
  }
  return text;
}

// Options given together that cannot be: the problem, or empty.
std::string modeConflict(const Options& o) {
  for (const ModeRow& mode : modeTable()) {
    if (!o.values.has(mode.option)) {
      for (const OptionRow& row : optionTable()) {
        if (row.only == mode.mode && o.values.has(row.name)) {
          return formatted(mode.without, row.name);
        }
      }
      continue;
    }
    for (const OptionRow& row : optionTable()) {
      if (has(row.refusedIn, mode.mode) && o.values.has(row.name)) {
        return formatted(mode.refusal, row.name);
      }
    }
  }
  return {};
}

// The options given that only the devices that show the display use, each with what it is for
// ("only the window takes it"): the simulator's own (--bounds) and those the interactive devices
// declare, with the device that declares them (null for the simulator's own).
struct DisplayOption {
  std::string_view name;
  std::string only;
  const device::DeviceEntry* entry = nullptr;
};
std::vector<DisplayOption> displayOptionsGiven(const Options& o) {
  std::vector<DisplayOption> given;
  for (const OptionRow& row : optionTable()) {
    if (!row.display.empty() && o.values.has(row.name)) {
      given.push_back({row.name, std::string(row.display)});
    }
  }
  for (const device::DeviceEntry* entry : device::deviceCatalog()) {
    for (const device::OptionSpec& spec : entry->options) {
      if (entry->interactive && spec.name != entry->chosenBy && o.values.has(spec.name)) {
        given.push_back({spec.name, "only the " + std::string(entry->name) + " takes it", entry});
      }
    }
  }
  return given;
}

// An option of a device that shows the display, given where no such device is used (a script,
// gremlins, a horde, no environment) or where --device names another: the problem, or empty. A
// run left to the default choice may end on either interactive device, so nothing is refused
// there.
std::string displayConflict(const Options& o) {
  const std::vector<DisplayOption> given = displayOptionsGiven(o);
  if (given.empty()) {
    return {};
  }
  // A device that shows the display and is chosen by an option of its own (the web page's
  // --page) is the run's device; a script given with it is played on its display.
  std::optional<std::string> device = o.device;
  std::string chosenBy;
  for (const device::DeviceEntry* entry : device::deviceCatalog()) {
    if (entry->interactive && !entry->chosenBy.empty() && o.values.has(entry->chosenBy)) {
      device = std::string(entry->name);
      chosenBy = std::string(entry->chosenBy);
    }
  }
  const DisplayOption& first = given.front();
  for (const ModeRow& mode : modeTable()) {
    if (!mode.noDisplay.empty() && o.values.has(mode.option) &&
        !(!chosenBy.empty() && mode.mode == Mode::Script)) {
      return std::string(first.name) + ": " + first.only + "; " + std::string(mode.noDisplay);
    }
  }
  for (const DisplayOption& option : given) {
    if (device && option.entry != nullptr && option.entry->name != *device) {
      const std::string how = chosenBy.empty() ? "--device " + *device : chosenBy;
      return std::string(option.name) + ": " + option.only + ", and the run's device is the " +
             *device + " (" + how + ")";
    }
  }
  return {};
}

// A device named by --device that does not exist, or that cannot take what was given.
std::string deviceConflict(const Options& o) {
  if (!o.device) {
    return {};
  }
  const device::DeviceEntry* entry = nullptr;
  std::string names;
  for (const device::DeviceEntry* d : namedDevices()) {
    names += (names.empty() ? "" : ", ") + std::string(d->name);
    entry = d->name == *o.device ? d : entry;
  }
  if (entry == nullptr) {
    return "--device " + *o.device + ": not one of " + names;
  }
  if (entry->playsScript && !o.script) {
    return "--device " + *o.device + " plays a script: give it with --script FILE";
  }
  if (!entry->playsScript && o.script) {
    std::string player = "the device that plays scripts";
    for (const device::DeviceEntry* d : namedDevices()) {
      player = d->playsScript ? "the " + std::string(d->name) + " device" : player;
    }
    return "--script plays on " + player + ", not with --device " + *o.device;
  }
  return {};
}

// Takes the option at args[i] (moving i past its value); the problem, or empty.
std::string take(const std::vector<std::string>& args, std::size_t& i, Options& o) {
  const std::string& arg = args[i];
  const std::string name = arg == "-h" ? "--help" : arg.substr(0, arg.find('='));
  const std::optional<Known> known = name.rfind("--", 0) == 0 ? findKnown(name) : std::nullopt;
  if (!known) {
    return arg.rfind('-', 0) == 0
               ? "unknown option " + arg
               : "unexpected argument " + arg + " (the program takes no arguments)";
  }
  if (!known->repeats() && o.values.has(name)) {
    return name + " is given twice (only " + repeatable() + " may be repeated)";
  }
  std::string value;
  if (known->argument().empty()) {
    if (arg.size() > name.size()) {
      return name + " takes no value";
    }
  } else if (arg.size() > name.size()) {
    value = arg.substr(name.size() + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  }
  if (!known->argument().empty() && value.empty()) {
    return name + " needs a value";
  }
  o.values.add(name, value);
  std::string problem;
  if (known->row != nullptr && known->row->store != nullptr) {
    problem = known->row->store(o, value);
  } else if (known->spec != nullptr && known->spec->check != nullptr) {
    problem = known->spec->check(value);
  }
  return problem.empty() ? problem : name + " " + value + ": " + problem;
}

// "  --name ARG        help", the help's further lines under its first.
void describe(std::string& text, std::string_view name, std::string_view argument,
              std::string_view help) {
  constexpr std::size_t kColumn = 22;
  std::string head =
      "  " + std::string(name) + (argument.empty() ? "" : " ") + std::string(argument);
  head += head.size() + 2 <= kColumn ? std::string(kColumn - head.size(), ' ')
                                     : "\n" + std::string(kColumn, ' ');
  text += head;
  for (std::size_t at = 0; at <= help.size();) {
    const std::size_t end = std::min(help.find('\n', at), help.size());
    text +=
        (at == 0 ? "" : std::string(kColumn, ' ')) + std::string(help.substr(at, end - at)) + "\n";
    at = end + 1;
  }
}

// A value as a shell takes it back: as it stands when it holds nothing the shell reads.
std::string shellWord(const std::string& value) {
  const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x80 && std::isalnum(b) != 0) ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
  });
  if (plain) {
    return value;
  }
  std::string quoted = "'";
  for (const char c : value) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  for (std::size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
    parsed.error = take(args, i, parsed.options);
  }
  if (parsed.error.empty()) {
    parsed.error = modeConflict(parsed.options);
  }
  if (parsed.error.empty()) {
    parsed.error = deviceConflict(parsed.options);
  }
  if (parsed.error.empty()) {
    parsed.error = displayConflict(parsed.options);
  }
  return parsed;
}

std::chrono::milliseconds watchdogFor(const Options& o) {
  if (o.watchdog) {
    return *o.watchdog;
  }
  return o.script || o.gremlins || o.horde ? kDefaultWatchdog : std::chrono::milliseconds{0};
}

std::string versionText(const std::string& name) {
  return name + " " + LATCHET_VERSION + "\n";
}

std::string replayArguments(const Options& o) {
  std::string text;
  for (const OptionRow& row : optionTable()) {
    if (!row.replayed) {
      continue;
    }
    for (const std::string& value : o.values.all(row.name)) {
      text += " " + std::string(row.name) + (row.argument.empty() ? "" : " " + shellWord(value));
    }
  }
  return text;
}

std::string usage(const std::string& name, const std::string& description) {
  std::string text = "Usage: " + name + " [options]\n\nRuns " + description +
                     " on the simulated DOS pen computer, with the\n"
                     "Scribant pen environment resident.\n\n"
                     "The device: with --script the headless device plays the script; otherwise "
                     "the desktop\nwindow where there is a display, else the terminal view where "
                     "standard input and output are\na terminal (docs/devices.md has their "
                     "keys).\n\nOptions:\n";
  for (const OptionRow& row : optionTable()) {
    describe(text, row.name, row.argument, row.help);
    if (row.name == "--device") {
      for (const device::OptionSpec* spec : deviceOptions()) {
        describe(text, spec->name, spec->argument, spec->help);
      }
    }
  }
  text += "Each option but " + repeatable() + " may be given once.\n\nDevices (--device NAME):\n";
  for (const device::DeviceEntry* entry : namedDevices()) {
    describe(text, entry->name, {}, entry->summary);
  }
  text += R"(
Exit status: the program's own (0 after a normal end; 255 when no environment is found; the
initialisation error's code otherwise), 2 for a bad command line or script (nothing runs),
124 when a check line of the script fails or a pen line names a symbol that no object of the
active form has (or a list item that the list does not show), 125 when the simulator itself fails during the run (a snapshot or the trace
that cannot be written, a machine fault, a misuse under --strict). A horde: 0 when no seed
failed, 1 when one did.
)";
  return text;
}

}  // namespace simulator

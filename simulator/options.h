// The simulator's command line. The loader consumes these options; the program itself reads
// only its own path. Every option is declared once, in the option table (option_table.h), or,
// when a device or wrapper takes it for itself, in that device's catalog entry
// (device/catalog.h); the parser, --help, the checks of what goes together and the replay
// command of a horde's scripts all come from those declarations.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/catalog.h"

namespace simulator {

struct Options {
  device::OptionValues values;  // every option given, by its long name, with its values

  // The options of the simulator itself, as the run uses them.
  std::optional<std::string> script;  // --script FILE: the headless device plays it
  std::optional<std::string> snap;    // --snap FILE.png: the display when the program ends
  std::optional<std::string> trace;   // --trace FILE, "-" for standard error
  std::vector<std::string> faults;    // --fail SERVICE=CODE[@N], in order
  std::optional<std::string> device;  // --device NAME; else the default choice
  // --gremlins SEED[:EVENTS]: seeded random pen and key input instead of a script.
  std::optional<std::string> gremlins;
  // --horde FIRST..LAST[:EVENTS]: gremlin runs of those seeds, until one fails.
  std::optional<std::string> horde;
  std::string summary = "text";       // --summary text|json: how a horde says what it did
  std::optional<std::string> record;  // --record FILE: the input given, as a script
  // --watch: the resources reloaded, and the session given again, when their files change.
  bool watch = false;
  // --drive LETTER=DIR: DOS drives (upper-case letters) and their host directories, in order.
  // Drive C: is the current directory unless one of them maps it.
  std::vector<std::pair<char, std::string>> drives;
  bool noScribant = false;  // --no-scribant: no environment resident
  // --update-golden (or LATCHET_UPDATE_GOLDEN=1 in the environment): a script's check lines
  // write their golden pictures instead of comparing with them.
  bool updateGolden = false;
  bool strict = false;  // --strict: the program's first misuse is a machine fault
  // --watchdog SECONDS: how long the program may go without asking for input (0: no watchdog);
  // when not given, watchdogFor() says.
  std::optional<std::chrono::milliseconds> watchdog;
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line is sound
};

// Parses the arguments after the program's name: each option as "--name VALUE" or
// "--name=VALUE", a switch alone; the problem of the first that is wrong, or of options that do
// not go together.
ParsedOptions parseOptions(const std::vector<std::string>& args);
// The help text of the application NAME, which DESCRIPTION says in a few words ("the note pad").
std::string usage(const std::string& name, const std::string& description);
// "NAME 0.1.0" and a line end: the application's name and the simulator's version.
std::string versionText(const std::string& name);
// The watchdog's limit for a run with the options: --watchdog's, else kDefaultWatchdog where no
// person gives the input (a script, gremlins, a horde), else none.
inline constexpr std::chrono::milliseconds kDefaultWatchdog{10'000};
std::chrono::milliseconds watchdogFor(const Options& options);

// What a replay of one of a horde's scripts must be given besides --script, as it would be
// typed: " --strict --fail X=1 --drive C=dir", each value quoted for the shell where it must be.
std::string replayArguments(const Options& options);

}  // namespace simulator

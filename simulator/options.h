// The simulator's command line. The loader consumes these options; the program itself reads
// only its own path.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace simulator {

struct Options {
  std::optional<std::string> script;  // --script FILE: the headless device plays it
  std::optional<std::string> snap;    // --snap FILE.png: the display when the program ends
  std::optional<std::string> trace;   // --trace FILE, "-" for standard error
  std::vector<std::string> faults;    // --fail SERVICE=CODE[@N], in order
  std::optional<std::string> device;  // --device window|terminal|headless; else the default rule
  // --gremlins SEED[:EVENTS]: seeded random pen and key input instead of a script.
  std::optional<std::string> gremlins;
  // --horde FIRST..LAST[:EVENTS]: gremlin runs of those seeds, until one fails.
  std::optional<std::string> horde;
  std::optional<std::string> record;  // --record FILE: the input given, as a script
  int scale = 0;                      // --scale N: the window's scale; 0: the largest that fits
  std::optional<std::string> look;    // --look panel|classic: the window's colours
  // --drive LETTER=DIR: DOS drives (upper-case letters) and their host directories, in order.
  // Drive C: is the current directory unless one of them maps it.
  std::vector<std::pair<char, std::string>> drives;
  bool noScribant = false;  // --no-scribant: no environment resident
  // --update-golden (or LATCHET_UPDATE_GOLDEN=1 in the environment): a script's check lines
  // write their golden pictures instead of comparing with them.
  bool updateGolden = false;
  bool strict = false;  // --strict: the program's first misuse is a machine fault
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line is sound
};

// Every option but --fail may be given once only.
ParsedOptions parseOptions(const std::vector<std::string>& args);
// The help text of the application NAME, which DESCRIPTION says in a few words ("the note pad").
std::string usage(const std::string& name, const std::string& description);
// "NAME 0.1.0" and a line end: the application's name and the simulator's version.
std::string versionText(const std::string& name);

}  // namespace simulator

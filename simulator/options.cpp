#include "simulator/options.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "device/gremlins.h"
#include "device/window/window_device.h"
#include "simulator/horde.h"

namespace simulator {

namespace {

bool endsWithPng(const std::string& name) {
  if (name.size() < 4) {
    return false;
  }
  std::string end = name.substr(name.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return end == ".png";
}

// The option's name as given: "--script" for "--script=x".
std::string optionName(const std::string& arg) {
  return arg.substr(0, arg.find('='));
}

// "--name VALUE" or "--name=VALUE": the value, or nothing when this is not the option.
bool takeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               std::optional<std::string>& value, std::string& error) {
  const std::string& arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return true;
    }
    value = args[++i];
  } else if (arg.rfind(name + "=", 0) == 0) {
    value = arg.substr(name.size() + 1);
  } else {
    return false;
  }
  if (value->empty()) {
    error = name + " needs a value";
  }
  return true;
}

// One of the words allowed, or an error naming them.
void oneOf(const std::string& name, const std::optional<std::string>& value,
           const std::vector<std::string>& allowed, std::string& error) {
  if (!value || !error.empty()) {
    return;
  }
  std::string list;
  for (const std::string& a : allowed) {
    if (*value == a) {
      return;
    }
    list += (list.empty() ? "" : ", ") + a;
  }
  error = name + " " + *value + ": not one of " + list;
}

// "C=DIR": the drive, or the reason it is refused.
std::string addDrive(const std::string& spec, std::vector<std::pair<char, std::string>>& drives) {
  const char letter =
      spec.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
  if (spec.size() < 3 || letter < 'A' || letter > 'Z' || spec[1] != '=') {
    return "--drive " + spec + ": give a drive letter and a directory, as in --drive C=dos/c";
  }
  for (const auto& [mapped, directory] : drives) {
    if (mapped == letter) {
      return "--drive " + spec + ": drive " + std::string(1, letter) + ": is mapped twice";
    }
  }
  drives.emplace_back(letter, spec.substr(2));
  return {};
}

// Options that cannot go together with --gremlins or --horde, or a plan they refuse: the
// problem, or empty.
std::string inputConflict(const Options& o) {
  std::string problem;
  if (o.gremlins && !device::parseGremlinPlan(*o.gremlins, &problem)) {
    return "--gremlins " + *o.gremlins + ": " + problem;
  }
  if (o.horde && !parseHordePlan(*o.horde, &problem)) {
    return "--horde " + *o.horde + ": " + problem;
  }
  if (o.gremlins && o.script) {
    return "--gremlins plays instead of a script: give --script or --gremlins, not both";
  }
  if (o.gremlins && o.device) {
    return "--gremlins is the device: give no --device with it";
  }
  // With no environment resident nothing takes the input: no gremlins play, nothing is recorded.
  if (o.noScribant && !o.horde && (o.gremlins || o.record)) {
    return std::string("--no-scribant boots with no environment to take input; ") +
           (o.gremlins ? "--gremlins" : "--record") + " would do nothing";
  }
  if (o.horde) {
    const std::pair<bool, const char*> alone[] = {
        {o.script.has_value(), "--script"}, {o.gremlins.has_value(), "--gremlins"},
        {o.device.has_value(), "--device"}, {o.record.has_value(), "--record"},
        {o.snap.has_value(), "--snap"},     {o.trace.has_value(), "--trace"},
        {o.noScribant, "--no-scribant"},
    };
    for (const auto& [given, name] : alone) {
      if (given) {
        return std::string("--horde runs many seeds and writes the script of a failure; ") + name +
               " is for one run (give it with the --script the horde writes)";
      }
    }
  }
  return {};
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  std::string& error = parsed.error;
  std::set<std::string> given;  // the options seen, by their long name
  for (std::size_t i = 0; i < args.size() && error.empty(); ++i) {
    std::optional<std::string> fault;
    std::optional<std::string> drive;
    const std::string name = args[i] == "-h" ? "--help" : optionName(args[i]);
    if (name.rfind("--", 0) == 0 && name != "--fail" && name != "--drive" &&
        !given.insert(name).second) {
      error = name + " is given twice (only --fail and --drive may be repeated)";
      break;
    }
    if (args[i] == "--help" || args[i] == "-h") {
      o.help = true;
    } else if (args[i] == "--version") {
      o.version = true;
    } else if (args[i] == "--strict") {
      o.strict = true;
    } else if (args[i] == "--no-scribant") {
      o.noScribant = true;
    } else if (args[i] == "--update-golden") {
      o.updateGolden = true;
    } else if (takeValue(args, i, "--script", o.script, error) ||
               takeValue(args, i, "--snap", o.snap, error) ||
               takeValue(args, i, "--trace", o.trace, error) ||
               takeValue(args, i, "--device", o.device, error) ||
               takeValue(args, i, "--record", o.record, error) ||
               takeValue(args, i, "--look", o.look, error) ||
               takeValue(args, i, "--gremlins", o.gremlins, error) ||
               takeValue(args, i, "--horde", o.horde, error)) {
    } else if (std::optional<std::string> scale; takeValue(args, i, "--scale", scale, error)) {
      if (scale && error.empty()) {
        const bool digits =
            scale->size() <= 2 && scale->find_first_not_of("0123456789") == std::string::npos;
        o.scale = digits ? std::stoi(*scale) : 0;
        if (o.scale < 1 || o.scale > device::window::kMaxScale) {
          error = "--scale " + *scale + ": a whole number from 1 to " +
                  std::to_string(device::window::kMaxScale);
        }
      }
    } else if (takeValue(args, i, "--fail", fault, error)) {
      if (fault) {
        o.faults.push_back(*fault);
      }
    } else if (takeValue(args, i, "--drive", drive, error)) {
      if (drive && error.empty()) {
        error = addDrive(*drive, o.drives);
      }
    } else if (args[i].rfind("-", 0) == 0) {
      error = "unknown option " + args[i];
    } else {
      error = "unexpected argument " + args[i] + " (the program takes no arguments)";
    }
  }
  if (error.empty() && o.snap && !endsWithPng(*o.snap)) {
    error = "--snap " + *o.snap + ": the picture's file name must end in .png";
  }
  if (error.empty()) {
    error = inputConflict(o);
  }
  oneOf("--device", o.device, {"window", "terminal", "headless"}, error);
  oneOf("--look", o.look, {"panel", "classic"}, error);
  return parsed;
}

std::string versionText(const std::string& name) {
  return name + " " + LATCHET_VERSION + "\n";
}

std::string usage(const std::string& name, const std::string& description) {
  return "Usage: " + name + " [options]\n\nRuns " + description +
         " on the simulated DOS pen computer, with the\nScribant pen environment resident.\n" +
         R"(
The device: with --script the headless device plays the script; otherwise the desktop
window where there is a display, else the terminal view where standard input and output are
a terminal (docs/devices.md has their keys).

Options:
  --script FILE       play FILE as the pen and keyboard input (the headless device); the
                      script language is described in docs/script.md
  --device NAME       window, terminal or headless, instead of the choice above
  --gremlins SEED[:EVENTS]
                      play EVENTS (1000 if left out) seeded random pen and key inputs,
                      mostly on the active form's controls, fields and lists, instead of a
                      script; the same seed gives the same run (docs/gremlins.md)
  --horde FIRST..LAST[:EVENTS]
                      gremlin runs of the seeds FIRST to LAST, the machine booted afresh for
                      each, until one fails (a machine fault, the error notice, a status
                      other than 0); writes the input that led there as a script and shrinks
                      it to a short one that still fails; then a summary
  --record FILE       write the pen and key input given, as a script that --script replays
  --scale N           the window's scale, 1 to 16 (by default the largest that fits)
  --look NAME         the window's colours: panel (black on the panel's grey-green, the
                      default) or classic (black on white)
  --snap FILE.png     write a picture of the display when the program ends
  --update-golden     the script's check lines write their golden pictures instead of
                      comparing the display with them (also: LATCHET_UPDATE_GOLDEN=1)
  --trace FILE        write a line for every service call to FILE ("-": standard error)
  --fail SERVICE=CODE[@N]
                      make SERVICE fail with error CODE on every call, or only on its Nth
                      call; may be given more than once
  --drive LETTER=DIR  DOS drive LETTER: is the host directory DIR, for the program's files and
                      its resource files; may be given once for each drive. Without it, C:
                      is the current directory. A DOS path never leads out of its drive's
                      directory; a path without a drive letter is the host's, as it stands
  --strict            make the program's first misuse a machine fault (status 125) instead
                      of a line on standard error: a write outside a service call into the
                      vector table or the environment's records, a read through a null far
                      pointer, a null pointer handed to a service that reads through it
                      (docs/machine.md)
  --no-scribant       boot with no environment resident (not with --gremlins or --record:
                      nothing would take the input)
  --help              show this text
  --version           show the version
Each option but --fail and --drive may be given once.

Exit status: the program's own (0 after a normal end; 255 when no environment is found; the
initialisation error's code otherwise), 2 for a bad command line or script (nothing runs),
124 when a check line of the script fails or a pen line names a symbol that no object of the
active form has, 125 when the simulator itself fails during the run (a snapshot or the trace
that cannot be written, a machine fault, a misuse under --strict). A horde: 0 when no seed
failed, 1 when one did.
)";
}

}  // namespace simulator

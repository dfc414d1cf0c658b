/*
 * Holds two constant tables, the options and the modes that restrict them, with the small checks
 * the rows call. The parser looks a row up by name and passes the value to its store, which fills
 * Options and returns a problem text, empty when the value is accepted. Conflicts are judged from
 * the mode rows once the whole command line is read, so a store can judge its own value but not
 * what comes after it. The order of the option rows is also that of the help text and of the
 * replay arguments.
 */
#include "simulator/option_table.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "device/gremlins.h"
#include "simulator/horde.h"
#include "simulator/preparation.h"
#include "simulator/profile_output.h"

namespace simulator {

namespace {

// Case does not matter: "shot.PNG" passes. The length test must come first, because size() - 4
// would wrap round for a shorter name.
bool endsWithPng(const std::string& name) {
  if (name.size() < 4) {
    return false;
  }
  std::string end = name.substr(name.size() - 4);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes outside ASCII.
  std::transform(end.begin(), end.end(), end.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return end == ".png";
}

// "C=DIR": the drive, or the reason it is refused.
std::string addDrive(Options& o, const std::string& spec) {
  // An empty spec gives '\0', which the range test below refuses, so spec[0] is not read as a
  // letter. "c=dos/c" is kept as 'C' and "dos/c"; "C=" is too short and is refused.
  const char letter =
      spec.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
  if (spec.size() < 3 || letter < 'A' || letter > 'Z' || spec[1] != '=') {
    return "give a drive letter and a directory, as in --drive C=dos/c";
  }
  // The parser lets --drive repeat, so a second mapping of one letter has to be caught here. The
  // upper-casing above makes C=a and c=b such a pair.
  for (const auto& [mapped, directory] : o.drives) {
    if (mapped == letter) {
      return "drive " + std::string(1, letter) + ": is mapped twice";
    }
  }
  o.drives.emplace_back(letter, spec.substr(2));
  return {};
}

// "10", "0.5": seconds, to the millisecond, from 0 (no watchdog) to a day.
std::string storeWatchdog(Options& o, const std::string& value) {
  const std::size_t point = value.find('.');
  const std::string whole = value.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : value.substr(point + 1);
  // True for an empty text as well, which is why the test below asks about emptiness separately.
  const auto digits = [](const std::string& t) {
    return t.find_first_not_of("0123456789") == std::string::npos;
  };
  // The length limits keep std::stoll from overflowing, and the digit tests keep out signs, spaces
  // and a second point, so it cannot throw below. Both sides of a point need digits: "5." and ".5"
  // are refused.
  if (whole.empty() || whole.size() > 5 || !digits(whole) || fraction.size() > 3 ||
      !digits(fraction) || (point != std::string::npos && fraction.empty())) {
    return "give the seconds as a number, as in --watchdog 10 or --watchdog 0.5 (0: none)";
  }
  // The fraction is padded on the right to three digits, so that its place value is kept: "0.5"
  // gives "5000", cut to "500", thus 500 ms; "1.05" gives "050", thus 1050 ms. Without a fraction
  // the padding alone gives 0.
  const long long ms = std::stoll(whole) * 1000 + std::stoll((fraction + "000").substr(0, 3));
  // Five digits reach 99999 seconds, so the length test alone does not hold the limit. 86400
  // passes, 86400.001 does not.
  if (ms > 86'400'000) {
    return "at most a day (86400 seconds)";
  }
  // A 0 is stored like any other value: watchdogFor() then returns it instead of the default that
  // a script, gremlins or a horde would get.
  o.watchdog = std::chrono::milliseconds(ms);
  return {};
}

// The plan is parsed only to find a problem and then dropped; Options keeps the text as it was
// given.
std::string gremlinPlanProblem(const std::string& value) {
  std::string problem;
  return device::parseGremlinPlan(value, &problem) ? std::string() : problem;
}

// "5..1" comes back as "the last seed comes before the first"; a range that parses, such as
// "1..50", gives the empty string that store's callers take as accepted.
std::string hordePlanProblem(const std::string& value) {
  std::string problem;
  return parseHordePlan(value, &problem) ? std::string() : problem;
}

// The operators for Modes join two modes or add one to a set, and an enum class does not convert
// by itself, so a set of one mode needs this cast.
constexpr Modes kOneRun = static_cast<Modes>(Mode::Horde);

// clang-format off
const OptionRow kOptions[] = {
    {.name = "--script", .argument = "FILE",
     .help = "play FILE (-: standard input) as the pen and keyboard input (the\n"
             "headless device); the script language is described in docs/script.md",
     .refusedIn = Mode::Horde | Mode::Gremlins, .sets = Mode::Script, .file = FileUse::Read,
     .store = [](Options& o, const std::string& v) { o.script = v; return std::string(); },
     .prepare = &prepareScript},
    {.name = "--device", .argument = "NAME",
     .help = "the device to run on, instead of the choice above (one of the list\n"
             "below)",
     .refusedIn = Mode::Horde | Mode::Gremlins,
     .store = [](Options& o, const std::string& v) { o.device = v; return std::string(); }},
    {.name = "--gremlins", .argument = "SEED[:EVENTS]",
     .help = "play EVENTS (1000 if left out) seeded random pen and key inputs,\n"
             "mostly on the active form's controls, fields and lists, instead of a\n"
             "script; the same seed gives the same run (docs/gremlins.md)",
     .refusedIn = Mode::Horde | Mode::NoScribant, .sets = Mode::Gremlins,
     .store = [](Options& o, const std::string& v) {
       // The text is stored before it is checked; that does no harm, since a problem returned here
       // stops the parse and the program ends with the error.
       o.gremlins = v;
       return gremlinPlanProblem(v);
     }},
    {.name = "--horde", .argument = "FIRST..LAST[:EVENTS]",
     .help = "gremlin runs of the seeds FIRST to LAST, the machine booted afresh for\n"
             "each, until one fails (a machine fault, the error notice, a status\n"
             "other than 0); writes the input that led there as a script and shrinks\n"
             "it to a short one that still fails; then a summary",
     .sets = Mode::Horde,
     .store = [](Options& o, const std::string& v) {
       o.horde = v;
       return hordePlanProblem(v);
     }},
    {.name = "--summary", .argument = "FORMAT",
     .help = "how the horde says what it did: text (the default), or json, one\n"
             "object that tools merge (scripts/soak)",
     .only = Mode::Horde,
     .store = [](Options& o, const std::string& v) {
       // The comparison is exact, so "JSON" is refused. That --horde must be given too is not
       // checked here but through the row's only field, after all options are read, so the two may
       // come in either order.
       o.summary = v;
       return v == "text" || v == "json" ? std::string() : "not one of text, json";
     }},
    {.name = "--record", .argument = "FILE",
     .help = "write the pen and key input given, as a script that --script replays",
     .refusedIn = Mode::Horde | Mode::NoScribant, .file = FileUse::Written,
     .store = [](Options& o, const std::string& v) { o.record = v; return std::string(); },
     .prepare = &prepareRecord},
    {.name = "--watch",
     .help = "when the application's resource source or resource file changes,\n"
             "compile it again, boot again and give the session's input so far\n"
             "again at full speed, then go on (docs/devices.md); a source with\n"
             "errors leaves the session as it is and its first error is shown",
     .refusedIn = Mode::Horde | Mode::Gremlins | Mode::NoScribant,
     .store = [](Options& o, const std::string&) { o.watch = true; return std::string(); }},
    {.name = "--snap", .argument = "FILE.png",
     .help = "write a picture of the display when the program ends",
     .refusedIn = kOneRun, .file = FileUse::Written,
     .store = [](Options& o, const std::string& v) {
       o.snap = v;
       return endsWithPng(v) ? std::string() : "the picture's file name must end in .png";
     },
     .prepare = &prepareSnap},
    {.name = "--update-golden",
     .help = "the script's check lines write their golden pictures instead of\n"
             "comparing the display with them (also: LATCHET_UPDATE_GOLDEN=1)",
     .store = [](Options& o, const std::string&) { o.updateGolden = true; return std::string(); }},
    {.name = "--trace", .argument = "FILE",
     .help = "write a line for every service call to FILE (\"-\": standard error)",
     .refusedIn = kOneRun, .file = FileUse::Written,
     .store = [](Options& o, const std::string& v) { o.trace = v; return std::string(); },
     .prepare = &prepareTrace},
    {.name = "--profile", .argument = "FILE",
     .help = "write at the end of the run, for each service called, its calls,\n"
             "errors and host time; for each event type, its count and the time of\n"
             "its handler chain; and the program's handlers with their time: as a\n"
             "table, or as JSON when FILE ends in .json (\"-\": standard error)",
     .refusedIn = Mode::Horde | Mode::NoScribant, .file = FileUse::Written,
     .store = [](Options&, const std::string&) { return std::string(); },
     .prepare = &prepareProfile},
    {.name = "--bounds",
     .help = "in the window and the terminal, draw the outline and symbol of every\n"
             "object of the active form over the display from the start (F2 shows\n"
             "and hides them)",
     .display = "only the window and the terminal draw bounds",
     .store = [](Options&, const std::string&) { return std::string(); }},
    {.name = "--fail", .argument = "SERVICE=CODE[@N]",
     .help = "make SERVICE fail with error CODE on every call, or only on its Nth\n"
             "call; may be given more than once",
     .repeats = true, .replayed = true,
     .store = [](Options& o, const std::string& v) { o.faults.push_back(v); return std::string(); },
     .prepare = &prepareFault},
    {.name = "--drive", .argument = "LETTER=DIR",
     .help = "DOS drive LETTER: is the host directory DIR, for the program's files and\n"
             "its resource files; may be given once for each drive. Without it, C:\n"
             "is the current directory. A DOS path never leads out of its drive's\n"
             "directory; a path without a drive letter is the host's, as it stands",
     .repeats = true, .replayed = true, .store = &addDrive, .prepare = &prepareDrive},
    {.name = "--watchdog", .argument = "SECONDS",
     .help = "end the program when it has gone SECONDS without asking for input\n"
             "(a loop that never ends): one line that names the last service and the\n"
             "event being handled, status 125; in a horde, that seed's failure. 10 by\n"
             "default with --script, --gremlins and --horde, none otherwise; 0: none",
     .replayed = true, .store = &storeWatchdog},
    {.name = "--strict",
     .help = "make the program's first misuse a machine fault (status 125) instead\n"
             "of a line on standard error: a write outside a service call into the\n"
             "vector table or the environment's records, a read through a null far\n"
             "pointer, a null pointer handed to a service that reads through it\n"
             "(docs/machine.md)",
     .replayed = true,
     .store = [](Options& o, const std::string&) { o.strict = true; return std::string(); }},
    {.name = "--no-scribant",
     .help = "boot with no environment resident (not with --gremlins or --record:\n"
             "nothing would take the input)",
     .refusedIn = kOneRun, .sets = Mode::NoScribant,
     .store = [](Options& o, const std::string&) { o.noScribant = true; return std::string(); }},
    {.name = "--help", .help = "show this text",
     .store = [](Options& o, const std::string&) { o.help = true; return std::string(); }},
    {.name = "--version", .help = "show the version",
     .store = [](Options& o, const std::string&) { o.version = true; return std::string(); }},
};

// The order decides which message is shown, as modeConflict() returns at the first clash:
// --gremlins 7 with --device is reported by the Gremlins row, but with --horde added the Horde row
// speaks first. Only the Horde row has a text for an option given without its mode, because
// --summary is the one option with an only field. An option made exclusive to another mode needs
// that text filled in here: an empty one would be returned as "no conflict".
const ModeRow kModes[] = {
    {Mode::Horde, "--horde",
     "--horde runs many seeds and writes the script of a failure; {} is for one run (give it "
     "with the --script the horde writes)",
     "{} is for a horde: give it with --horde",
     "a horde's seeds show no display, and the scripts it writes play headless"},
    {Mode::Gremlins, "--gremlins",
     "--gremlins is the device and its input: give no {} with it",
     {},
     "--gremlins is the run's device, and it shows no display"},
    {Mode::NoScribant, "--no-scribant",
     "--no-scribant boots with no environment to take input; {} would do nothing",
     {},
     "--no-scribant boots with nothing to take input, so no device opens"},
    {Mode::Script, "--script",
     "--script plays on the headless device: give no {} with it",
     {},
     "a headless --script run has no display to show it on"},
};
// clang-format on

}  // namespace

// The span views a static array, so it and the row pointers taken from it stay valid while the
// program runs.
std::span<const OptionRow> optionTable() {
  return kOptions;
}

std::span<const ModeRow> modeTable() {
  return kModes;
}

// The name must match in full, dashes included and without any "=value", which the parser cuts off
// first. On null the parser goes on to the options the devices declare, so a row here hides a
// device's option of the same name.
const OptionRow* findOption(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (row.name == name) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace simulator

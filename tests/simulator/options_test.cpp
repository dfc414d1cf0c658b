// The command line as the option table and the device catalog declare it: the parser takes
// what they declare and nothing else, the README's table of options agrees with them, and the
// replay command of a horde's scripts is made from them.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "device/catalog.h"
#include "simulator/option_table.h"
#include "simulator/options.h"

namespace {

// "--name ARG" for every option the simulator takes: its own and its devices'.
std::set<std::string> declaredOptions() {
  // A set, so that neither the order of the rows nor that of the README matters when the two are
  // compared.
  std::set<std::string> all;
  const auto add = [&all](std::string_view name, std::string_view argument) {
    // A row with no argument is a switch and gives its bare name, as in "--strict"; one with an
    // argument gives both, as in "--script FILE".
    all.insert(std::string(name) + (argument.empty() ? "" : " " + std::string(argument)));
  };
  for (const simulator::OptionRow& row : simulator::optionTable()) {
    add(row.name, row.argument);
  }
  for (const device::DeviceEntry* entry : device::deviceCatalog()) {
    for (const device::OptionSpec& spec : entry->options) {
      add(spec.name, spec.argument);
    }
  }
  return all;
}

// The first column of the README's table of options: "| `--script FILE` | ... |".
std::set<std::string> readmeOptions() {
  // A README that can't be opened yields no lines and so an empty set, which the test using it
  // refuses before comparing.
  std::ifstream readme(LATCHET_SOURCE_DIR "/README.md");
  std::set<std::string> all;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("| `--", 0) == 0) {
      // The option starts at index 3, after the bar, the space and the backtick. For "| `--script
      // FILE` |" the closing backtick is at 16, so 13 characters are taken.
      const std::size_t end = line.find('`', 3);
      all.insert(line.substr(3, end - 3));
    }
  }
  return all;
}

TEST(OptionTable, TheReadmesTableNamesEveryOptionAsDeclared) {
  const std::set<std::string> readme = readmeOptions();
  ASSERT_FALSE(readme.empty()) << "no table of options in README.md";
  // Equality works both ways: an option missing from the README fails, and so does one the README
  // names but nothing declares.
  EXPECT_EQ(readme, declaredOptions());
}

TEST(OptionTable, HelpGivesEveryOptionAndEveryDevice) {
  const std::string help = simulator::usage("app", "the application");
  for (const std::string& option : declaredOptions()) {
    // The two spaces in front tie the match to the indent of a help entry, so a mention inside a
    // sentence after a single space doesn't count.
    EXPECT_NE(help.find("  " + option), std::string::npos) << option;
  }
  for (const device::DeviceEntry* entry : device::deviceCatalog()) {
    if (entry->namedByDevice()) {
      // The space after the name keeps a device from being found as the beginning of a longer
      // name.
      EXPECT_NE(help.find("  " + std::string(entry->name) + " "), std::string::npos) << entry->name;
    }
  }
}

TEST(OptionTable, EveryRowParses) {
  // A value each option takes, or "" for a switch; every row must be listed here, so that a
  // row added without a way to store its value is found.
  const std::map<std::string, std::string> values = {
      {"--script", "a.script"}, {"--device", "window"},   {"--gremlins", "5"},
      {"--horde", "1..2"},      {"--record", "r.script"}, {"--snap", "a.png"},
      {"--update-golden", ""},  {"--trace", "-"},         {"--fail", "FRMINITFORM=1006"},
      {"--drive", "D=."},       {"--strict", ""},         {"--no-scribant", ""},
      {"--help", ""},           {"--version", ""},        {"--scale", "2"},
      {"--look", "classic"},    {"--watchdog", "0.5"},    {"--summary", "json"},
      {"--watch", ""},
      {"--profile", "p.json"},  {"--bounds", ""},
  };
  // What an option that is for one way of running needs beside it.
  const std::map<std::string, std::vector<std::string>> with = {{"--summary", {"--horde", "1..2"}}};
  for (const std::string& option : declaredOptions()) {
    // For a switch there is no space to find, and substr with npos takes the whole string.
    const std::string name = option.substr(0, option.find(' '));
    const auto value = values.find(name);
    ASSERT_NE(value, values.end()) << name << " has no case here";
    std::vector<std::string> args{name};
    // A switch gets no second word: an empty one would reach the parser as an argument of its own.
    if (!value->second.empty()) {
      args.push_back(value->second);
    }
    // --summary alone is refused as being for a horde, so its companions are added after it.
    if (const auto needs = with.find(name); needs != with.end()) {
      args.insert(args.end(), needs->second.begin(), needs->second.end());
    }
    const simulator::ParsedOptions parsed = simulator::parseOptions(args);
    EXPECT_EQ(parsed.error, "") << name;
    // Parsing without an error is not enough; the value must also have been stored under the
    // option's name.
    EXPECT_TRUE(parsed.options.values.has(name)) << name;
  }
}

// Each row gives a command line and the whole error text, compared exactly, so a change of wording
// in the parser or the tables has to be made here too. A value joined by "=" is reported with a
// space: "--scale=17" comes back as "--scale 17".
TEST(OptionParser, RefusesWhatTheTablesDoNotAllow) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--scale", "2", "--scale", "3"},
       "--scale is given twice (only --fail and --drive may be repeated)"},
      {{"--strict=yes"}, "--strict takes no value"},
      {{"--look"}, "--look needs a value"},
      {{"--look="}, "--look needs a value"},
      {{"--look", "sepia"}, "--look sepia: not one of panel, classic"},
      {{"--scale=17"}, "--scale 17: a whole number from 1 to 16"},
      {{"--device", "frames"}, "--device frames: not one of window, terminal, headless"},
      {{"--device", "gremlins"}, "--device gremlins: not one of window, terminal, headless"},
      {{"--device", "window", "--script", "a"},
       "--script plays on the headless device, not with --device window"},
      {{"--device", "headless"}, "--device headless plays a script: give it with --script FILE"},
      {{"-x"}, "unknown option -x"},
      {{"--scales", "2"}, "unknown option --scales"},
      {{"loose"}, "unexpected argument loose (the program takes no arguments)"},
      {{"--summary", "json"}, "--summary is for a horde: give it with --horde"},
      {{"--horde", "1..2", "--summary", "xml"}, "--summary xml: not one of text, json"},
      {{"--watchdog", "1.5s"},
       "--watchdog 1.5s: give the seconds as a number, as in --watchdog 10 or --watchdog 0.5 "
       "(0: none)"},
      {{"--watchdog", "90000"}, "--watchdog 90000: at most a day (86400 seconds)"},
      {{"--no-scribant", "--watch"},
       "--no-scribant boots with no environment to take input; --watch would do nothing"},
      {{"--gremlins", "5", "--watch"},
       "--gremlins is the device and its input: give no --watch with it"},
      {{"--horde", "1..2", "--profile", "p.txt"},
       "--horde runs many seeds and writes the script of a failure; --profile is for one run "
       "(give it with the --script the horde writes)"},
      // The options of the window and the terminal, where neither is used.
      {{"--script", "a", "--bounds"},
       "--bounds: only the window and the terminal draw bounds; a headless --script run has no "
       "display to show it on"},
      {{"--device", "headless", "--script", "a", "--scale", "2"},
       "--scale: only the window takes it; a headless --script run has no display to show it on"},
      {{"--gremlins", "5", "--bounds"},
       "--bounds: only the window and the terminal draw bounds; --gremlins is the run's device, "
       "and it shows no display"},
      {{"--gremlins", "5", "--look", "classic"},
       "--look: only the window takes it; --gremlins is the run's device, and it shows no "
       "display"},
      {{"--horde", "1..2", "--bounds"},
       "--bounds: only the window and the terminal draw bounds; a horde's seeds show no display, "
       "and the scripts it writes play headless"},
      {{"--no-scribant", "--bounds"},
       "--bounds: only the window and the terminal draw bounds; --no-scribant boots with nothing "
       "to take input, so no device opens"},
      {{"--no-scribant", "--scale", "3"},
       "--scale: only the window takes it; --no-scribant boots with nothing to take input, so no "
       "device opens"},
      {{"--device", "terminal", "--bounds", "--look", "panel"},
       "--look: only the window takes it, and the run's device is the terminal (--device "
       "terminal)"},
  };
  // The first argument labels a failure, so every row needs at least one.
  for (const auto& c : cases) {
    EXPECT_EQ(simulator::parseOptions(c.args).error, c.error) << c.args[0];
  }
  // Where the window or the terminal may be the device, their options go.
  const std::vector<std::string> accepted[] = {
      {"--bounds", "--scale", "1", "--look", "classic"},
      {"--device", "window", "--scale", "2", "--bounds"},
      {"--device", "terminal", "--bounds", "--watch"},
      {"--record", "r.script", "--look", "panel"},
  };
  for (const auto& args : accepted) {
    // The label uses two arguments, so each accepted row must hold at least two.
    EXPECT_EQ(simulator::parseOptions(args).error, "") << args[0] << " " << args[1];
  }
  // Repeatable options keep every value, in order.
  const simulator::ParsedOptions twice =
      simulator::parseOptions({"--fail", "A=1", "--fail=B=2", "--drive", "d=x", "--drive", "E=y"});
  // The error is checked first, since the lists below mean little if the parse was refused.
  ASSERT_EQ(twice.error, "");
  // "--fail=B=2" is split at its first "=" only, so the value keeps the second one and is "B=2".
  EXPECT_EQ(twice.options.faults, (std::vector<std::string>{"A=1", "B=2"}));
  // The drive letter is stored in upper case, so "d=x" becomes D with "x", while the path is kept
  // as written.
  EXPECT_EQ(twice.options.drives,
            (std::vector<std::pair<char, std::string>>{{'D', "x"}, {'E', "y"}}));
}

TEST(ReplayArguments, AreTheReplayedOptionsAsAShellTakesThemBack) {
  // The drives are given on either side of --fail and --strict, to show that the result follows
  // the table and not the command line. --horde must be missing from the result, since a replay
  // plays one script and not many seeds.
  const simulator::ParsedOptions parsed =
      simulator::parseOptions({"--horde", "1..9", "--drive", "C=my notes", "--fail",
                               "FRMINITFORM=1006@2", "--strict", "--drive", "D=it's/here"});
  // The expected text starts with a space, so it can be put straight after a command. Values with
  // a space or a quote are wrapped in single quotes, others stay bare. Inside the wrapping, a
  // single quote becomes four characters: close the quotes, a backslash and a quote, open them
  // again. The shell then reads D=it's/here as one word.
  ASSERT_EQ(parsed.error, "");
  // In the table's order (--fail, --drive, --strict), each value in the order given.
  EXPECT_EQ(simulator::replayArguments(parsed.options),
            " --fail FRMINITFORM=1006@2 --drive 'C=my notes' --drive 'D=it'\\''s/here' --strict");
}

}  // namespace

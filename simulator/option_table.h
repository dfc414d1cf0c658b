// The options of the simulator itself, declared once: one row an option, in the order --help
// gives them. From the rows come the parser, --help, the checks of what cannot go together, the
// checks made before the run and the replay command of a horde's scripts. The options that a
// device or a wrapper takes for itself are declared in its catalog entry (device/catalog.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "simulator/options.h"

namespace simulator {

struct Preparation;

// A way of running that other options may not go with, and the option that asks for it.
enum class Mode : std::uint8_t {
  Horde = 1U << 0U,       // --horde: many seeds of gremlins, each with its own machine
  Gremlins = 1U << 1U,    // --gremlins: seeded random input in place of a device
  NoScribant = 1U << 2U,  // --no-scribant: nothing resident takes input
  Script = 1U << 3U,      // --script: the headless device plays a script
};
using Modes = std::uint8_t;
constexpr Modes operator|(Mode a, Mode b) {
  return static_cast<Modes>(static_cast<Modes>(a) | static_cast<Modes>(b));
}
constexpr Modes operator|(Modes modes, Mode mode) {
  return static_cast<Modes>(modes | static_cast<Modes>(mode));
}
constexpr bool has(Modes modes, Mode mode) {
  return (modes & static_cast<Modes>(mode)) != 0;
}

struct ModeRow {
  Mode mode = Mode::Horde;
  std::string_view option = {};  // the option that asks for it
  // Why an option it refuses cannot be given with it; {} stands for the option refused.
  std::string_view refusal = {};
  // Why an option that is for it alone cannot be given without it.
  std::string_view without = {};
  // Why the options of the devices that show the display (the window's, the terminal's) do not
  // go with it: no such device is used. Empty where they do.
  std::string_view noDisplay = {};
};

// A file an option names: read before the run, or written by it. No two of them may be one file.
enum class FileUse : std::uint8_t { None, Read, Written };

struct OptionRow {
  std::string_view name = {};      // "--script"
  std::string_view argument = {};  // "FILE"; empty for a switch
  std::string_view help = {};      // --help's words, lines separated by '\n'
  bool repeats = false;            // may be given more than once
  Modes refusedIn = 0;             // the modes it cannot go with
  Mode only = Mode{};              // the mode it is for, if it is for one only (Mode{}: any)
  Mode sets = Mode{};              // the mode it asks for, if any (Mode{}: none)
  bool replayed = false;           // a replay of a horde's scripts needs it again
  // For an option that only the devices that show the display use: what they alone do with
  // it ("only the window and the terminal draw bounds"). It is refused where none of them is
  // used, as the modes' noDisplay say; empty for an option of any run.
  std::string_view display = {};
  FileUse file = FileUse::None;
  // Takes a value given into the options (a switch gets ""); the problem, or empty.
  std::string (*store)(Options& options, const std::string& value) = nullptr;
  // The check made before the run, on each value given, with what it prepares for the run; the
  // problem, as the one line that refuses the run, or empty. The checks of the files read come
  // first, then those of options that name no file, then those of the files written: a run
  // refused leaves every file as it was.
  std::string (*prepare)(Preparation& preparation, const std::string& value) = nullptr;
};

// The simulator's own options, in --help's order.
std::span<const OptionRow> optionTable();
// The modes, in the order their conflicts are checked.
std::span<const ModeRow> modeTable();
// The row of that name, or null.
const OptionRow* findOption(std::string_view name);

}  // namespace simulator

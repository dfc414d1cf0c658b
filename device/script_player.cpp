/*
 * Turns the steps of a script into a stream of inputs, each stamped from a clock that counts
 * played time, not real time. next() draws steps through nextStep() until one has inputs to give,
 * and start() carries out the others on the spot: waits move the clock, snaps and checks use the
 * display, echoes print. playing_, given_ and count_ mark the place within the current step.
 * Problems leave as exceptions whose message begins with the script's name and line.
 */
#include "device/script_player.h"

#include <filesystem>
#include <iostream>

#include "device/png.h"

namespace device {

// The base is built before the members, so the message reads path and reason before they are moved
// from.
SnapshotError::SnapshotError(const std::string& scriptName, int line, std::string path,
                             std::string reason, const std::string& command)
    : Failure(scriptName + ":" + std::to_string(line) + ": " + command + " " + path + ": " +
              reason),
      path_(std::move(path)),
      reason_(std::move(reason)),
      line_(line) {}

CheckFailure::CheckFailure(const std::string& scriptName, int line, const std::string& path,
                           const std::string& reason)
    : Failure(scriptName + ":" + std::to_string(line) + ": check " + path + ": " + reason,
              kCheckFailed) {}

// A relative name is taken from the script's directory: home.png in tests/a.txt gives
// tests/home.png. A script name without a directory leaves the name relative to the working
// directory.
std::string goldenPath(const std::string& scriptName, const std::string& name) {
  const std::filesystem::path file(name);
  if (file.is_absolute()) {
    return name;
  }
  return (std::filesystem::path(scriptName).parent_path() / file).string();
}

SymbolError::SymbolError(const std::string& scriptName, int line, const std::string& command,
                         std::string symbol, std::string reason)
    : Failure(
          scriptName + ":" + std::to_string(line) + ": " + command + " " + symbol + ": " + reason,
          kCheckFailed),
      symbol_(std::move(symbol)),
      reason_(std::move(reason)),
      line_(line) {}

ScriptPlayer::ScriptPlayer(Script script, DisplaySource display, PlayerOptions options)
    : script_(std::move(script)), display_(std::move(display)), options_(options) {}

// Steps held in the script come before those of its file. A step from the file may be overwritten
// by the next take(), which reads ahead into the other of two slots, so this must be called only
// when the current step is used up.
const Step* ScriptPlayer::nextStep() {
  if (at_ < script_.steps.size()) {
    return &script_.steps[at_++];
  }
  return script_.file ? script_.file->take() : nullptr;
}

// Each input takes one millisecond: three in a row from clock 5 get 5, 6 and 7.
Input ScriptPlayer::handOut(Input input, int line) {
  input.time = clock_++;  // the parser refuses scripts whose clock would overflow
  line_ = line;
  return input;
}

std::optional<Input> ScriptPlayer::next() {
  // Equal counts mean the step is used up. Waits, snaps, checks and echoes leave them equal, so
  // the loop goes on, and waits in a row add up before the next input.
  while (given_ == count_) {
    const Step* step = nextStep();
    if (step == nullptr) {
      return std::nullopt;
    }
    start(*step);
  }
  const Step& step = *playing_;
  const std::size_t index = given_++;
  switch (step.kind) {
    case Step::Kind::Type:
      return handOut(typedKey(step.text[index]), step.line);
    // With 4 inputs, 100 ms and the clock at 0, the times are 0, 1, 2 and 103. The clock then
    // stands at 104, the sum that parseCommand() counted for the line.
    case Step::Kind::Pen:
      if (index + 1 == count_) {
        clock_ += step.ms;  // what the pen line holds comes before its last input
      }
      return handOut(penInput(step.pen, index, from_, to_), step.line);
    default:
      return handOut(step.input, step.line);
  }
}

void ScriptPlayer::start(const Step& step) {
  switch (step.kind) {
    case Step::Kind::Pen:
      // Both ends of a line are found when it is reached, before its first input is handed
      // out; the rest of its inputs go where they were found.
      from_ = locate(step, step.pen.from);
      to_ = step.pen.command == PenLine::Command::Drag ? locate(step, step.pen.to) : Point{};
      [[fallthrough]];
    case Step::Kind::Input:
    case Step::Kind::Type:
      // Set only after locate() has succeeded: if it throws, none of the line's inputs is handed
      // out.
      playing_ = &step;
      given_ = 0;
      count_ = inputCount(step);
      break;
    case Step::Kind::Wait:
      clock_ += step.ms;
      break;
    case Step::Kind::Snap:
      snap(step);
      break;
    case Step::Kind::Check:
      check(step);
      break;
    case Step::Kind::Echo: {
      std::ostream& out = options_.echo != nullptr ? *options_.echo : std::cerr;
      // The flush pushes the line out before the next step starts.
      out << step.text << '\n' << std::flush;
      break;
    }
  }
}

Point ScriptPlayer::locate(const Step& step, const Place& place) const {
  if (place.symbol.empty()) {
    return {place.x, place.y};
  }
  // A missing locator is made into an answer that found nothing, so that both cases end in the one
  // throw below.
  const SymbolPlace found =
      locator_ ? locator_(place)
               : SymbolPlace{false, 0, 0, "objects named by symbol need the environment's forms"};
  if (!found.found) {
    throw SymbolError(script_.fileName, step.line, commandName(step.pen.command),
                      placeName(place), found.problem);
  }
  return {found.x, found.y};
}

void ScriptPlayer::snap(const Step& step) {
  if (!display_) {
    throw SnapshotError(script_.fileName, step.line, step.text, "no display is attached");
  }
  try {
    // The path is used as the script gives it, without goldenPath(), unlike that of a check.
    writePng(step.text, display_());
  } catch (const PngError& e) {
    throw SnapshotError(script_.fileName, step.line, step.text, e.reason());
  }
  // Reached only once the picture is written, so a failed snapshot is not listed.
  snapshots_.push_back(step.text);
}

void ScriptPlayer::check(const Step& step) {
  const std::string golden = goldenPath(script_.fileName, step.text);
  // This always throws, so the code after a call can rely on what was tested: a display below, and
  // a filled expected after readPng().
  const auto fail = [&](const std::string& reason) {
    throw CheckFailure(script_.fileName, step.line, golden, reason);
  };
  if (!display_) {
    fail("no display is attached");
  }
  // Taken once, so that the picture compared is also the one written out when it differs.
  const DisplayImage actual = display_();
  if (options_.updateGolden) {
    try {
      const GoldenUpdate update = updateGolden(golden, actual);
      if (update.written) {
        const std::string line = script_.fileName + ":" + std::to_string(step.line) + ": check " +
                                 golden + ": wrote the golden picture (" + update.why + ")";
        if (options_.report) {
          options_.report(line);
        } else {
          std::cerr << line << '\n' << std::flush;
        }
      }
    } catch (const PngError& e) {
      // The simulator's own failure, as for a snapshot: not a difference of the display.
      throw SnapshotError(script_.fileName, step.line, golden,
                          "cannot write the golden picture: " + e.reason(), "check");
    }
    // Updating ends here without a comparison, so a changed picture does not fail the check in
    // this mode.
    return;
  }
  std::error_code ec;
  // With ec given, an error in looking for the file does not throw; it counts as a missing
  // picture.
  if (!std::filesystem::exists(golden, ec)) {
    fail("no golden picture (--update-golden writes it)");
  }
  DisplayImage expected;
  try {
    expected = readPng(golden);
  } catch (const PngError& e) {
    fail(e.reason());
  }
  const ImageDiff diff = compare(actual, expected);
  if (diff.differing == 0) {
    return;
  }
  // The difference and the picture as it is, beside the golden one, for a person to look at.
  const std::string stem = golden.substr(0, golden.size() - 4);
  std::string written;
  // Failing to write these pictures must not hide the difference itself: it only changes the end
  // of the message, and the check still fails. For tests/home.png they are tests/home.diff.png and
  // tests/home.actual.png.
  try {
    writeDiffPng(stem + ".diff.png", actual, expected);
    writePng(stem + ".actual.png", actual);
    written = "; see " + stem + ".diff.png and " + stem + ".actual.png";
  } catch (const PngError& e) {
    written = "; the difference could not be written: " + e.reason();
  }
  const std::string size = actual.width == expected.width && actual.height == expected.height
                               ? ""
                               : " (the display is " + std::to_string(actual.width) + "x" +
                                     std::to_string(actual.height) + ", the golden picture " +
                                     std::to_string(expected.width) + "x" +
                                     std::to_string(expected.height) + ")";
  // With three pixels off and equal sizes, the reason begins "3 pixels differ from the golden
  // picture"; the sizes are added only when they are unequal.
  fail((diff.differing == 1 ? std::string("1 pixel differs")
                            : std::to_string(diff.differing) + " pixels differ") +
       " from the golden picture" + size + written);
}

}  // namespace device

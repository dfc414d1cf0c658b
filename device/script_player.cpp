#include "device/script_player.h"

#include <iostream>

#include "device/png.h"

namespace device {

SnapshotError::SnapshotError(const std::string& scriptName, int line, std::string path,
                             std::string reason)
    : std::runtime_error(scriptName + ":" + std::to_string(line) + ": snapshot " + path + ": " +
                         reason),
      path_(std::move(path)),
      reason_(std::move(reason)),
      line_(line) {}

ScriptPlayer::ScriptPlayer(Script script, DisplaySource display, PlayerOptions options)
    : script_(std::move(script)), display_(std::move(display)), options_(options) {}

bool ScriptPlayer::refill() {
  if (!script_.file) {
    return false;
  }
  script_.steps.clear();
  at_ = 0;
  return script_.file->take(script_.steps);
}

std::optional<Input> ScriptPlayer::next() {
  while (at_ < script_.steps.size() || refill()) {
    const Step& step = script_.steps[at_++];
    switch (step.kind) {
      case Step::Kind::Input: {
        Input input = step.input;
        input.time = clock_++;  // the parser refuses scripts whose clock would overflow
        line_ = step.line;
        return input;
      }
      case Step::Kind::Wait:
        clock_ += step.ms;
        break;
      case Step::Kind::Snap:
        snap(step);
        break;
      case Step::Kind::Echo: {
        std::ostream& out = options_.echo != nullptr ? *options_.echo : std::cerr;
        out << step.text << '\n' << std::flush;
        break;
      }
    }
  }
  return std::nullopt;
}

void ScriptPlayer::snap(const Step& step) {
  if (!display_) {
    throw SnapshotError(script_.fileName, step.line, step.text, "no display is attached");
  }
  try {
    writePng(step.text, display_());
  } catch (const PngError& e) {
    throw SnapshotError(script_.fileName, step.line, step.text, e.reason());
  }
  snapshots_.push_back(step.text);
}

}  // namespace device

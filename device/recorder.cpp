#include "device/recorder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "device/catalog.h"

namespace device {

namespace {

// A character as the script writes it after "key": letters and digits stand for themselves,
// the space has its name, anything else is quoted (with \" and \\), non-ASCII as UTF-8.
std::string characterArgument(std::uint8_t c) {
  if (c == ' ') {
    return "Space";
  }
  if (c < 0x80 && std::isalnum(c) != 0) {
    return std::string(1, static_cast<char>(c));
  }
  std::string quoted = "\"";
  if (c == '"' || c == '\\') {
    quoted += '\\';
    quoted += static_cast<char>(c);
  } else if (c < 0x80) {
    quoted += static_cast<char>(c);
  } else {
    quoted += static_cast<char>(0xC0U | (c >> 6U));
    quoted += static_cast<char>(0x80U | (c & 0x3FU));
  }
  return quoted + "\"";
}

}  // namespace

std::string scriptLineOf(const Input& input) {
  const auto at = [&input] { return std::to_string(input.x) + " " + std::to_string(input.y); };
  switch (input.kind) {
    case Input::Kind::PenDown:
      return "down " + at();
    case Input::Kind::PenMove:
      return "move " + at();
    case Input::Kind::PenUp:
      return "up " + at();
    case Input::Kind::Key:
      break;
  }
  if (input.key == Key::Character) {
    return "key " + characterArgument(input.character);
  }
  return std::string("key ") + keyName(input.key);
}

Recorder::Recorder(Device& device, std::ostream& out, const std::string& header)
    : device_(device), out_(out) {
  write("# " + header);
}

std::optional<Input> Recorder::next() {
  std::optional<Input> input = device_.next();
  if (!input) {
    if (!finished_) {
      finished_ = true;
      write("# the end of input");
    }
    return input;
  }
  // The script player stamps an input with its clock and then moves the clock on by 1 ms.
  if (input->time > replayClock_) {
    write("wait " + std::to_string(input->time - replayClock_));
  }
  replayClock_ = std::max<std::uint64_t>(replayClock_, input->time) + 1;
  write(scriptLineOf(*input));
  return input;
}

void Recorder::write(const std::string& line) {
  out_ << line << '\n' << std::flush;
  if (!out_) {
    failed_ = true;
  }
}

namespace {

// The recorder around the device of a run, writing to the file --record names. The file is
// emptied only now, once the device it records is open.
class RecordingDevice final : public Device {
 public:
  RecordingDevice(std::unique_ptr<Device> inner, const std::string& path, const std::string& header)
      : inner_(std::move(inner)), path_(path), file_(path) {
    if (!file_) {
      throw Failure("--record: cannot write " + path + ": " + std::strerror(errno), kUsageError);
    }
    recorder_ = std::make_unique<Recorder>(*inner_, file_, header);
  }

  void displayChanged(DisplayChanges& changes) override { recorder_->displayChanged(changes); }
  std::optional<Input> next() override { return recorder_->next(); }
  std::uint32_t now() const override { return recorder_->now(); }
  bool ended() const override { return recorder_->ended(); }
  void finish() override {
    inner_->finish();
    if (recorder_->failed() || !file_.flush()) {
      throw Failure("--record " + path_ + ": the record could not be written whole");
    }
  }

 private:
  std::unique_ptr<Device> inner_;
  std::string path_;
  std::ofstream file_;
  std::unique_ptr<Recorder> recorder_;
};

std::unique_ptr<Device> makeRecorder(DeviceContext& context, std::unique_ptr<Device> inner) {
  const std::string path = context.options.get("--record");
  return std::make_unique<RecordingDevice>(
      std::move(inner), path,
      "Input given to " + context.appName + " on the " + context.deviceName +
          " device; replay it with: " + context.appName + " --script " + path);
}

}  // namespace

extern const DeviceEntry kRecorderWrapper{
    .kind = DeviceEntry::Kind::Wrapper,
    .name = "recorder",
    .summary = "writes the input given as a script, turned on by --record",
    .chosenBy = "--record",
    .make = &makeRecorder,
};

}  // namespace device

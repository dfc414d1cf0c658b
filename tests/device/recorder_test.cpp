// Recording: what a device gave, written as a script that the script player replays with the
// same inputs at the same times.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/recorder.h"
#include "device/script.h"
#include "device/script_player.h"

namespace {

using device::Input;
using device::Key;

// A device that gives a list of inputs with their times, then no more.
class ListDevice final : public device::Device {
 public:
  explicit ListDevice(std::vector<Input> inputs) : inputs_(std::move(inputs)) {}
  std::optional<Input> next() override {
    // The position stays put at the end, so asking again keeps giving no input.
    if (at_ >= inputs_.size()) {
      return std::nullopt;
    }
    return inputs_[at_++];
  }
  // The clock stands at the time of the input given last, and at 0 before the first one.
  std::uint32_t now() const override { return at_ == 0 ? 0 : inputs_[at_ - 1].time; }
  // Asking for the rows here keeps the answer, so a test can see that the change came through the
  // recorder.
  void displayChanged(device::DisplayChanges& changes) override { told.push_back(changes.rows()); }
  std::vector<device::DisplayChange> told;

 private:
  std::vector<Input> inputs_;
  std::size_t at_ = 0;
};

Input at(Input in, std::uint32_t time) {
  in.time = time;
  return in;
}

TEST(ScriptLineOf, EveryKeyTheKeyboardGivesReadsBackAsTheSameKey) {
  std::vector<Input> keys;
  // The counter is wider than a byte, as a byte could never pass 0xFF and the loop would not end.
  // The codes 0x7F to 0x9F are control characters and are left out.
  for (unsigned c = 0x20; c <= 0xFF; ++c) {
    if (c < 0x7F || c >= 0xA0) {
      keys.push_back(Input::press(Key::Character, static_cast<std::uint8_t>(c)));
    }
  }
  for (const Key k : {Key::Enter, Key::Escape, Key::Tab, Key::Backspace, Key::Left, Key::Right,
                      Key::Up, Key::Down, Key::Home, Key::End, Key::Delete}) {
    keys.push_back(Input::press(k));
  }
  for (const Input& key : keys) {
    const std::string line = device::scriptLineOf(key);
    SCOPED_TRACE(line);
    const device::ParsedScript parsed = device::parseScript(line, "line");
    ASSERT_TRUE(parsed.ok()) << parsed.report();
    // One key must make exactly one step, with nothing split off or dropped.
    ASSERT_EQ(parsed.script.steps.size(), 1U);
    EXPECT_EQ(parsed.script.steps[0].input, key);
  }
}

TEST(ScriptLineOf, PenInputsAreDownMoveAndUpInDisplayPixels) {
  EXPECT_EQ(device::scriptLineOf(Input::pen(Input::Kind::PenDown, 0, 479)), "down 0 479");
  EXPECT_EQ(device::scriptLineOf(Input::pen(Input::Kind::PenMove, 639, 0)), "move 639 0");
  EXPECT_EQ(device::scriptLineOf(Input::pen(Input::Kind::PenUp, 320, 200)), "up 320 200");
}

// The '#' key is among the inputs because the recorder's own remarks begin with that sign, and a
// typed one must not be lost as a remark.
TEST(Recorder, TheRecordReplaysTheSameInputsAtTheSameTimes) {
  // Pauses of every kind: at the start, none at all (two inputs in one millisecond), exactly
  // the player's own millisecond, and long ones.
  const std::vector<Input> given = {
      at(Input::pen(Input::Kind::PenDown, 320, 200), 1500),
      at(Input::pen(Input::Kind::PenMove, 321, 202), 1501),
      at(Input::pen(Input::Kind::PenMove, 330, 250), 1540),
      at(Input::pen(Input::Kind::PenUp, 330, 250), 1540),
      at(Input::press(Key::Character, '#'), 2000),
      at(Input::press(Key::Enter), 2001),
      at(Input::press(Key::Character, 0xE9), 70000),
  };
  ListDevice device(given);
  std::ostringstream out;
  device::Recorder recorder(device, out, "a test session");
  std::vector<Input> handedOn;
  // The end of the band is exclusive, so 3 and 9 are described as rows 3 to 8.
  device::DisplayChanges changes(device::DisplayChange::rows(3, 9));
  recorder.displayChanged(changes);
  while (const auto in = recorder.next()) {
    handedOn.push_back(*in);
  }
  // The recorder hands the inputs on with their times unchanged, including the two that share a
  // millisecond.
  EXPECT_EQ(handedOn, given);
  ASSERT_EQ(device.told.size(), 1U) << "handed on";
  EXPECT_EQ(describe(device.told[0]), "rows 3 to 8");
  EXPECT_FALSE(recorder.failed());

  const std::string text = out.str();
  // The first pause is counted from 0. Between 1500 and 1501 no wait is written, since the player
  // itself takes a millisecond from one input to the next.
  EXPECT_EQ(text.rfind("# a test session\nwait 1500\ndown 320 200\nmove 321 202\n", 0), 0U) << text;
  EXPECT_NE(text.find("\n# the end of input\n"), std::string::npos) << text;

  // Two inputs in the same millisecond replay one millisecond apart; everything after keeps
  // its time again.
  std::vector<Input> expected = given;
  // The pen's up shares 1540 with the move before it and replays at 1541. The next input is still
  // expected at 2000, so the extra millisecond has to come out of the pause that follows.
  expected[3].time = 1541;
  device::ScriptPlayer player(device::scriptFromText(text, "recorded"), {});
  std::vector<Input> replayed;
  while (const auto in = player.next()) {
    replayed.push_back(*in);
  }
  EXPECT_EQ(replayed, expected) << text;
}

TEST(Recorder, TheEndIsWrittenOnceAndAFailedWriteIsKnown) {
  ListDevice device({at(Input::press(Key::Tab), 0)});
  // On Linux this device opens normally, but writes to it fail as if the disk were full.
  std::ofstream full("/dev/full");
  ASSERT_TRUE(full.is_open());
  device::Recorder recorder(device, full, "to a full disk");
  // No input has been asked for yet, so the heading must already have been written and pushed out
  // of the stream's buffer for the failure to show.
  EXPECT_TRUE(recorder.failed());
  // A failed record does not stop the session: the input still reaches the caller.
  ASSERT_TRUE(recorder.next().has_value());
  EXPECT_FALSE(recorder.next().has_value());
  EXPECT_FALSE(recorder.next().has_value());

  ListDevice again({});
  std::ostringstream out;
  device::Recorder ok(again, out, "h");
  EXPECT_FALSE(ok.next().has_value());
  EXPECT_FALSE(ok.next().has_value());
  // The second call past the end adds nothing, so the closing remark stands there once.
  EXPECT_EQ(out.str(), "# h\n# the end of input\n");
}

}  // namespace

// The headless driver: inputs only when asked, the virtual clock, snapshots as the program sees
// the display, and the end of input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "device/png.h"
#include "device/script_player.h"
#include "temp_dir.h"

namespace {

using device::DisplayImage;
using device::Input;
using device::ScriptPlayer;

// A stand-in for the program and its display: it draws a dot for every input it handles, and
// counts how often the display was looked at.
struct Program {
  DisplayImage screen = DisplayImage::blank(device::kDisplayWidth, device::kDisplayHeight);
  int handled = 0;
  int looks = 0;

  device::DisplaySource source() {
    return [this] {
      ++looks;
      return screen;
    };
  }
  void handle(const Input&) { screen.setInk(handled++, 0, true); }
};

ScriptPlayer player(const std::string& text, device::DisplaySource display = {},
                    device::PlayerOptions options = {}) {
  return ScriptPlayer(device::scriptFromText(text, "t.script"), std::move(display), options);
}

TEST(ScriptPlayer, ASnapIsTakenOnlyWhenTheProgramWaitsAgainAfterWhatCameBefore) {
  const device_test::TempDir dir;
  const std::string snap = dir.file("after-two-taps.png");
  Program program;
  ScriptPlayer p = player("tap 10 10\ntap 20 20\nsnap \"" + snap + "\"\nkey a", program.source());
  // The two taps are four inputs; the program handles each before it asks again.
  for (int i = 0; i < 4; ++i) {
    const auto in = p.next();
    ASSERT_TRUE(in.has_value());
    EXPECT_FALSE(std::filesystem::exists(snap)) << "written at ask " << i + 1;
    program.handle(*in);
  }
  EXPECT_EQ(program.looks, 0);
  // Asking for the fifth input reaches the snap: the display then shows all four handled.
  const auto key = p.next();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->kind, Input::Kind::Key);
  EXPECT_EQ(key->character, 'a');
  EXPECT_EQ(program.looks, 1);
  ASSERT_TRUE(std::filesystem::exists(snap));
  const DisplayImage shot = device::readPng(snap);
  EXPECT_EQ(device::compare(shot, program.screen).differing, 0U);
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(shot.ink(x, 0), x < 4) << x;
  }
  EXPECT_EQ(p.snapshots(), std::vector<std::string>{snap});
}

TEST(ScriptPlayer, InputsCarryTheVirtualClock) {
  ScriptPlayer p =
      player("tap 5 6\nwait 100\nkey a\ntype \"bc\"\nwait 0\ndown 3 3\nmove 4 4\nwait 7\nup 4 4");
  EXPECT_EQ(p.now(), 0U);
  struct Expected {
    Input::Kind kind;
    std::uint32_t time;
    std::uint32_t nowAfter;
  } expected[] = {
      {Input::Kind::PenDown, 0, 1},     {Input::Kind::PenUp, 1, 2},
      {Input::Kind::Key, 102, 103},     {Input::Kind::Key, 103, 104},
      {Input::Kind::Key, 104, 105},     {Input::Kind::PenDown, 105, 106},
      {Input::Kind::PenMove, 106, 107}, {Input::Kind::PenUp, 114, 115},
  };
  for (const Expected& e : expected) {
    const auto in = p.next();
    ASSERT_TRUE(in.has_value());
    EXPECT_EQ(in->kind, e.kind) << device::describe(*in);
    EXPECT_EQ(in->time, e.time) << device::describe(*in);
    EXPECT_EQ(p.now(), e.nowAfter) << device::describe(*in);
  }
}

TEST(ScriptPlayer, ATapIsDownThenUpAtOnePlaceOneMillisecondApart) {
  ScriptPlayer p = player("wait 40\ntap 123 456");
  const auto down = p.next();
  const auto up = p.next();
  ASSERT_TRUE(down && up);
  EXPECT_EQ(down->kind, Input::Kind::PenDown);
  EXPECT_EQ(up->kind, Input::Kind::PenUp);
  EXPECT_EQ(down->x, 123);
  EXPECT_EQ(down->y, 456);
  EXPECT_EQ(up->x, 123);
  EXPECT_EQ(up->y, 456);
  EXPECT_EQ(down->time, 40U);
  EXPECT_EQ(up->time, 41U);
}

TEST(ScriptPlayer, AfterTheLastLineThereIsNoMoreInputForever) {
  const device_test::TempDir dir;
  const std::string snap = dir.file("end.png");
  Program program;
  ScriptPlayer p = player("key Enter\nwait 30\nsnap \"" + snap + "\"\n", program.source());
  EXPECT_FALSE(p.ended());
  ASSERT_TRUE(p.next().has_value());
  EXPECT_EQ(p.line(), 1);
  EXPECT_FALSE(p.ended());  // the wait and the snap are still to be played
  EXPECT_FALSE(std::filesystem::exists(snap));
  EXPECT_FALSE(p.next().has_value());
  EXPECT_TRUE(std::filesystem::exists(snap));  // a last snap is taken on the way to the end
  EXPECT_TRUE(p.ended());
  EXPECT_EQ(p.now(), 31U);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(p.next().has_value());
  }
  EXPECT_EQ(program.looks, 1);
  EXPECT_EQ(p.now(), 31U);

  ScriptPlayer empty = player("# nothing\n");
  EXPECT_FALSE(empty.next().has_value());
  EXPECT_TRUE(empty.ended());
  EXPECT_EQ(empty.now(), 0U);
}

// Objects by symbol, as a test moves them about: where each is now, and how often it was asked.
struct Objects {
  std::map<std::string, std::pair<int, int>> at;
  int asked = 0;

  device::SymbolLocator locator() {
    return [this](const std::string& symbol) {
      ++asked;
      const auto it = at.find(symbol);
      if (it == at.end()) {
        return device::SymbolPlace{false, 0, 0, "nothing is called " + symbol};
      }
      return device::SymbolPlace{true, it->second.first, it->second.second, {}};
    };
  }
};

std::string where(const std::optional<Input>& in) {
  return in ? device::describe(*in) : "no input";
}

TEST(ScriptPlayer, APenLineBySymbolIsPlayedWhereTheObjectIsWhenTheLineIsReached) {
  Objects objects;
  ScriptPlayer p = player("tap 1 1\ntap Ok\ndrag Ok 50 60 2\ndown Far\nup Ok\nkey a");
  p.locateWith(objects.locator());
  EXPECT_EQ(where(p.next()), "pen down 1,1 at 0 ms");
  EXPECT_EQ(where(p.next()), "pen up 1,1 at 1 ms");
  EXPECT_EQ(objects.asked, 0);  // not before the line is reached
  objects.at["Ok"] = {10, 20};
  EXPECT_EQ(where(p.next()), "pen down 10,20 at 2 ms");
  EXPECT_EQ(p.line(), 2);
  objects.at["Ok"] = {600, 400};  // moved while the pen is on it: the tap lifts where it went down
  EXPECT_EQ(where(p.next()), "pen up 10,20 at 3 ms");
  EXPECT_EQ(objects.asked, 1);
  objects.at["Ok"] = {30, 40};
  EXPECT_EQ(where(p.next()), "pen down 30,40 at 4 ms");
  EXPECT_EQ(where(p.next()), "pen move 40,50 at 5 ms");
  EXPECT_EQ(where(p.next()), "pen move 50,60 at 6 ms");
  EXPECT_EQ(where(p.next()), "pen up 50,60 at 7 ms");
  EXPECT_EQ(p.line(), 3);
  objects.at["Far"] = {639, 479};
  objects.at["Ok"] = {5, 5};
  EXPECT_EQ(where(p.next()), "pen down 639,479 at 8 ms");
  EXPECT_EQ(where(p.next()), "pen up 5,5 at 9 ms");
  EXPECT_EQ(where(p.next()), "key 'a' at 10 ms");
  EXPECT_EQ(objects.asked, 4);
  EXPECT_FALSE(p.next().has_value());
  EXPECT_TRUE(p.ended());
}

TEST(ScriptPlayer, ADragBetweenTwoSymbolsFindsBothEndsBeforeItsFirstInput) {
  Objects objects;
  objects.at = {{"From", {0, 0}}, {"To", {10, 0}}};
  ScriptPlayer p = player("drag From To 2");
  p.locateWith(objects.locator());
  EXPECT_EQ(where(p.next()), "pen down 0,0 at 0 ms");
  EXPECT_EQ(objects.asked, 2);
  objects.at["To"] = {300, 300};
  EXPECT_EQ(where(p.next()), "pen move 5,0 at 1 ms");
  EXPECT_FALSE(p.ended());
  EXPECT_EQ(where(p.next()), "pen move 10,0 at 2 ms");
  EXPECT_EQ(where(p.next()), "pen up 10,0 at 3 ms");
  EXPECT_TRUE(p.ended());
}

TEST(ScriptPlayer, ASymbolNotFoundEndsTheLineWithItsScriptLineAndReason) {
  struct Case {
    std::string script;
    bool withLocator;
    int inputsBefore;
    std::string what;
  } cases[] = {
      {"tap 1 1\n\ntap Gone\nkey a", true, 2, "t.script:3: tap Gone: nothing is called Gone"},
      // Neither end of a drag is given until both are found.
      {"drag Ok Gone", true, 0, "t.script:1: drag Gone: nothing is called Gone"},
      {"down 1 1\nmove Gone", true, 1, "t.script:2: move Gone: nothing is called Gone"},
      {"tap Ok", false, 0, "t.script:1: tap Ok: objects named by symbol need the environment's"},
  };
  for (const Case& c : cases) {
    Objects objects;
    objects.at["Ok"] = {1, 1};
    ScriptPlayer p = player(c.script);
    if (c.withLocator) {
      p.locateWith(objects.locator());
    }
    for (int i = 0; i < c.inputsBefore; ++i) {
      ASSERT_TRUE(p.next().has_value()) << c.script;
    }
    try {
      const auto in = p.next();
      ADD_FAILURE() << c.script << ": no error but " << where(in);
    } catch (const device::SymbolError& e) {
      EXPECT_EQ(std::string(e.what()).find(c.what), 0U) << e.what();
      EXPECT_EQ(e.line(), std::stoi(c.what.substr(9))) << e.what();
    }
  }
}

TEST(ScriptPlayer, LineIsTheScriptLineOfTheLastInput) {
  ScriptPlayer p = player("# header\ntap 1 1\n\ntype \"ab\"");
  EXPECT_EQ(p.line(), 0);
  const int lines[] = {2, 2, 4, 4};
  for (const int line : lines) {
    ASSERT_TRUE(p.next().has_value());
    EXPECT_EQ(p.line(), line);
  }
}

TEST(ScriptPlayer, EchoWritesWhenReached) {
  std::ostringstream out;
  ScriptPlayer p = player("echo one\nkey a\necho two  # comment\necho \"three # 3\"", {},
                          device::PlayerOptions{&out});
  ASSERT_TRUE(p.next().has_value());
  EXPECT_EQ(out.str(), "one\n");
  EXPECT_FALSE(p.next().has_value());
  EXPECT_EQ(out.str(), "one\ntwo\nthree # 3\n");
}

TEST(ScriptPlayer, ASnapThatCannotBeWrittenIsReportedAndPlayGoesOn) {
  const device_test::TempDir dir;
  const std::string bad = dir.file("no/such/dir/x.png");
  Program program;
  ScriptPlayer p = player("tap 1 1\nsnap \"" + bad + "\"\nkey z", program.source());
  ASSERT_TRUE(p.next().has_value());
  ASSERT_TRUE(p.next().has_value());
  try {
    p.next();
    FAIL() << "no error";
  } catch (const device::SnapshotError& e) {
    EXPECT_EQ(e.path(), bad);
    EXPECT_EQ(e.line(), 2);
    EXPECT_NE(e.reason().find("No such file or directory"), std::string::npos) << e.reason();
    const std::string what = e.what();
    EXPECT_EQ(what.find("t.script:2: snapshot " + bad + ": "), 0U) << what;
  }
  EXPECT_TRUE(p.snapshots().empty());
  // The snap was consumed: whoever catches the error may go on.
  const auto key = p.next();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->character, 'z');
}

TEST(ScriptPlayer, ASnapWithoutADisplayIsReported) {
  ScriptPlayer p = player("snap a.png");
  EXPECT_THROW(
      {
        try {
          p.next();
        } catch (const device::SnapshotError& e) {
          EXPECT_EQ(e.reason(), "no display is attached");
          throw;
        }
      },
      device::SnapshotError);
  EXPECT_FALSE(std::filesystem::exists("a.png"));
}

TEST(ScriptPlayer, RelativeSnapPathsAreRelativeToTheWorkingDirectory) {
  const device_test::TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Program program;
  ScriptPlayer p = player("snap rel.png", program.source());
  EXPECT_FALSE(p.next().has_value());
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "rel.png"));
}

// What a player gives until its input ends: each input with its time and line, whether the
// player had ended after it, and what it echoed.
std::string playAll(ScriptPlayer& p, const std::ostringstream& echoes) {
  std::ostringstream out;
  while (const auto in = p.next()) {
    out << static_cast<int>(in->kind) << " " << in->x << "," << in->y << " "
        << static_cast<int>(in->key) << "/" << int{in->character} << " t" << in->time << " l"
        << p.line() << (p.ended() ? " end" : "") << "\n";
  }
  out << "ended " << p.ended() << "; echoed:\n" << echoes.str();
  return out.str();
}

// A script file is read again as it is played; it gives exactly what its text gives.
TEST(ScriptPlayer, AScriptFileIsPlayedAsItsText) {
  const std::string texts[] = {
      "tap 10 20\nwait 5\nkey Enter\n",
      "\xEF\xBB\xBF# a byte order mark, blank lines and comments\n\n  \ntap 1 2 # here\n\n",
      "down 1 1\r\nmove 5 5\r\nup 9 9\r\necho done\r\n",
      "type \"ab\"\ndrag 0 0 40 40 3\necho last\n# no input after this\n",
      "echo only an echo",
      "",
      // Longer than the file is read at once: lines run across the ends of what is read, one
      // line is longer than all of it, and the last has no line end.
      [] {
        std::string text = "type \"" + std::string(20000, 'a') + "\"\r\n";
        for (int i = 0; i < 3000; ++i) {
          text += i % 2 == 0 ? "tap 12 3\r\n" : "wait 1\n";
        }
        return text + "key z";
      }(),
  };
  const device_test::TempDir dir;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string path = dir.file("s.script");
    std::ofstream(path, std::ios::binary) << text;
    std::ostringstream fromTextEchoes;
    std::ostringstream fromFileEchoes;
    ScriptPlayer fromText(device::scriptFromText(text, path), {}, {&fromTextEchoes});
    ScriptPlayer fromFile(device::loadScript(path), {}, {&fromFileEchoes});
    EXPECT_EQ(fromFile.ended(), fromText.ended());
    EXPECT_EQ(playAll(fromFile, fromFileEchoes), playAll(fromText, fromTextEchoes));
  }
}

// A pipe cannot be read again: what it gave is held from the check and played the same.
TEST(ScriptPlayer, AScriptFromAPipeIsPlayedAsItsText) {
  const device_test::TempDir dir;
  const std::string text = "tap 10 20\necho half\nwait 5\nkey Enter\necho end\n";
  // Standard input, given as -, is a pipe here: it is read once and its steps kept.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(ends[1]);
  const int savedInput = ::dup(STDIN_FILENO);
  ::dup2(ends[0], STDIN_FILENO);
  ::close(ends[0]);
  std::optional<device::Script> piped;
  std::string refusal;
  try {
    piped = device::loadScript(device::kStandardInput);
  } catch (const device::ScriptError& e) {
    refusal = e.what();
  }
  ::dup2(savedInput, STDIN_FILENO);
  ::close(savedInput);
  ASSERT_TRUE(piped) << refusal;
  std::ostringstream fromPipeEchoes;
  std::ostringstream fromTextEchoes;
  ScriptPlayer fromPipe(std::move(*piped), {}, {&fromPipeEchoes});
  ScriptPlayer fromText(device::scriptFromText(text, "-"), {}, {&fromTextEchoes});
  EXPECT_EQ(playAll(fromPipe, fromPipeEchoes), playAll(fromText, fromTextEchoes));
}

// A line changed after the check (the file written over while it is played) is not played: the
// play stops there with the line, its column and what is wrong.
TEST(ScriptPlayer, AScriptFileChangedAfterItsCheckStopsAtTheChangedLine) {
  const device_test::TempDir dir;
  const std::string path = dir.file("long.script");
  constexpr int kLines = 5000;  // more than a read of the file takes at once
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kLines; ++i) {
      out << "tap 1 1\n";
    }
  }
  ScriptPlayer p(device::loadScript(path), {});
  ASSERT_TRUE(p.next().has_value());
  {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(8 * (kLines - 2));
    out << "tap 1 x";
  }
  int inputs = 1;
  try {
    while (p.next()) {
      ++inputs;
    }
    FAIL() << "played to the end";
  } catch (const device::ScriptError& e) {
    EXPECT_EQ(std::string(e.what()), path + ":" + std::to_string(kLines - 1) +
                                         ":7: the script was changed after it was checked: bad "
                                         "number 'x' for Y: decimal digits expected");
  }
  EXPECT_EQ(inputs, 2 * (kLines - 2));
}

}  // namespace

// A check compares the display with the golden picture named relative to the script, when the
// script reaches it; a difference ends the run with the count and pictures to look at.
class ScriptCheck : public ::testing::Test {
 protected:
  ScriptPlayer checking(const std::string& text, device::PlayerOptions options = {}) {
    return ScriptPlayer(device::scriptFromText(text, dir.file("t.script")), program.source(),
                        options);
  }
  // Plays to the end, handing every input to the program; the failure's text, or "".
  std::string playAll(ScriptPlayer& p) {
    try {
      while (const auto in = p.next()) {
        program.handle(*in);
      }
    } catch (const device::CheckFailure& e) {
      return e.what();
    }
    return "";
  }

  device_test::TempDir dir;
  Program program;
};

TEST_F(ScriptCheck, APictureLikeTheDisplayPasses) {
  device::writePng(dir.file("one-tap.png"), [] {
    DisplayImage image = DisplayImage::blank(device::kDisplayWidth, device::kDisplayHeight);
    image.setInk(0, 0, true);
    image.setInk(1, 0, true);
    return image;
  }());
  ScriptPlayer p = checking("tap 1 1\ncheck one-tap.png\nkey a");
  EXPECT_EQ(playAll(p), "");
  EXPECT_EQ(program.handled, 3);
  EXPECT_FALSE(std::filesystem::exists(dir.file("one-tap.diff.png")));
}

TEST_F(ScriptCheck, ADifferenceNamesTheLineAndCountAndWritesTheDifferenceAndThePicture) {
  device::writePng(dir.file("blank.png"),
                   DisplayImage::blank(device::kDisplayWidth, device::kDisplayHeight));
  ScriptPlayer p = checking("tap 1 1\ncheck blank.png\nkey a");
  const std::string golden = dir.file("blank.png");
  EXPECT_EQ(playAll(p), dir.file("t.script") + ":2: check " + golden +
                            ": 2 pixels differ from the golden picture; see " +
                            dir.file("blank.diff.png") + " and " + dir.file("blank.actual.png"));
  EXPECT_EQ(program.handled, 2) << "the run ends at the check";
  EXPECT_EQ(
      device::compare(device::readPng(dir.file("blank.actual.png")), program.screen).differing, 0U);
  EXPECT_TRUE(std::filesystem::exists(dir.file("blank.diff.png")));
  EXPECT_EQ(device::compare(device::readPng(golden), DisplayImage::blank(640, 480)).differing, 0U)
      << "the golden picture is left as it was";
}

TEST_F(ScriptCheck, APictureOfAnotherSizeIsADifferenceThatSaysBothSizes) {
  device::writePng(dir.file("portrait.png"), DisplayImage::blank(480, 640));
  ScriptPlayer p = checking("check portrait.png");
  const std::string failure = playAll(p);
  EXPECT_NE(failure.find("(the display is 640x480, the golden picture 480x640)"), std::string::npos)
      << failure;
}

TEST_F(ScriptCheck, AMissingGoldenPictureFailsAndSaysHowToWriteIt) {
  ScriptPlayer p = checking("check none.png");
  EXPECT_EQ(playAll(p), dir.file("t.script") + ":1: check " + dir.file("none.png") +
                            ": no golden picture (--update-golden writes it)");
}

// What is not a regular file fails the check with the reason, before anything is read from it:
// a directory, or a link to a device that never ends.
TEST_F(ScriptCheck, AGoldenPictureThatIsNotARegularFileFailsTheCheck) {
  std::filesystem::create_directory(dir.file("folder.png"));
  std::filesystem::create_symlink("/dev/zero", dir.file("zero.png"));
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"folder.png", "it is a directory, not a regular file"},
      {"zero.png", "it is a device, not a regular file"},
  };
  for (const auto& c : cases) {
    ScriptPlayer p = checking(std::string("check ") + c.name);
    try {
      while (const auto in = p.next()) {
        program.handle(*in);
      }
      ADD_FAILURE() << c.name << ": the check passed";
    } catch (const device::CheckFailure& e) {
      EXPECT_EQ(e.status(), device::kCheckFailed);
      EXPECT_EQ(std::string(e.what()), dir.file("t.script") + ":1: check " + dir.file(c.name) +
                                           ": cannot read the file: " + c.reason);
    }
  }
}

TEST_F(ScriptCheck, UpdatingWritesTheGoldenPictureThatTheNextRunPasses) {
  ScriptPlayer update = checking("tap 1 1\ncheck g.png", {nullptr, true});
  EXPECT_EQ(playAll(update), "");
  ASSERT_TRUE(std::filesystem::exists(dir.file("g.png")));
  program = Program{};
  ScriptPlayer again = checking("tap 1 1\ncheck g.png");
  EXPECT_EQ(playAll(again), "");
}

TEST_F(ScriptCheck, AGoldenPictureThatCannotBeWrittenIsTheSimulatorsFailureNotADifference) {
  ScriptPlayer update = checking("check no-such-dir/g.png", {nullptr, true});
  try {
    playAll(update);
    ADD_FAILURE() << "the golden picture cannot be written";
  } catch (const device::SnapshotError& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.rfind(dir.file("t.script") + ":1: check " + dir.file("no-such-dir/g.png") +
                             ": cannot write the golden picture: ",
                         0),
              0U)
        << what;
  }
}

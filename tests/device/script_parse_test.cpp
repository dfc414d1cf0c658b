// The script language: what good scripts give, and how bad ones are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "device/script.h"
#include "temp_dir.h"

namespace {

using device::Input;
using device::Key;
using device::ScriptError;
using device::Step;

// An input as a short text, so that expectations read like the script.
std::string show(const Input& in) {
  const std::string at = " " + std::to_string(in.x) + "," + std::to_string(in.y);
  switch (in.kind) {
    case Input::Kind::PenDown:
      return "down" + at;
    case Input::Kind::PenMove:
      return "move" + at;
    case Input::Kind::PenUp:
      return "up" + at;
    case Input::Kind::Key:
      break;
  }
  // A character is shown by its code, so that a space or a quote is plain to read in a list: "char
  // 32", "char 34". Named keys go by their name below.
  if (in.key == Key::Character) {
    return "char " + std::to_string(in.character);
  }
  return std::string("key ") + device::keyName(in.key);
}

// What a step gives, appended to out: each input it gives; a pen line by symbol, whose inputs
// are found only when it is played, and a step that gives none, as one text.
void show(const Step& s, std::vector<std::string>& out) {
  const device::PenLine& pen = s.pen;
  switch (s.kind) {
    case Step::Kind::Wait:
      out.push_back("wait " + std::to_string(s.ms));
      return;
    case Step::Kind::Snap:
      out.push_back("snap " + s.text);
      return;
    case Step::Kind::Check:
      out.push_back("check " + s.text);
      return;
    case Step::Kind::Echo:
      out.push_back("echo " + s.text);
      return;
    case Step::Kind::Input:
      out.push_back(show(s.input));
      return;
    case Step::Kind::Type:
      // The text is turned into keys a byte at a time, so "x\ny" shows as char 120, key Enter,
      // char 121: a line end or a tab in a text comes out as a named key.
      for (const char c : s.text) {
        out.push_back(show(device::typedKey(c)));
      }
      return;
    case Step::Kind::Pen:
      break;
  }
  // With coordinates at both ends the inputs can be worked out here. One symbol is enough to make
  // that impossible, as in "drag A 10 20 2", whose start is unknown until it is played.
  if (pen.from.symbol.empty() && pen.to.symbol.empty()) {
    // The count takes in the pen down and the pen up: 2 for a tap, and for a drag its moves and 2
    // more, so "drag 0 0 10 0 2" shows 4 inputs.
    for (std::size_t i = 0; i < device::penInputCount(pen); ++i) {
      out.push_back(show(device::penInput(pen, i, {pen.from.x, pen.from.y}, {pen.to.x, pen.to.y})));
    }
    return;
  }
  // The @ keeps a symbol apart from coordinates in the shown text: "drag A 10 20 2" becomes "drag
  // @A 10,20 in 2".
  const auto place = [](const device::Place& p) {
    return p.symbol.empty() ? std::to_string(p.x) + "," + std::to_string(p.y) : "@" + p.symbol;
  };
  std::string text = std::string(device::commandName(pen.command)) + " " + place(pen.from);
  // A drag alone has a second place and a number of moves; the other pen commands are shown with
  // their one place.
  if (pen.command == device::PenLine::Command::Drag) {
    text += " " + place(pen.to) + " in " + std::to_string(pen.moves);
  }
  out.push_back(text);
}

// Shows a script's steps however it was made. A script with a file hands its steps out through
// take() until that returns null, and these are added after the ones already in steps, so one list
// can be compared for text and file scripts alike.
std::vector<std::string> showAll(const device::Script& script) {
  std::vector<Step> steps = script.steps;
  if (script.file) {
    while (const Step* step = script.file->take()) {
      steps.push_back(*step);
    }
  }
  std::vector<std::string> out;
  for (const Step& s : steps) {
    show(s, out);
  }
  return out;
}

// The moves of a drag are rounded to the nearest pixel. From 10 to 0 in 3 moves the exact points
// are 6.67, 3.33 and 0, shown as 7, 3 and 0; from 0,0 to 3,1 in 2 moves the middle, 1.5,0.5,
// becomes 2,1. Without a STEPS argument a drag makes 8 moves, so 80 pixels give one move every 10.
// The three waits add up to 0 + 250 + 4294967045 = 4294967295, the last value the clock can hold,
// so they are just accepted.
TEST(ScriptParse, GoodScriptsGiveTheirSteps) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text;
    V steps;
  } cases[] = {
      {"tap 10 20", {"down 10,20", "up 10,20"}},
      {"tap 0 0\ntap 639 479", {"down 0,0", "up 0,0", "down 639,479", "up 639,479"}},
      {"tap 479 639", {"down 479,639", "up 479,639"}},  // the corner of a portrait picture
      {"down 1 2\nmove 3 4\nup 5 6", {"down 1,2", "move 3,4", "up 5,6"}},
      {"TAP 007 8  # a comment", {"down 7,8", "up 7,8"}},
      {"\ttap\t1\t2\t", {"down 1,2", "up 1,2"}},
      {"tap 1 2\r\ntap 3 4\r\n", {"down 1,2", "up 1,2", "down 3,4", "up 3,4"}},
      {"\xEF\xBB\xBFtap 1 2", {"down 1,2", "up 1,2"}},
      {"\n   \n# nothing but a comment\n\r\n#tap 1 2", {}},
      {"", {}},
      // Key names in any case; one character stands for itself.
      {"key Enter\nkey ESCAPE\nkey tab\nkey BackSpace",
       {"key Enter", "key Escape", "key Tab", "key Backspace"}},
      {"key left\nkey Right\nkey up\nkey DOWN", {"key Left", "key Right", "key Up", "key Down"}},
      {"key home\nkey END\nkey Delete\nkey del\nkey d",
       {"key Home", "key End", "key Delete", "key Delete", "char 100"}},
      {"key Esc\nkey return\nkey space", {"key Escape", "key Enter", "char 32"}},
      {"key a\nkey A\nkey 5\nkey e", {"char 97", "char 65", "char 53", "char 101"}},
      {"key \"#\"\nkey \"\\\"\"\nkey \" \"", {"char 35", "char 34", "char 32"}},
      {"key \xC3\xA9", {"char 233"}},  // é, UTF-8 in the script, Latin-1 on the device
      {"key \"\\n\"", {"key Enter"}},
      {"type \"Hi!\"", {"char 72", "char 105", "char 33"}},
      {R"(type "a\"b\\c")", {"char 97", "char 34", "char 98", "char 92", "char 99"}},
      {R"(type "x\ny\tz")", {"char 120", "key Enter", "char 121", "key Tab", "char 122"}},
      {"type \"a # b\"  # the comment starts after the text",
       {"char 97", "char 32", "char 35", "char 32", "char 98"}},
      {"type \"\"", {}},
      {"wait 0\nwait 250\nwait 4294967045", {"wait 0", "wait 250", "wait 4294967045"}},
      {"snap out.png\nsnap \"dir with space/a#1.PNG\"\nsnap /tmp/x.png",
       {"snap out.png", "snap dir with space/a#1.PNG", "snap /tmp/x.png"}},
      {"check golden/start.png\nCHECK \"a b.PNG\"", {"check golden/start.png", "check a b.PNG"}},
      {"echo step two: log in  # not echoed\necho\necho \"# quoted\"",
       {"echo step two: log in", "echo ", "echo # quoted"}},
      // A drag is a pen down, evenly spaced moves ending on the end point, and a pen up.
      {"drag 0 0 10 0 2", {"down 0,0", "move 5,0", "move 10,0", "up 10,0"}},
      {"drag 10 10 0 0 3", {"down 10,10", "move 7,7", "move 3,3", "move 0,0", "up 0,0"}},
      {"drag 0 0 3 1 2", {"down 0,0", "move 2,1", "move 3,1", "up 3,1"}},
      {"drag 0 0 80 0",
       {"down 0,0", "move 10,0", "move 20,0", "move 30,0", "move 40,0", "move 50,0", "move 60,0",
        "move 70,0", "move 80,0", "up 80,0"}},
      {"down 5 5\nkey a\nup 5 5", {"down 5,5", "char 97", "up 5,5"}},
  };
  for (const Case& c : cases) {
    const device::ParsedScript parsed = device::parseScript(c.text, "t.script");
    // An expectation and not an assertion, so a case that fails prints its report and the cases
    // after it still run.
    EXPECT_TRUE(parsed.ok()) << c.text << "\n" << parsed.report();
    EXPECT_EQ(showAll(parsed.script), c.steps) << c.text;
  }
}

// A pen line that names a symbol is one step, found when it is played; the same line with
// coordinates gives its inputs at once.
TEST(ScriptParse, PenLinesMayNameObjectsBySymbol) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text;
    V steps;
  } cases[] = {
      {"tap Latchet_BTN", {"tap @Latchet_BTN"}},
      {"tap _x\ntap a1_B2", {"tap @_x", "tap @a1_B2"}},
      {"down Ok_BTN\nmove Off_BTN\nup Off_BTN", {"down @Ok_BTN", "move @Off_BTN", "up @Off_BTN"}},
      {"down Ok_BTN\nmove 5 6\nup 7 8", {"down @Ok_BTN", "move 5,6", "up 7,8"}},
      {"drag A B", {"drag @A @B in 8"}},
      {"drag A B 3", {"drag @A @B in 3"}},
      {"drag A 10 20 2", {"drag @A 10,20 in 2"}},
      {"drag 10 20 B", {"drag 10,20 @B in 8"}},
      // Symbols are names of the resource source: key and command names are symbols there.
      {"tap tap\ntap Enter", {"tap @tap", "tap @Enter"}},
  };
  for (const Case& c : cases) {
    const device::ParsedScript parsed = device::parseScript(c.text, "t.script");
    EXPECT_TRUE(parsed.ok()) << c.text << "\n" << parsed.report();
    EXPECT_EQ(showAll(parsed.script), c.steps) << c.text;
  }
  // A pen line by symbol counts its inputs on the clock like any other.
  EXPECT_TRUE(device::parseScript("wait 4294967293\ntap A", "t").ok());
  // A tap counts 2 ms on the clock, one for each input. After 4294967293 it ends exactly on the
  // limit of 4294967295; one more millisecond of waiting takes it over.
  EXPECT_FALSE(device::parseScript("wait 4294967294\ntap A", "t").ok());
  // This drag has 9 moves, a pen down and a pen up, 11 inputs in all: 4294967285 + 11 =
  // 4294967296, one past the limit.
  EXPECT_FALSE(device::parseScript("wait 4294967285\ndrag A B 9", "t").ok());
}

// A line gives one step, however many inputs it gives; blank lines and comments give none.
TEST(ScriptParse, StepsKnowTheirLines) {
  const device::Script s =
      device::scriptFromText("# intro\n\ntap 1 1\nwait 5\n\ntype \"ab\"\n  # note\nkey a", "t");
  // The tap gives two inputs and the type line two characters, yet each is one step. The steps are
  // indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(s.steps.size(), 4U);
  EXPECT_EQ(s.steps[0].line, 3);
  EXPECT_EQ(s.steps[1].line, 4);
  EXPECT_EQ(s.steps[2].line, 6);
  EXPECT_EQ(s.steps[3].line, 8);
  EXPECT_EQ(s.steps[2].text, "ab") << "a type line keeps its characters, a byte each";
  EXPECT_EQ(s.fileName, "t");
}

TEST(ScriptParse, BadLinesAreRefusedWithLineColumnAndReason) {
  struct Case {
    std::string text;
    int line;
    // Columns start at 1 and count characters, not bytes: in the case with é and €, the é takes
    // two bytes in column 7 and the € is in column 8, though it is the ninth byte. A missing
    // argument is placed just after the last word, so "tap 1" gives column 6, and "key #" gives
    // column 4 because the comment is not part of the command.
    int column;
    // A piece of the message that tells the mistake from others. How an argument starts decides
    // which one it is: "x" can be a symbol, so "tap x 2" has an argument too many, while "0x10"
    // starts with a digit and is a bad number. "-1" does read as a number and is out of range.
    std::string phrase;
  } cases[] = {
      {"tapp 1 2", 1, 1, "unknown command 'tapp'"},
      {"\"tap\" 1 2", 1, 1, "unknown command"},
      {"tap 1", 1, 6, "missing argument Y"},
      {"tap", 1, 4, "missing argument X"},
      {"tap 1 2 3", 1, 9, "extra argument '3'"},
      {"key a b", 1, 7, "extra argument 'b'"},
      {"tap $ 2", 1, 5, "bad number '$'"},
      {"tap x 2", 1, 7, "extra argument '2' (usage: tap X Y, or tap SYMBOL)"},
      {"tap 1.5 2", 1, 5, "bad number"},
      {"tap 0x10 2", 1, 5, "bad number"},
      {"tap +1 2", 1, 5, "bad number"},
      {"tap - 2", 1, 5, "bad number"},
      {"tap \"1\" 2", 1, 5, "bad number"},
      {"tap 640 0", 1, 5, "X 640 is out of range (0..639)"},
      {"tap 0 640", 1, 7, "Y 640 is out of range (0..639)"},
      {"tap -1 0", 1, 5, "out of range"},
      {"tap 99999999999999999999999 0", 1, 5, "out of range"},
      {"  tap 700 1", 1, 7, "out of range"},
      {"drag 0 0 640 1", 1, 10, "X2 640 is out of range"},
      {"drag 0 0 1", 1, 11, "missing argument Y2"},
      {"drag 0 0 1 1 0", 1, 14, "STEPS 0 is out of range (1..1000)"},
      {"drag 0 0 1 1 1001", 1, 14, "out of range"},
      // A symbol is a word of letters, digits and _ that starts with a letter or _.
      {"tap Foo-Bar", 1, 5, "'Foo-Bar' is not a symbol"},
      {"tap \xC3\xA9t\xC3\xA9", 1, 5, "bad number"},
      {"down A.B", 1, 6, "not a symbol"},
      {"tap \"Ok_BTN\"", 1, 5, "a symbol is written without quotes: Ok_BTN"},
      {"tap A B", 1, 7, "extra argument 'B'"},
      {"drag A", 1, 7, "missing argument X2"},
      {"drag A 5", 1, 9, "missing argument Y2"},
      {"drag A B C", 1, 10, "bad number 'C' for STEPS"},
      {"drag A B 5 6", 1, 12, "extra argument '6'"},
      {"drag 1 2 B-1", 1, 10, "not a symbol"},
      {"move Ok_BTN", 1, 1, "move while the pen is up"},
      {"down Ok_BTN\ntap Ok_BTN", 2, 1, "tap while the pen is down (since line 1)"},
      {"wait -1", 1, 6, "out of range"},
      {"wait 4294967296", 1, 6, "out of range"},
      {"wait soon", 1, 6, "bad number"},
      {"type \"abc", 1, 6, "unterminated string"},
      {"type \"abc\\\"", 1, 6, "unterminated string"},
      {"type abc", 1, 6, "must be in double quotes"},
      {"type \"a\\qb\"", 1, 8, "unknown escape \\q"},
      {"type \"a\"b", 1, 9, "after the closing quote"},
      {"type \"\xC3\xA9\xE2\x82\xAC\"", 1, 8, "U+20AC is not in Latin-1"},  // é€: € at column 8
      {"type \"\xC2\x85\"", 1, 7, "not printable"},
      {"type \"\xE9\"", 1, 7, "not valid UTF-8"},  // Latin-1 bytes in the script itself
      {"tap 1\x01 2", 1, 6, "control character 0x01"},
      {"tap 1 2\"x\"", 1, 8, "quote inside a word"},
      {"echo \"a\" b", 1, 10, "after the closing quote"},
      {"key", 1, 4, "missing argument NAME"},
      {"key #", 1, 4, "missing argument NAME"},
      {"key foo", 1, 5, "unknown key 'foo'"},
      {"key \"ab\"", 1, 5, "unknown key"},
      {"key \"\"", 1, 5, "empty key"},
      {"snap", 1, 5, "missing argument FILE"},
      {"snap \"\"", 1, 6, "empty snap file name"},
      {"snap out.txt", 1, 6, "must end in .png"},
      {"snap \"a\\nb.png\"", 1, 6, "control character"},
      {"snap a.png b.png", 1, 12, "extra argument"},
      {"check", 1, 6, "missing argument FILE"},
      {"check golden.bmp", 1, 7, "check file name 'golden.bmp' must end in .png"},
      // The pen can only do what a pen does.
      {"move 1 1", 1, 1, "move while the pen is up"},
      {"up 1 1", 1, 1, "up while the pen is up"},
      {"down 1 1\ndown 2 2", 2, 1, "down while the pen is down (since line 1)"},
      {"down 1 1\n  tap 2 2", 2, 3, "tap while the pen is down"},
      {"down 1 1\ndrag 2 2 3 3", 2, 1, "drag while the pen is down"},
      // The device clock is 32 bits.
      {"wait 4294967295\ntap 1 1", 2, 1, "the clock would pass 4294967295 ms"},
      {"tap 1 1\nwait 4294967294", 2, 1, "the clock would pass"},
  };
  for (const Case& c : cases) {
    const device::ParsedScript parsed = device::parseScript(c.text, "bad.script");
    // Exactly one problem is expected even where a line could be faulted twice, and the sound
    // lines before it must add none. The assertion also guards the index on the next line.
    ASSERT_EQ(parsed.problems.size(), 1U) << c.text << "\n" << parsed.report();
    const device::ScriptProblem& p = parsed.problems[0];
    EXPECT_EQ(p.line, c.line) << c.text;
    EXPECT_EQ(p.column, c.column) << c.text << ": " << p.message;
    EXPECT_NE(p.message.find(c.phrase), std::string::npos) << c.text << ": " << p.message;
    // The report of a single problem is one line of file name, line, column and message, with no
    // line end after it.
    EXPECT_EQ(parsed.report(), "bad.script:" + std::to_string(c.line) + ":" +
                                   std::to_string(c.column) + ": " + p.message);
  }
}

TEST(ScriptParse, EveryProblemIsReportedInLineOrder) {
  const device::ParsedScript parsed =
      device::parseScript("tapp\ntap 1 2\nwait x\n\nsnap \"\"\n", "many.script");
  EXPECT_FALSE(parsed.ok());
  ASSERT_EQ(parsed.problems.size(), 3U);
  EXPECT_EQ(parsed.problems[0].line, 1);
  EXPECT_EQ(parsed.problems[1].line, 3);
  EXPECT_EQ(parsed.problems[2].line, 5);
  const std::string report = parsed.report();
  // Position 0 means that the report opens with the first problem. The two searches below begin
  // with a line end, so they match only where a problem starts a line of its own.
  EXPECT_EQ(report.find("many.script:1:1: unknown command"), 0U) << report;
  EXPECT_NE(report.find("\nmany.script:3:6: bad number"), std::string::npos) << report;
  EXPECT_NE(report.find("\nmany.script:5:6: empty snap file name"), std::string::npos) << report;
}

TEST(ScriptParse, AReportOfManyProblemsShowsTheFirstAndCountsTheRest) {
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    // Every line has the same mistake, so problem number n is on line n and the searches below can
    // tell exactly where the report stops.
    text += "wobble\n";
  }
  const device::ParsedScript parsed = device::parseScript(text, "many.script");
  ASSERT_EQ(parsed.problems.size(), 1000U) << "every problem is kept";
  const std::string report = parsed.report();
  // The report does not end in a line end, so it has one line more than it has line ends.
  const auto lines = std::count(report.begin(), report.end(), '\n') + 1;
  // The extra line is the closing count: 20 problems shown and 1 line for the other 980.
  EXPECT_EQ(lines, static_cast<long>(device::ParsedScript::kReportedProblems) + 1);
  EXPECT_NE(report.find("many.script:20:1: unknown command"), std::string::npos);
  EXPECT_EQ(report.find("many.script:21:1:"), std::string::npos);
  // The text after the last line end is the closing line; it names the script but no line or
  // column.
  EXPECT_EQ(report.substr(report.rfind('\n') + 1),
            "many.script: 980 more problems not shown (1000 in all)");

  // A file, checked as it is read, keeps only the problems it reports and counts the rest.
  const device_test::TempDir dir;
  const std::string path = dir.file("many.script");
  // The stream is a temporary that is closed at the end of the statement, so the text is in the
  // file before loadScript opens it.
  std::ofstream(path) << text;
  try {
    device::loadScript(path);
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    // parseScript above kept all 1000 problems; the error from a file holds 20, and the 980 in its
    // last line come from a count.
    EXPECT_EQ(e.problems().size(), device::ParsedScript::kReportedProblems);
    const std::string fromFile = e.what();
    EXPECT_EQ(fromFile.substr(fromFile.rfind('\n') + 1),
              path + ": 980 more problems not shown (1000 in all)");
  }
}

TEST(ScriptParse, TokensInMessagesAreCutAndEscaped) {
  // Far too long for any integer type, yet still made of digits alone: it has to be refused as out
  // of range, not as a bad number and not by wrapping round to a small value.
  const std::string huge(1'000'000, '9');
  const std::string word(1'000'000, 'x');
  // "é" is two bytes; the cut never falls inside one.
  std::string accents;
  // 100 characters of two bytes make the 200 bytes named in the message. The 40 bytes shown are 20
  // whole characters.
  for (int i = 0; i < 100; ++i) {
    accents += "\xC3\xA9";
  }
  struct Case {
    std::string line;
    std::string shown;  // the start of the token as the message shows it
  } cases[] = {
      {"tap " + huge + " 1", "X " + std::string(40, '9') + "... (1000000 bytes) is out of range"},
      {"wait " + word, "bad number '" + std::string(40, 'x') + "... (1000000 bytes)'"},
      {word, "unknown command '" + std::string(40, 'x') + "... (1000000 bytes)'"},
      {"key " + accents, "unknown key '" + accents.substr(0, 40) + "... (200 bytes)'"},
      {"tap 1 1 " + word, "extra argument '" + std::string(40, 'x') + "... (1000000 bytes)'"},
      // A quoted text may hold a line end or a tab: the message stays one line.
      {R"("a\nb\tc" 1 2)", R"(unknown command 'a\nb\tc')"},
      {R"(key "\n\n")", R"(unknown key '\n\n')"},
  };
  for (const Case& c : cases) {
    const device::ParsedScript parsed = device::parseScript(c.line, "long.script");
    ASSERT_EQ(parsed.problems.size(), 1U);
    const std::string& message = parsed.problems[0].message;
    // The trace is cut as well, so that a message which was not shortened does not put a million
    // characters into the test's output.
    SCOPED_TRACE(message.substr(0, 200));
    // A message stays short whatever the length of the token in it; 300 leaves room for the 40
    // bytes shown, the byte count and the words around them.
    EXPECT_LT(message.size(), 300U);
    EXPECT_NE(message.find(c.shown), std::string::npos);
    // A line end or a tab from a quoted token must appear as a backslash and a letter; a real one
    // would break the report's rule of one line for each problem.
    EXPECT_EQ(message.find_first_of("\n\t"), std::string::npos);
  }
}

TEST(ScriptParse, OneMistakeDoesNotBringProblemsOnLaterLines) {
  // The bad down still puts the pen down, so the move and the up that follow are sound.
  const device::ParsedScript parsed =
      device::parseScript("down 700 1\nmove 1 1\nup 1 1\ntap 1 1", "t");
  ASSERT_EQ(parsed.problems.size(), 1U) << parsed.report();
  EXPECT_EQ(parsed.problems[0].line, 1);
}

TEST(ScriptParse, ABadScriptThrowsWithTheWholeReport) {
  try {
    // Where parseScript returns the problems, scriptFromText throws them. Both lines are wrong, so
    // the exception must carry two problems and not stop at the first.
    device::scriptFromText("tap 1\nkey nope", "s.script");
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.fileName(), "s.script");
    ASSERT_EQ(e.problems().size(), 2U);
    // what() is the full report, so someone who prints just the exception still sees each mistake
    // with its place.
    const std::string what = e.what();
    EXPECT_NE(what.find("s.script:1:6: missing argument Y"), std::string::npos) << what;
    EXPECT_NE(what.find("s.script:2:5: unknown key 'nope'"), std::string::npos) << what;
  }
}

TEST(ScriptParse, LoadScriptReadsTheFileOrSaysWhyNot) {
  const device_test::TempDir dir;
  const std::string path = dir.file("a.script");
  std::ofstream(path) << "tap 3 4\nwait 10\n";
  // The steps of a loaded file are drawn out through take() in showAll, and must be the same as
  // those the text itself would give.
  EXPECT_EQ(showAll(device::loadScript(path)),
            (std::vector<std::string>{"down 3,4", "up 3,4", "wait 10"}));

  // What is not a script file is refused at once, before anything is read from it: a FIFO with
  // no writer does not wait, a device that never ends is not read without end, and a line
  // without end is refused at its limit.
  const std::string fifo = dir.file("script.fifo");
  // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
  // here, so a loadScript that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string endless = dir.file("endless.script");
  // The second line is one byte over the limit and has no line end. The expected column 1048577 is
  // 1048576 + 1, the first byte past 1 MiB. The message is about the length and not about an
  // unknown command, so the limit comes before the line's words are looked at.
  std::ofstream(endless) << "wait 1\n" << std::string(device::kMaxScriptLineBytes + 1, 'x');
  const std::string missing = dir.file("missing.script");
  // Messages are compared whole, since each must start with the path as given and say what kind of
  // thing was found there.
  const struct {
    std::string path;
    std::string message;
  } refused[] = {
      {missing, missing + ": cannot open the script: No such file or directory"},
      {dir.path().string(), dir.path().string() + ": cannot read the script: Is a directory"},
      {fifo, fifo + ": cannot read the script: it is a FIFO, not a regular file (give - to read "
                    "a script from standard input)"},
      {"/dev/zero", "/dev/zero: cannot read the script: it is a device, not a regular file (give "
                    "- to read a script from standard input)"},
      {endless, endless + ":2:1048577: the line is longer than 1 MiB"},
  };
  for (const auto& c : refused) {
    try {
      device::loadScript(c.path);
      // ADD_FAILURE notes the failure and goes on, where FAIL would leave the test and skip the
      // paths still to be tried.
      ADD_FAILURE() << c.path << ": no error";
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }

  std::ofstream(path) << "tap 3 4\nmove 1 1\n";
  try {
    device::loadScript(path);
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find(path + ":2:1: move while the pen is up"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace

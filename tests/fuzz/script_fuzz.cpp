// The script parser on any text. A script is taken whole or refused with a report; what it
// takes stays inside what the language allows, and a report stays short: at most the first
// problems and a count of the rest, each one short line that names the file, line and column.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/script.h"
#include "world.h"

namespace {

// A problem's line: the file, the place, and a message in which long words are cut.
constexpr std::size_t kLongestReportLine = 240;

bool namedPng(const std::string& name) {
  if (name.size() < 4) {
    return false;
  }
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return end == ".png";
}

// A letter or _, then letters, digits and _.
bool symbolOnly(const std::string& text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])) != 0) {
    return false;
  }
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (b != '_' && std::isalnum(b) == 0)) {
      return false;
    }
  }
  return true;
}

// A character the keyboard gives: printable Latin-1, or a line end or tab for Enter and Tab.
bool typeable(char c) {
  const auto b = static_cast<unsigned char>(c);
  return c == '\n' || c == '\t' || (b >= 0x20 && b < 0x7F) || b >= 0xA0;
}

void checkTaken(const device::Script& script, std::size_t lines) {
  for (const device::Step& step : script.steps) {
    const std::string where = " on line " + std::to_string(step.line);
    if (step.line < 1 || static_cast<std::size_t>(step.line) > lines) {
      fuzz::fault("a step from line " + std::to_string(step.line) + " of " + std::to_string(lines));
    }
    if (step.kind == device::Step::Kind::Input && step.input.kind != device::Input::Kind::Key) {
      fuzz::fault("a key line that gives a pen input" + where);
    }
    if (step.kind == device::Step::Kind::Type) {
      for (const char c : step.text) {
        if (!typeable(c)) {
          fuzz::fault("a character the keyboard cannot give" + where);
        }
      }
    }
    if (step.kind == device::Step::Kind::Pen) {
      // Each end of a pen line is a symbol or a point of the picture.
      const device::PenLine& pen = step.pen;
      for (const device::Place* place : {&pen.from, &pen.to}) {
        if (!place->symbol.empty() && !symbolOnly(place->symbol)) {
          fuzz::fault("a symbol that is not one" + where);
        }
        if (place->x < 0 || place->x > 639 || place->y < 0 || place->y > 639) {
          fuzz::fault("a pen position off the picture" + where);
        }
      }
      if (pen.command == device::PenLine::Command::Drag && (pen.moves < 1 || pen.moves > 1000)) {
        fuzz::fault("a drag of " + std::to_string(pen.moves) + " moves" + where);
      }
    }
    if ((step.kind == device::Step::Kind::Snap || step.kind == device::Step::Kind::Check) &&
        !namedPng(step.text)) {
      fuzz::fault("a picture not named .png" + where);
    }
  }
}

void checkReport(const device::ParsedScript& parsed) {
  const std::string report = parsed.report();
  std::size_t lines = 0;
  std::size_t from = 0;
  while (from < report.size()) {
    const std::size_t end = report.find('\n', from);
    const std::string_view line(report.data() + from,
                                (end == std::string::npos ? report.size() : end) - from);
    if (line.size() > kLongestReportLine) {
      fuzz::fault("a report line of " + std::to_string(line.size()) + " bytes");
    }
    if (line.substr(0, 12) != "fuzz.script:" && lines < device::ParsedScript::kReportedProblems) {
      fuzz::fault("a report line that does not name the script: " + std::string(line));
    }
    ++lines;
    from = end == std::string::npos ? report.size() : end + 1;
  }
  if (lines == 0 || lines > device::ParsedScript::kReportedProblems + 1) {
    fuzz::fault("a report of " + std::to_string(lines) + " lines for " +
                std::to_string(parsed.problems.size()) + " problems");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const device::ParsedScript parsed = device::parseScript(text, "fuzz.script");
  std::size_t lines = 1;
  for (const char c : text) {
    lines += c == '\n' ? 1 : 0;
  }
  if (parsed.ok()) {
    checkTaken(parsed.script, lines);
  } else {
    checkReport(parsed);
  }
  bool threw = false;
  try {
    device::scriptFromText(text, "fuzz.script");
  } catch (const device::ScriptError&) {
    threw = true;
  }
  if (threw == parsed.ok()) {
    fuzz::fault("scriptFromText and parseScript disagree");
  }
  return 0;
}

// The command table against docs/script.md, which tells users the commands, and against the
// parser that reads them: a row and the docs give the same forms, and every form of every row
// reads as a line that gives a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "device/script.h"
#include "device/script_commands.h"

namespace {

using device::script::Command;

std::string docs() {
  std::ifstream in(SCRIPT_DOCS);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The code spans of the first column of the table under "## Commands": each a form a command
// is written in.
std::vector<std::string> documentedForms(const std::string& docs) {
  const std::size_t section = docs.find("\n## Commands\n");
  const std::size_t next = docs.find("\n## ", section + 1);
  std::istringstream lines(docs.substr(section, next - section));
  std::vector<std::string> forms;
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("| `", 0) != 0) {
      continue;  // not a row of commands (the heading, the rule under it, the text around)
    }
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    for (std::size_t open = cell.find('`'); open != std::string::npos;) {
      const std::size_t close = cell.find('`', open + 1);
      forms.push_back(cell.substr(open + 1, close - open - 1));
      open = cell.find('`', close + 1);
    }
  }
  return forms;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) {
    out.push_back(word);
  }
  return out;
}

TEST(ScriptCommands, TheDocsGiveEveryCommandInTheFormsOfItsRow) {
  const std::string text = docs();
  ASSERT_FALSE(text.empty()) << "cannot read " << SCRIPT_DOCS;
  std::vector<std::string> documented = documentedForms(text);
  std::vector<std::string> rows;
  for (const Command& command : device::script::commands()) {
    for (const std::string_view form : command.forms) {
      if (!form.empty()) {
        rows.emplace_back(form);
      }
    }
  }
  std::sort(documented.begin(), documented.end());
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(documented, rows) << "docs/script.md's table of commands and the rows differ";

  // The docs' example of an unknown command lists the commands as the message does.
  const device::ParsedScript parsed = device::parseScript("tpa", "login.script");
  ASSERT_EQ(parsed.problems.size(), 1U);
  EXPECT_NE(text.find("login.script:3:1: " + parsed.problems[0].message), std::string::npos)
      << parsed.problems[0].message;
}

// A row's arguments are the words of its first form: in order, an optional one in brackets.
TEST(ScriptCommands, ARowsArgumentsAreThoseOfItsForm) {
  for (const Command& command : device::script::commands()) {
    SCOPED_TRACE(std::string(command.name));
    const std::vector<std::string> form = words(std::string(command.forms[0]));
    ASSERT_FALSE(form.empty());
    EXPECT_EQ(form[0], command.name);
    std::string expected;
    for (std::size_t i = 0; i < command.arguments.size() && !command.arguments[i].empty(); ++i) {
      const std::string name(command.arguments[i]);
      expected += " " + (i < command.required ? name : "[" + name + "]");
    }
    std::string given;
    for (std::size_t i = 1; i < form.size(); ++i) {
      std::string word = form[i];
      word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
      given += " " + word.substr(0, word.find('.'));  // FILE.png: the argument FILE
    }
    EXPECT_EQ(given, expected);
    EXPECT_EQ(device::script::usageOf(command).rfind(command.forms[0], 0), 0U)
        << "a message's usage starts with the first form";
  }
}

// Every form of every row, its placeholders given values, reads as a line that gives one step
// of the line (after a line that puts the pen down, for a command that needs it down).
TEST(ScriptCommands, EveryFormReadsAsALineThatGivesAStep) {
  const std::map<std::string, std::string> samples = {
      {"X", "10"},         {"Y", "20"},     {"X1", "1"},           {"Y1", "2"},
      {"X2", "30"},        {"Y2", "40"},    {"[STEPS]", "3"},      {"SYMBOL", "Ok_BTN"},
      {"FROM", "A_BTN"},   {"TO", "B_BTN"}, {"NAME", "Enter"},     {"\"TEXT\"", "\"hi\""},
      {"[TEXT]", "hello"}, {"MS", "5"},     {"FILE.png", "a.png"}, {"[ITEM]", "2"},
  };
  for (const Command& command : device::script::commands()) {
    for (const std::string_view form : command.forms) {
      if (form.empty()) {
        continue;
      }
      SCOPED_TRACE(std::string(form));
      std::string line(command.name);
      const std::vector<std::string> placeholders = words(std::string(form));
      for (std::size_t i = 1; i < placeholders.size(); ++i) {
        const auto sample = samples.find(placeholders[i]);
        ASSERT_NE(sample, samples.end()) << "no sample value for " << placeholders[i];
        line += " " + sample->second;
      }
      const bool penDown = command.needs == device::script::PenNeeds::Down;
      const device::ParsedScript parsed =
          device::parseScript((penDown ? "down 1 1\n" : "") + line, "forms.script");
      ASSERT_TRUE(parsed.ok()) << line << "\n" << parsed.report();
      ASSERT_EQ(parsed.script.steps.size(), penDown ? 2U : 1U) << line;
      EXPECT_EQ(parsed.script.steps.back().line, penDown ? 2 : 1) << line;
    }
  }
}

}  // namespace

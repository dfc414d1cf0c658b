#include "device/script_lexer.h"

#include <cstdio>

namespace device::script {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

bool isControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b < 0x20 && c != '\t') || b == 0x7F;
}

std::string controlMessage(char c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
  return std::string("control character 0x") + hex + " in the script";
}

}  // namespace

int columnOf(std::string_view line, int offset) {
  int column = 1;
  for (std::size_t i = 0; i < static_cast<std::size_t>(offset) && i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0U) != 0x80U) {
      ++column;
    }
  }
  return column;
}

void LineLexer::skipSpaces() {
  while (at_ < line_.size() && isSpace(line_[at_])) {
    ++at_;
  }
}

LineLexer::Result LineLexer::fail(std::size_t offset, std::string message) {
  problem_ = LexProblem{static_cast<int>(offset), std::move(message)};
  at_ = line_.size();
  return Result::Problem;
}

LineLexer::Result LineLexer::next(Token& token) {
  skipSpaces();
  if (at_ >= line_.size() || line_[at_] == '#') {
    at_ = line_.size();
    return Result::End;
  }
  return line_[at_] == '"' ? quoted(token) : word(token, false);
}

LineLexer::Result LineLexer::rest(Token& token) {
  skipSpaces();
  if (at_ >= line_.size() || line_[at_] == '#') {
    at_ = line_.size();
    return Result::End;
  }
  if (line_[at_] == '"') {
    const Result r = quoted(token);
    if (r != Result::Token) {
      return r;
    }
    Token after;
    switch (next(after)) {
      case Result::End:
        return Result::Token;
      case Result::Problem:
        return Result::Problem;
      case Result::Token:
        break;
    }
    return fail(static_cast<std::size_t>(after.begin),
                "text after the closing quote; quote all of the text or none of it");
  }
  return word(token, true);
}

LineLexer::Result LineLexer::quoted(Token& token) {
  const std::size_t open = at_++;
  token = Token{};
  token.quoted = true;
  token.begin = static_cast<int>(open);
  while (at_ < line_.size()) {
    const char c = line_[at_];
    if (c == '"') {
      ++at_;
      token.end = static_cast<int>(at_);
      if (at_ < line_.size() && !isSpace(line_[at_]) && line_[at_] != '#') {
        return fail(at_, "text right after the closing quote; separate it with a space");
      }
      return Result::Token;
    }
    if (isControl(c)) {
      return fail(at_, controlMessage(c));
    }
    const int from = static_cast<int>(at_);
    if (c == '\\') {
      if (at_ + 1 >= line_.size()) {
        break;  // unterminated
      }
      const char e = line_[at_ + 1];
      char resolved = 0;
      switch (e) {
        case '"':
          resolved = '"';
          break;
        case '\\':
          resolved = '\\';
          break;
        case 'n':
          resolved = '\n';
          break;
        case 't':
          resolved = '\t';
          break;
        default:
          return fail(at_, std::string("unknown escape \\") + (isControl(e) ? '?' : e) +
                               " in quoted text (known: \\\" \\\\ \\n \\t)");
      }
      token.text.push_back(resolved);
      token.offsets.push_back(from);
      at_ += 2;
      continue;
    }
    token.text.push_back(c);
    token.offsets.push_back(from);
    ++at_;
  }
  return fail(open, "unterminated string: the closing quote is missing");
}

LineLexer::Result LineLexer::word(Token& token, bool toComment) {
  token = Token{};
  token.begin = static_cast<int>(at_);
  std::size_t last = at_;  // just past the last byte that is not a space
  while (at_ < line_.size() && line_[at_] != '#' && (toComment || !isSpace(line_[at_]))) {
    const char c = line_[at_];
    if (isControl(c)) {
      return fail(at_, controlMessage(c));
    }
    if (c == '"' && !toComment) {
      return fail(at_, "a quote inside a word; put the whole argument in quotes");
    }
    token.text.push_back(c);
    token.offsets.push_back(static_cast<int>(at_));
    ++at_;
    if (!isSpace(c)) {
      last = at_;
    }
  }
  const auto keep = last - static_cast<std::size_t>(token.begin);
  token.text.resize(keep);
  token.offsets.resize(keep);
  token.end = static_cast<int>(last);
  return Result::Token;
}

}  // namespace device::script

/*
 * Records service calls as numbered entries and turns them into text lines. A call's entry is
 * opened by begin(), may be filled in while it is the latest, and is finished by end(), which
 * hands its line to the sink and drops it unless entries are kept.
 */
#include "scribant/trace.h"

namespace scribant {

std::string TraceEntry::line() const {
  const auto named = [this](const std::string& name) {
    const std::string s = symbol(name);
    return s.empty() ? s : " " + s;
  };
  std::string text = "#" + std::to_string(sequence) + " " + service + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    text += (i == 0 ? "" : ", ") + args[i].first + "=" + args[i].second;
    if (!symbols.empty()) {
      text += named(args[i].first);
    }
  }
  text += ")";
  if (!result.empty()) {
    // The result's symbol is stored under an empty name, which no argument uses.
    text += " -> " + result + (symbols.empty() ? std::string() : named(""));
  }
  if (error) {
    text += " error=" + std::to_string(*error);
  }
  for (const std::string& note : notes) {
    text += "; " + note;
  }
  return text;
}

std::string TraceEntry::symbol(const std::string& name) const {
  for (const auto& [n, s] : symbols) {
    if (n == name) {
      return s;
    }
  }
  return {};
}

std::string TraceEntry::arg(const std::string& name) const {
  for (const auto& [n, v] : args) {
    if (n == name) {
      return v;
    }
  }
  return {};
}

bool TraceEntry::hasNote(const std::string& phrase) const {
  for (const std::string& note : notes) {
    if (note.find(phrase) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TraceEntry& Trace::begin(TraceEntry entry) {
  entry.sequence = next_++;
  entries_.push_back(std::move(entry));
  return entries_.back();
}

void Trace::end() {
  // The line goes out before the entries are cleared, as it is made from the last of them.
  if (sink_ && !entries_.empty()) {
    sink_(entries_.back().line());
  }
  if (!keep_) {
    entries_.clear();
  }
}

void Trace::misuse(const std::string& line) {
  if (!recording_) {
    return;
  }
  // The entry passes through begin() and end() like a call, so it takes a sequence number and
  // reaches the sink.
  TraceEntry entry;
  entry.service = "misuse";
  entry.notes.push_back(line);
  begin(std::move(entry));
  end();
}

// The pointers lead into entries_, so they hold only until the next begin() or clearing.
std::vector<const TraceEntry*> Trace::of(const std::string& service) const {
  std::vector<const TraceEntry*> found;
  for (const TraceEntry& e : entries_) {
    if (e.service == service) {
      found.push_back(&e);
    }
  }
  return found;
}

std::vector<std::string> Trace::names(std::size_t from) const {
  std::vector<std::string> out;
  // A start at or past the end gives an empty list.
  for (std::size_t i = from; i < entries_.size(); ++i) {
    out.push_back(entries_[i].service);
  }
  return out;
}

}  // namespace scribant

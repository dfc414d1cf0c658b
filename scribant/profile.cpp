/*
 * Measures a run from the calls that pass through begin and end, then renders the totals as a
 * table or as JSON. When the program asks for its next event or for the default handling, begin
 * closes the spans of the event in hand; end charges the call to its service and, after a
 * successful event fetch, opens new spans. Waiting is summed in one counter per span, cleared when
 * the span opens and subtracted when it closes. finish has to come before the results are read, or
 * the last event's open spans are missing from the times.
 */
#include "scribant/profile.h"

#include <algorithm>
#include <cstdio>

#include "scribant/environment.h"
#include "scribant/event_text.h"
#include "scribant/rsc/model.h"
#include "scribant/service_call.h"

namespace scribant {

namespace {

// Gives kServiceCount for a name not in the table, which the static_assert below turns into a
// build error. Being constexpr, it leaves only index comparisons for each call at run time.
constexpr std::size_t indexNamed(std::string_view name) {
  for (std::size_t i = 0; i < gate::kServiceCount; ++i) {
    if (gate::kServiceTable[i].name == name) {
      return i;
    }
  }
  return gate::kServiceCount;
}
constexpr std::size_t kGetEvent = indexNamed("EVTGETEVENT");
constexpr std::size_t kHandleEvent = indexNamed("FRMHANDLEEVENT");
static_assert(kGetEvent < gate::kServiceCount && kHandleEvent < gate::kServiceCount);

using Nanoseconds = std::chrono::nanoseconds;

std::int64_t nanoseconds(Profile::Clock::duration d) {
  return std::chrono::duration_cast<Nanoseconds>(d).count();
}

std::string hexId(WORD id) {
  // Two characters of prefix, four digits and the terminator take 7 bytes.
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", id);
  return text;
}

// Milliseconds with three decimals, microseconds with two.
std::string milliseconds(Profile::Clock::duration d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(nanoseconds(d)) / 1e6);
  return text;
}
std::string microsecondsPer(Profile::Clock::duration d, std::uint64_t n) {
  // Avoids dividing by zero. Otherwise 4500 ns over 2 calls gives "2.25".
  if (n == 0) {
    return "-";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f",
                static_cast<double>(nanoseconds(d)) / 1e3 / static_cast<double>(n));
  return text;
}

// The form shown in the active window, 0 for none; and its record.
FORMID activeForm(const Environment& env) {
  const Window* w = env.window(env.activeWindow());
  return w == nullptr ? 0 : w->form;
}

// The object an event names on the active form, by the program's rule: data1 for codes 8 to
// 15, the current field for 4; 0 for none.
OBJECTID objectOf(const Environment& env, const EVENTTYPE& e) {
  if (e.eType >= 8 && e.eType <= 15) {
    return e.data1;
  }
  if (e.eType != 4) {
    return 0;
  }
  const LoadedForm* f = env.form(activeForm(env));
  if (f == nullptr || f->record.isNull()) {
    return 0;
  }
  const FORMTYPE form = f->record.get();
  // currentField counts from 1, so 0 means no field and the array index below is one less. A
  // number above numFields, or a null field array, also yields 0 instead of a read outside the
  // array.
  if (form.currentField == 0 || form.currentField > form.numFields || form.field.isNull()) {
    return 0;
  }
  return (form.field + (form.currentField - 1)).get().theField.userID;
}

template <class Objects>
std::string symbolIn(const Objects& objects, WORD id) {
  for (const auto& o : objects) {
    // An entry with the right ID but no symbol is passed over and the search goes on.
    if (o.id == id && !o.symbol.empty()) {
      return o.symbol;
    }
  }
  return {};
}

// The name of the handler an event of the form and object reaches (see profile.h).
std::string handlerName(const Environment& env, FORMID formId, OBJECTID objectId) {
  if (formId == 0) {
    return "the application's handler";
  }
  const std::optional<Environment::FoundForm> found = env.findForm(formId);
  // Stays null when no resource form is found; the names then fall back to IDs.
  const rsc::Form* source = found ? &found->file->forms[found->index] : nullptr;
  const std::string form =
      source != nullptr && !source->symbol.empty() ? source->symbol : std::string();
  if (objectId == 0) {
    return form.empty() ? "form " + hexId(formId) : form + "HandleEvent";
  }
  std::string object;
  if (source != nullptr) {
    // Controls, fields and lists are tried in this order, and the first symbol found is used.
    object = symbolIn(source->controls, objectId);
    if (object.empty()) {
      object = symbolIn(source->fields, objectId);
    }
    if (object.empty()) {
      object = symbolIn(source->lists, objectId);
    }
  }
  // Both symbols are needed; if either is missing the whole name is made of IDs, such as "form
  // 0x03E8 object 0x03E9" for 1000 and 1001.
  if (form.empty() || object.empty()) {
    return "form " + hexId(formId) + " object " + hexId(objectId);
  }
  return form + object + "Handler";
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Columns padded to their widest cell: the first left-aligned, the others right-aligned.
std::string aligned(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Rows may differ in length; taking the maximum keeps a shorter row from cutting off widths
    // already found.
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], row[i].size());
    }
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string pad(widths[i] - row[i].size(), ' ');
      line += i == 0 ? row[i] + pad : "  " + pad + row[i];
    }
    while (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    out += line + "\n";
  }
  return out;
}

template <class Row>
void byTime(std::vector<Row>& rows) {
  // Stable, so rows with equal times keep the table or key order they were collected in.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.time > b.time; });
}

}  // namespace

Profile::Clock::time_point Profile::begin(std::size_t service) {
  const Clock::time_point now = Clock::now();
  if (service == kGetEvent) {
    // Closed with the time taken on entry, so the fetch's own work stays out of the previous
    // event's chain.
    endChain(now);
  } else if (service == kHandleEvent) {
    // Only the handlers' span ends here; the chain runs on, so the default handling counts towards
    // the chain.
    endHandlers(now);
  }
  // Drops any wait noted since the last call ended, so that only waits within this call are
  // subtracted from it.
  waited_ = {};
  return now;
}

void Profile::end(const Environment& env, const ServiceCall& call, Clock::time_point begun,
                  bool refused) {
  const std::size_t service = gate::serviceIndex(call.signature());
  const bool failed = refused || call.errorWritten() != 0;
  Tally& t = services_[service];
  ++t.calls;
  t.errors += failed ? 1 : 0;
  // A call that lasted 10 ms and waited 8 of them adds 2 ms. The clock is read before handedOut
  // runs, which keeps the profile's own lookups out of the service's time.
  t.time += Clock::now() - begun - waited_;
  waited_ = {};
  if (service == kGetEvent && !failed) {
    // With a null event pointer no event is recorded and no span opens.
    if (const FarPtr<EVENTTYPE> event = call.pointer<EVENTTYPE>(0); !event.isNull()) {
      handedOut(env, event.get());
    }
  }
}

void Profile::unknown(WORD number) {
  ++unknown_[number];
}

void Profile::handedOut(const Environment& env, const EVENTTYPE& event) {
  EventRow& row = events_[event.eType];
  if (row.count == 0) {
    row.name = eventName(event.eType);
    row.type = event.eType;
  }
  ++row.count;
  // For codes above 20 the form is taken from data1, otherwise it is the active one. The key is
  // fixed now and kept, so a change of form during the handling does not move the time to another
  // row.
  const HandlerKey key{event.eType > 20 ? event.data1 : activeForm(env), objectOf(env, event)};
  HandlerRow& handler = handlers_[key];
  // The name is looked up once per key, at its first event.
  if (handler.events == 0) {
    handler.name = handlerName(env, key.first, key.second);
  }
  ++handler.events;
  chainType_ = event.eType;
  handler_ = key;
  // The fetch that brought this event may have waited, and that wait was added to these counters
  // too; it belongs to no part of the new chain.
  chainWaited_ = {};
  handlerWaited_ = {};
  // Read last, so that the lookups above are not charged to the program.
  chainBegun_ = Clock::now();
}

void Profile::endHandlers(Clock::time_point now) {
  // Empty once the span is closed, so a second FRMHANDLEEVENT for the same event adds nothing.
  if (handler_) {
    // Services called by the handlers are included in this time. For an event handed out at 0 ms,
    // FRMHANDLEEVENT at 5 and the next EVTGETEVENT at 9, without waits, the handlers get 5 ms and
    // the chain 9.
    handlers_[*handler_].time += now - chainBegun_ - handlerWaited_;
    handler_.reset();
  }
}

void Profile::endChain(Clock::time_point now) {
  // Covers the program that asks for the next event without calling FRMHANDLEEVENT: its handlers'
  // span is still open and ends with the chain.
  endHandlers(now);
  if (chainType_) {
    events_[*chainType_].time += now - chainBegun_ - chainWaited_;
    chainType_.reset();
  }
}

void Profile::finish() {
  endChain(Clock::now());
}

std::vector<Profile::ServiceRow> Profile::services() const {
  std::vector<ServiceRow> rows;
  for (std::size_t i = 0; i < services_.size(); ++i) {
    if (services_[i].calls != 0) {
      const gate::ServiceSignature& s = gate::kServiceTable[i];
      rows.push_back(ServiceRow{std::string(s.name), services_[i].calls, services_[i].errors,
                                s.hasErrorWord(), services_[i].time});
    }
  }
  for (const auto& [number, calls] : unknown_) {
    // No time is measured for unknown numbers, so these rows carry a zero duration and no error
    // word.
    rows.push_back(ServiceRow{"service " + std::to_string(number), calls, 0, false, {}});
  }
  byTime(rows);
  return rows;
}

std::vector<Profile::EventRow> Profile::events() const {
  std::vector<EventRow> rows;
  for (const auto& [type, row] : events_) {
    // An event still in hand is already in the count, but its time is added only when its chain
    // closes.
    rows.push_back(row);
  }
  byTime(rows);
  return rows;
}

std::vector<Profile::HandlerRow> Profile::handlers() const {
  std::vector<HandlerRow> rows;
  for (const auto& [key, row] : handlers_) {
    rows.push_back(row);
  }
  byTime(rows);
  return rows;
}

std::string Profile::table() const {
  std::vector<std::vector<std::string>> s{{"service", "calls", "errors", "ms", "us/call"}};
  for (const ServiceRow& r : services()) {
    // "-" marks a service that has no error word, as distinct from one that returned no errors.
    s.push_back({r.name, std::to_string(r.calls), r.hasErrorWord ? std::to_string(r.errors) : "-",
                 milliseconds(r.time), microsecondsPer(r.time, r.calls)});
  }
  std::vector<std::vector<std::string>> e{{"event", "count", "chain ms", "us/event"}};
  for (const EventRow& r : events()) {
    e.push_back({r.name, std::to_string(r.count), milliseconds(r.time),
                 microsecondsPer(r.time, r.count)});
  }
  std::vector<std::vector<std::string>> h{{"the program's handler", "events", "ms", "us/event"}};
  for (const HandlerRow& r : handlers()) {
    h.push_back({r.name, std::to_string(r.events), milliseconds(r.time),
                 microsecondsPer(r.time, r.events)});
  }
  return aligned(s) + "\n" + aligned(e) + "\n" + aligned(h) + "\nwaiting for input: " +
         std::to_string(waits_) + (waits_ == 1 ? " wait, " : " waits, ") +
         milliseconds(waitTime_) + " ms, in none of the times above\n";
}

std::string Profile::json() const {
  std::string out = "{\n  \"services\": [";
  // Written before each row: a line break for the first and a comma with a line break after that,
  // so no comma follows the last row and an empty list is still valid JSON.
  const char* sep = "\n";
  for (const ServiceRow& r : services()) {
    out += sep;
    // null stands where the table shows "-". Times are whole nanoseconds, without the table's
    // rounding.
    out += "    {\"name\": " + jsonString(r.name) + ", \"calls\": " + std::to_string(r.calls) +
           ", \"errors\": " + (r.hasErrorWord ? std::to_string(r.errors) : "null") +
           ", \"ns\": " + std::to_string(nanoseconds(r.time)) + "}";
    sep = ",\n";
  }
  out += "\n  ],\n  \"events\": [";
  sep = "\n";
  for (const EventRow& r : events()) {
    out += sep;
    out += "    {\"name\": " + jsonString(r.name) + ", \"type\": " + std::to_string(r.type) +
           ", \"count\": " + std::to_string(r.count) +
           ", \"chain_ns\": " + std::to_string(nanoseconds(r.time)) + "}";
    sep = ",\n";
  }
  out += "\n  ],\n  \"handlers\": [";
  sep = "\n";
  for (const HandlerRow& r : handlers()) {
    out += sep;
    out += "    {\"name\": " + jsonString(r.name) + ", \"events\": " + std::to_string(r.events) +
           ", \"ns\": " + std::to_string(nanoseconds(r.time)) + "}";
    sep = ",\n";
  }
  out += "\n  ],\n  \"waiting\": {\"waits\": " + std::to_string(waits_) +
         ", \"ns\": " + std::to_string(nanoseconds(waitTime_)) + "}\n}\n";
  return out;
}

}  // namespace scribant

// The profile of a run of the lock application: its counts are the trace's (calls, errors,
// events), a second run of the same input gives the same counts, the program's handlers are
// named by the symbols of the resource file, and the table and the JSON say the same.
#include <map>

#include "app_fixture.h"
#include "scribant/event_text.h"
#include "scribant/profile.h"

namespace app_test {
namespace {

using scribant::Profile;

// A session whose second fetch fails (answered with Continue), then lock, unlock and exit.
constexpr const char* kSession = "key Enter\ntap 320 200\ntap 320 200\ntap 320 340\n";

class ProfileTest : public AppTest {
 protected:
  // Runs the session with the profile counted and the trace kept.
  void runSession() {
    placeResources("APPS/LOCK.EXE");
    boot();
    env->faults().add("EVTGETEVENT", {1008, 2});
    profile = std::make_unique<Profile>();
    env->setProfile(profile.get());
    const machine::RunResult r = runMain(kSession);
    profile->finish();
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0);
  }

  // The counts of the profile, by name: a service's calls and errors, an event's count.
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> counts() const {
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> out;
    for (const Profile::ServiceRow& s : profile->services()) {
      out[s.name] = {s.calls, s.errors};
    }
    for (const Profile::EventRow& e : profile->events()) {
      out[e.name] = {e.count, 0};
    }
    for (const Profile::HandlerRow& h : profile->handlers()) {
      out[h.name] = {h.events, 0};
    }
    return out;
  }

  std::unique_ptr<Profile> profile;
};

TEST_F(ProfileTest, CountsTheCallsErrorsAndEventsTheTraceShows) {
  runSession();
  const auto& entries = env->trace().entries();
  // Every service the trace shows, with as many calls and errors.
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> traced;
  std::map<std::string, std::uint64_t> events;
  for (const scribant::TraceEntry& e : entries) {
    if (e.service == "misuse") {
      continue;
    }
    auto& [calls, errors] = traced[e.service];
    ++calls;
    errors += e.error && *e.error != 0 ? 1U : 0U;
    if (e.service == "EVTGETEVENT" && e.error == 0) {
      const std::string& event = e.notes.back();  // the event, in words
      ++events[event.substr(0, event.find(' '))];
    }
  }
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> profiled;
  for (const Profile::ServiceRow& s : profile->services()) {
    profiled[s.name] = {s.calls, s.errors};
  }
  EXPECT_EQ(profiled, traced);
  EXPECT_EQ(traced.at("EVTGETEVENT").second, 1U);  // the failed fetch

  std::map<std::string, std::uint64_t> counted;
  std::uint64_t handled = 0;
  for (const Profile::EventRow& e : profile->events()) {
    counted[e.name] = e.count;
  }
  for (const Profile::HandlerRow& h : profile->handlers()) {
    handled += h.events;
  }
  EXPECT_EQ(counted, events);
  EXPECT_EQ(counted.at("ctlSelectEvent"), 3U);
  // Every event handed out reached the program's handlers.
  EXPECT_EQ(handled, traced.at("EVTGETEVENT").first - 1);
}

TEST_F(ProfileTest, ASecondRunOfTheSameInputGivesTheSameCounts) {
  runSession();
  const auto first = counts();
  TearDown();
  SetUp();
  runSession();
  EXPECT_EQ(counts(), first);
}

TEST_F(ProfileTest, NamesTheProgramsHandlersByTheSymbolsOfTheResourceFile) {
  runSession();
  std::map<std::string, std::uint64_t> handlers;
  for (const Profile::HandlerRow& h : profile->handlers()) {
    handlers[h.name] = h.events;
    EXPECT_GT(h.time.count(), 0) << h.name;
  }
  // The select events of the buttons, each with the enter event before it; the form's own
  // events (its pen events, frmInitEvent, frmOpenEvent); the start and stop events, which
  // concern no form.
  EXPECT_EQ(handlers.at("Latchet_FRMLatchet_BTNHandler"), 4U);
  EXPECT_EQ(handlers.at("Latchet_FRMExit_BTNHandler"), 2U);
  EXPECT_EQ(handlers.at("Latchet_FRMHandleEvent"), 8U);
  EXPECT_EQ(handlers.at("the application's handler"), 2U);
  EXPECT_EQ(handlers.size(), 4U);
}

TEST_F(ProfileTest, TheTableAndTheJsonShowTheSameRows) {
  runSession();
  const std::string table = profile->table();
  const std::string json = profile->json();
  for (const Profile::ServiceRow& s : profile->services()) {
    EXPECT_NE(table.find(s.name), std::string::npos) << s.name;
    EXPECT_NE(json.find("{\"name\": \"" + s.name + "\", \"calls\": " + std::to_string(s.calls)),
              std::string::npos)
        << s.name;
  }
  for (const Profile::HandlerRow& h : profile->handlers()) {
    EXPECT_NE(table.find(h.name), std::string::npos) << h.name;
    EXPECT_NE(json.find("\"" + h.name + "\", \"events\": " + std::to_string(h.events)),
              std::string::npos)
        << h.name;
  }
  // The table's rows line up: every line of the services' block as long as its heading's
  // columns reach (the numbers are right-aligned under them).
  const std::string heading = table.substr(0, table.find('\n'));
  const std::string first = table.substr(heading.size() + 1, table.find('\n', heading.size() + 1) -
                                                                  heading.size() - 1);
  EXPECT_EQ(first.size(), heading.size()) << table;
}

}  // namespace
}  // namespace app_test

// The gremlin device on its own: its plan, its determinism, where its pen goes for what the
// panel shows; the gremlins' view of a form in every orientation; the shrinking.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/latchet.h"
#include "device/gremlins.h"
#include "device/script.h"
#include "gate/services.h"
#include "machine/machine.h"
#include "machine/program.h"
#include "scribant/environment.h"
#include "simulator/gremlin_view.h"
#include "simulator/horde.h"
#include "tests/support/temp_dir.h"
#include "verbs/verbs.h"

namespace {

using device::GremlinDevice;
using device::GremlinPlan;
using device::GremlinTarget;
using device::GremlinView;
using device::Input;

// Drains one device. It must report its end once next() gives nothing, and the tests expect as
// many inputs as events asked for: 2000 events, 2000 inputs.
std::vector<Input> play(std::uint64_t seed, std::uint64_t events, const GremlinView& view) {
  GremlinDevice gremlins({seed, events}, [&view] { return view; });
  std::vector<Input> inputs;
  while (const auto input = gremlins.next()) {
    inputs.push_back(*input);
  }
  EXPECT_TRUE(gremlins.ended());
  return inputs;
}

// The left and top edges belong to the target, the right and bottom ones do not: x 220 with width
// 200 covers 220 to 419.
bool inside(const GremlinTarget& t, const Input& in) {
  return in.x >= t.x && in.y >= t.y && in.x < t.x + t.width && in.y < t.y + t.height;
}

// The targets take 200 * 80 + 100 * 14 = 17400 of 307200 pixels, under 6 percent. They do not
// overlap, so a pen down counts for one of them at most.
const GremlinView kForm{640,
                        480,
                        {{GremlinTarget::Kind::Control, 220, 160, 200, 80},
                         {GremlinTarget::Kind::Field, 20, 400, 100, 14}},
                        false};

TEST(GremlinPlans, AreReadOrRefusedWithTheReason) {
  // The rows sit on the limits: the largest 64-bit seed is taken and one more is refused; 1 and
  // 1000000000 events are taken, 0 and 1000000001 are not. The phrase matters only in refused
  // rows, where it tells which half of the text was at fault.
  struct Case {
    std::string text;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> plan;
    std::string phrase;
  } cases[] = {
      {"7", {{7, GremlinPlan::kDefaultEvents}}, ""},
      {"0:1", {{0, 1}}, ""},
      {"18446744073709551615:1000000000", {{18446744073709551615ULL, 1000000000}}, ""},
      {"", {}, "the seed must be"},
      {"x", {}, "the seed must be"},
      {"-1", {}, "the seed must be"},
      {"18446744073709551616", {}, "the seed must be"},
      {"7:", {}, "the number of events"},
      {"7:0", {}, "the number of events"},
      {"7:1000000001", {}, "the number of events"},
      {"7:2:3", {}, "the number of events"},
  };
  for (const Case& c : cases) {
    std::string problem;
    const auto plan = device::parseGremlinPlan(c.text, &problem);
    // An assertion, because the branch below reads c.plan whenever a plan was given back.
    ASSERT_EQ(plan.has_value(), c.plan.has_value()) << c.text;
    if (plan) {
      EXPECT_EQ(plan->seed, c.plan->first) << c.text;
      EXPECT_EQ(plan->events, c.plan->second) << c.text;
    } else {
      EXPECT_NE(problem.find(c.phrase), std::string::npos) << c.text << ": " << problem;
    }
  }
}

TEST(HordePlans, AreReadOrRefusedWithTheReason) {
  // Both ends belong to the range, so 5..5 is one seed. The numbers of a refused row are not
  // looked at.
  struct Case {
    std::string text;
    bool ok;
    std::uint64_t first, last, events;
  } cases[] = {
      {"1..10", true, 1, 10, GremlinPlan::kDefaultEvents},
      {"5..5:20", true, 5, 5, 20},
      {"10..1", false, 0, 0, 0},
      {"1-10", false, 0, 0, 0},
      {"..10", false, 0, 0, 0},
      {"1..", false, 0, 0, 0},
      {"1..10:0", false, 0, 0, 0},
      {"1..10:", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::string problem;
    const auto plan = simulator::parseHordePlan(c.text, &problem);
    ASSERT_EQ(plan.has_value(), c.ok) << c.text;
    if (plan) {
      EXPECT_EQ(plan->first, c.first);
      EXPECT_EQ(plan->last, c.last);
      EXPECT_EQ(plan->events, c.events);
    } else {
      EXPECT_FALSE(problem.empty());
    }
  }
}

TEST(GremlinDevice, TheSameSeedGivesTheSameInputsAndAnotherSeedOthers) {
  const auto once = play(42, 2000, kForm);
  EXPECT_EQ(once.size(), 2000U);
  EXPECT_EQ(play(42, 2000, kForm), once);
  EXPECT_NE(play(43, 2000, kForm), once);
  // A shorter run of the same seed is the start of the longer one.
  const auto shorter = play(42, 500, kForm);
  // Compares the 500 inputs of the short run with the first 500 of the long one. The number of
  // events may therefore only decide where the sequence stops, not what is drawn on the way.
  EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), once.begin()));
}

TEST(GremlinDevice, UsesThePenAsAPenOnThePictureWithTimesThatGoOn) {
  // The second view is upright and has no targets, so the device must also find places for the pen
  // when there is nothing to aim at.
  for (const GremlinView& view : {kForm, GremlinView{480, 640, {}, false}}) {
    bool down = false;
    std::uint32_t last = 0;
    const auto inputs = play(3, 5000, view);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const Input& in = inputs[i];
      if (i > 0) {
        // Strictly later, keys included: two inputs may not share a time. The first has none
        // before it to compare with.
        EXPECT_GT(in.time, last);
      }
      last = in.time;
      if (in.kind == Input::Kind::Key) {
        continue;
      }
      EXPECT_TRUE(in.x >= 0 && in.y >= 0 && in.x < view.width && in.y < view.height)
          << device::describe(in);
      // A pen down comes exactly when the pen is up; with the pen down only moves and a pen up may
      // follow. Keys were passed over above and leave this state alone.
      EXPECT_EQ(in.kind == Input::Kind::PenDown, !down) << device::describe(in);
      down = in.kind != Input::Kind::PenUp;
    }
    // What it gives is a script the player takes.
    EXPECT_NO_THROW(device::scriptFromText(simulator::scriptOf(inputs, "gremlins"), "test"));
  }
}

TEST(GremlinDevice, AimsMostlyAtTheFormsObjectsAndAnswersNotices) {
  // The objects cover a twentieth of the picture; far more of the pen downs land on them.
  std::size_t downs = 0;
  std::size_t onTargets = 0;
  std::set<std::size_t> hit;
  for (const Input& in : play(9, 5000, kForm)) {
    if (in.kind == Input::Kind::PenDown) {
      ++downs;
      for (std::size_t t = 0; t < kForm.targets.size(); ++t) {
        if (inside(kForm.targets[t], in)) {
          hit.insert(t);
          ++onTargets;
        }
      }
    }
  }
  EXPECT_EQ(hit.size(), 2U);  // both objects were reached
  // More than two fifths, written without division: of 1000 pen downs at least 401 must hit.
  // Aiming evenly over the picture would give about 57.
  EXPECT_GT(onTargets * 5, downs * 2) << onTargets << " of " << downs;
  const GremlinView notice{640, 480, {{GremlinTarget::Kind::NoticeButton, 200, 300, 80, 28}}, true};
  std::size_t answers = 0;
  std::size_t gestures = 0;
  for (const Input& in : play(9, 2000, notice)) {
    // A pen up or a key closes a gesture, so each gesture is counted once. A pen gesture answers
    // when it ends on the button, wherever it began; a key answers when it is Enter or Escape.
    if (in.kind == Input::Kind::PenUp || in.kind == Input::Kind::Key) {
      ++gestures;
      answers += (in.kind == Input::Kind::PenUp && inside(notice.targets[0], in)) ||
                 (in.kind == Input::Kind::Key &&
                  (in.key == device::Key::Enter || in.key == device::Key::Escape));
    }
  }
  EXPECT_GT(answers * 2, gestures);  // most of what it does answers the notice
}

// Gives one pen down, where it is told.
class OnePoint final : public device::Device {
 public:
  // It never runs dry, so the test can move x and y and ask the environment for the next input as
  // often as it likes.
  std::optional<Input> next() override { return Input::pen(Input::Kind::PenDown, x, y); }
  std::uint32_t now() const override { return 0; }
  int x = 0, y = 0;
};

// The gremlins' view of the lock form, in every orientation of the display and the overlay: a
// tap in the middle of each target reaches the program inside the control it stands for.
TEST(GremlinView, PlacesTheActiveFormsControlsWhereThePenReachesThem) {
  test_support::TempDir dir;
  // The resource file stands in for the program's own file: the machine loads it and the resources
  // are opened from it under the same name.
  std::filesystem::copy_file(LATCHET_RSC, dir / "LOCK.EXE");
  machine::Machine m;
  m.boot();
  m.dos().drives().map('C', dir.path().string());
  scribant::Environment env(m);
  m.loadProgram({"C:\\LOCK.EXE"});
  const machine::RunResult r = m.runAsProgram([&env] {
    ASSERT_EQ(PADINITIALIZE(), 0);
    const std::string name = "C:\\LOCK.EXE";
    // The name has 11 characters and its closing zero makes 12, which fits in the 16.
    machine::LocalArray<char, 16> path;
    machine::Machine::current().memory().writeText(path.far(), name);
    path[name.size()] = '\0';
    // Starts at a value other than 0, so that the 0 expected below must have been written by the
    // call.
    machine::Local<WORD> error(0xFFFF);
    RSCOPENRESOURCEFILE(path.far(), error.far());
    ASSERT_EQ(error, 0);
    // With the resources open but no form yet, there is nothing to aim at.
    EXPECT_TRUE(simulator::gremlinView(env).targets.empty());
    OpenForm(0x8002);
    ASSERT_EQ(GetErrorCode(), 0);
  });
  // The program must have returned without exiting, since the loops below go on using the form it
  // opened.
  ASSERT_FALSE(r.exited);
  // In the program's own coordinates and in the order in which the view lists its targets, because
  // the two are compared by index.
  const scribant::Box controls[] = {{220, 160, 200, 80}, {260, 320, 120, 40}};
  using scribant::Orientation;
  const Orientation all[] = {Orientation::Landscape, Orientation::Portrait,
                             Orientation::LandscapeTurned, Orientation::PortraitTurned};
  OnePoint pen;
  env.attach(&pen);
  for (const Orientation display : all) {
    for (const Orientation overlay : all) {
      env.setDisplayOrientation(display);
      env.setOverlayOrientation(overlay);
      const GremlinView view = simulator::gremlinView(env);
      // The width follows the display's orientation alone; the overlay's must not change it.
      EXPECT_EQ(
          view.width,
          display == Orientation::Portrait || display == Orientation::PortraitTurned ? 480 : 640);
      ASSERT_EQ(view.targets.size(), 2U);
      for (std::size_t i = 0; i < 2; ++i) {
        const GremlinTarget& t = view.targets[i];
        EXPECT_EQ(t.kind, GremlinTarget::Kind::Control);
        // A quarter turn swaps the sides, so the areas are compared: 200 by 80 and 80 by 200 are
        // both 16000.
        EXPECT_EQ(t.width * t.height, controls[i].width * controls[i].height);
        // Its corners too: the whole target lies on the control.
        for (const auto& [x, y] :
             {std::pair{t.x + t.width / 2, t.y + t.height / 2}, std::pair{t.x, t.y},
              std::pair{t.x + t.width - 1, t.y + t.height - 1}}) {
          // The point goes in as a place on the picture and comes out of nextInput in the
          // program's coordinates, so the mapping of the view and that of the pen must undo each
          // other in each of the 16 combinations.
          pen.x = x;
          pen.y = y;
          const auto given = env.nextInput();
          ASSERT_TRUE(given);
          EXPECT_TRUE(controls[i].contains(given->x, given->y))
              << "display " << scribant::orientationName(display) << ", overlay "
              << scribant::orientationName(overlay) << ": " << device::describe(*given);
        }
      }
    }
  }
  // The pen is declared after env and so destroyed before it; detaching keeps env from holding a
  // pointer to a device that is gone.
  env.attach(nullptr);
}

TEST(Shrinking, FindsTheUnitsTheFailureNeeds) {
  simulator::Shrunk shrunk;
  std::vector<std::pair<std::size_t, std::size_t>> units;
  // Forty units of one input each, as half-open ranges: unit 3 is {3, 4}.
  for (std::size_t i = 0; i < 40; ++i) {
    units.emplace_back(i, i + 1);
  }
  std::size_t calls = 0;
  const auto needs = [&calls](std::vector<std::size_t> wanted) {
    return [&calls, wanted](const std::vector<std::pair<std::size_t, std::size_t>>& candidate) {
      ++calls;
      std::size_t found = 0;
      for (const auto& u : candidate) {
        // Adds 1 for a unit that is wanted and 0 otherwise, as the lists used here hold no number
        // twice. With an empty list 0 equals 0, so even no units at all "fail".
        found += static_cast<std::size_t>(std::count(wanted.begin(), wanted.end(), u.first));
      }
      return found == wanted.size();
    };
  };
  shrunk = simulator::shrink(units, needs({3, 31}), 1000);
  EXPECT_EQ(shrunk.units, (std::vector<std::pair<std::size_t, std::size_t>>{{3, 4}, {31, 32}}));
  EXPECT_EQ(shrunk.tries, calls);
  EXPECT_FALSE(shrunk.budgetSpent);
  // A failure that needs no input at all shrinks to none.
  EXPECT_TRUE(simulator::shrink(units, needs({}), 1000).units.empty());
  // The budget is kept; what is given back still fails.
  calls = 0;
  // Five tries are too few to cut 40 units down to these five, so the search must stop at its
  // limit and say so.
  shrunk = simulator::shrink(units, needs({0, 10, 20, 30, 39}), 5);
  EXPECT_EQ(calls, 5U);
  EXPECT_TRUE(shrunk.budgetSpent);
  // Must stay after the check of calls, because asking the predicate here counts as one more call.
  EXPECT_TRUE(needs({0, 10, 20, 30, 39})(shrunk.units));
}

}  // namespace

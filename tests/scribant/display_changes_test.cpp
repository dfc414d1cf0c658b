// What the environment tells the device before each wait for input: the rows of the picture that
// changed since the device last asked, whoever wrote them (the environment's drawing, the
// program through a far pointer to the display memory, a service writing its record there),
// all rows after a turn and to a device just attached. A device that takes those rows and no
// others always shows the display memory's picture.
#include <functional>

#include "fixture.h"
#include "machine/memory_map.h"
#include "pixels.h"
#include "tests/scribant_test_forms.h"

namespace scribant_test {
namespace {

using device::DisplayChange;
using device::DisplayImage;
using device::Input;

// PanelOk_BTN of Panel_FRM (at 40,60) on the display: 20,40 100x30 in the form
// (tests/scribant/forms.rsrc). A tap at its centre shows it pressed while the pen is down.
constexpr int kOkTop = 100;
constexpr int kOkEnd = 130;
constexpr Point kOkCentre{110, 115};

// A device that shows the picture as the window does: it keeps a copy of its own and, each time
// the display may have changed, takes from the display memory the rows it is told of and no
// others, then looks: where the environment left out a row that changed, its copy is stale.
class Mirror final : public device::Device {
 public:
  Mirror(const scribant::Environment& env, std::vector<Input> inputs)
      : env_(env), inputs_(std::move(inputs)) {}

  void displayChanged(device::DisplayChanges& changes) override {
    const int call = calls_++;
    if (skip && skip(call)) {
      return;
    }
    const DisplayChange& change = changes.rows();
    told.push_back(change);
    const DisplayImage now = env_.displayImage();
    if (change.kind == DisplayChange::Kind::All) {
      shown = now;
    } else if (change.kind == DisplayChange::Kind::Rows) {
      ASSERT_EQ(now.width, shown.width) << "a band of rows of a picture of another size";
      ASSERT_EQ(now.height, shown.height);
      const auto at = [](const DisplayImage& image, int y) {
        return static_cast<std::ptrdiff_t>(y) * image.stride;
      };
      std::copy(now.bits.begin() + at(now, change.first), now.bits.begin() + at(now, change.end),
                shown.bits.begin() + at(shown, change.first));
    }
    EXPECT_EQ(differences(now, shown), "")
        << "shown after being told of " << describe(change) << " (notice " << call << ")";
  }
  std::optional<Input> next() override {
    if (at_ >= inputs_.size()) {
      return std::nullopt;
    }
    Input in = inputs_[at_++];
    in.time = static_cast<std::uint32_t>(at_);
    return in;
  }
  std::uint32_t now() const override { return static_cast<std::uint32_t>(at_); }

  // The notices (from 0) at which the device does not ask, as a device that shows nothing.
  std::function<bool(int call)> skip;
  std::vector<DisplayChange> told;
  DisplayImage shown = DisplayImage::blank(1, 1);  // what it shows before it is first told

 private:
  const scribant::Environment& env_;
  std::vector<Input> inputs_;
  std::size_t at_ = 0;
  int calls_ = 0;
};

class DisplayChanges : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    ASSERT_NE(open(TEST_FORMS_RSC), 0);
    ASSERT_NE(show(Panel_FRM), 0);
  }

  static std::vector<Input> tapOk() {
    return {Input::pen(Input::Kind::PenDown, kOkCentre.x, kOkCentre.y),
            Input::pen(Input::Kind::PenUp, kOkCentre.x, kOkCentre.y)};
  }

  Mirror& attach(std::vector<Input> inputs) {
    mirror = std::make_unique<Mirror>(*env, std::move(inputs));
    env->attach(mirror.get());
    return *mirror;
  }

  // The program's loop until the input ends: each event from EVTGETEVENT goes to the default
  // handling, then to after (as the program's own handling). Its record is on the program's
  // stack, or where the program says.
  void loop(const std::function<void(const EVENTTYPE&)>& after) {
    program([&] {
      machine::Local<EVENTTYPE> record;
      events(record.far(), after);
    });
  }
  void loop(FarPtr<EVENTTYPE> record, const std::function<void(const EVENTTYPE&)>& after) {
    program([&] { events(record, after); });
  }
  static void events(FarPtr<EVENTTYPE> record, const std::function<void(const EVENTTYPE&)>& after) {
    machine::Local<WORD> error(0);
    for (;;) {
      EVTGETEVENT(record, error.far());
      const EVENTTYPE e = record.get();
      if (e.eType == appStopEvent) {
        break;
      }
      FRMHANDLEEVENT(record, error.far());
      after(e);
    }
  }

  // The byte of the display memory that holds pixel 8 * column of row y (landscape).
  static FarPtr<BYTE> displayByte(int y, int column) {
    return FarPtr<BYTE>(machine::memory_map::kDisplay, static_cast<std::uint16_t>(y * 80 + column));
  }

  std::unique_ptr<Mirror> mirror;
};

TEST_F(DisplayChanges, ATapIsToldAsTheRowsOfTheButtonItPresses) {
  Mirror& device = attach(tapOk());
  loop([](const EVENTTYPE&) {});
  // Before the first input all rows (the device was just attached); after the pen went down the
  // button shown pressed, after it came up the button as it was.
  EXPECT_EQ(device.told,
            (std::vector<DisplayChange>{DisplayChange::all(), DisplayChange::rows(kOkTop, kOkEnd),
                                        DisplayChange::rows(kOkTop, kOkEnd)}));
}

TEST_F(DisplayChanges, WhatTheProgramWritesIntoTheDisplayMemoryItselfIsToldToo) {
  Mirror& device = attach(tapOk());
  loop([](const EVENTTYPE& e) {
    if (e.eType == penDownEvent) {
      displayByte(300, 5).set(0xFF);  // as a program that draws for itself does
    } else if (e.eType == penUpEvent) {
      displayByte(479, 79).set(0x0F);
    }
  });
  ASSERT_EQ(device.told.size(), 3U);
  EXPECT_EQ(describe(device.told[1]), describe(DisplayChange::rows(kOkTop, 301)));
  EXPECT_EQ(describe(device.told[2]), describe(DisplayChange::rows(kOkTop, 480)));
}

TEST_F(DisplayChanges, AServiceThatWritesItsRecordIntoTheDisplayMemoryIsToldToo) {
  Mirror& device = attach(tapOk());
  // The program hands EVTGETEVENT a record in the display memory, at row 200: each event is
  // written there once the device gave its input, after the device was told.
  loop(displayByte(200, 0).as<EVENTTYPE>(), [](const EVENTTYPE&) {});
  ASSERT_EQ(device.told.size(), 3U);
  EXPECT_EQ(describe(device.told[1]), describe(DisplayChange::rows(kOkTop, 201)));
  EXPECT_EQ(describe(device.told[2]), describe(DisplayChange::rows(kOkTop, 201)));
}

TEST_F(DisplayChanges, AfterATurnAllRowsAreTold) {
  Mirror& device = attach(
      {Input::press(device::Key::Character, 'a'), Input::press(device::Key::Character, 'b')});
  int keys = 0;
  loop([&](const EVENTTYPE& e) {
    if (e.eType != keyDownEvent) {
      return;
    }
    // To portrait, then landscape turned: of another size, then of the same size as before.
    WINSETDISPLAYORIENTATION(++keys == 1 ? portraitOrientation : landscapeTurnedOrientation);
  });
  EXPECT_EQ(device.told, (std::vector<DisplayChange>{DisplayChange::all(), DisplayChange::all(),
                                                     DisplayChange::all()}));
  EXPECT_EQ(device.shown.width, 640);
}

TEST_F(DisplayChanges, ADeviceThatDidNotAskIsToldLaterOfAllThatChangedSince) {
  Mirror& device = attach(tapOk());
  device.skip = [](int call) { return call == 1; };  // not after the pen went down
  loop([](const EVENTTYPE& e) {
    if (e.eType == penDownEvent) {
      displayByte(300, 5).set(0xFF);
    }
  });
  // The button is as it was before the tap; row 300 changed while the device did not ask.
  EXPECT_EQ(device.told,
            (std::vector<DisplayChange>{DisplayChange::all(), DisplayChange::rows(300, 301)}));
}

}  // namespace
}  // namespace scribant_test

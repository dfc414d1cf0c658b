// The event queue: copies of the program's records, handed out before the device's input;
// the device's input as events; the stop event once input has ended; a bounded queue, also for
// the events the default form handling queues.
#include "event_compare.h"
#include "fixture.h"
#include "pixels.h"
#include "scribant/errors.h"
#include "tests/scribant_test_fields.h"
#include "tests/scribant_test_forms.h"
#include "tests/scribant_test_lists.h"

namespace scribant_test {
namespace {

class Events : public EnvironmentTest {};

TEST_F(Events, TheQueueKeepsACopyOfTheRecordNotTheRecord) {
  EVENTTYPE posted = event(frmOpenEvent, 0x4000);
  posted.timeOfEvent = 12345;
  posted.data6 = 0xBEEF;
  EVENTTYPE taken{};
  program([&] {
    machine::Local<EVENTTYPE> e(posted);
    machine::Local<WORD> error(0xFFFF);
    EVTADDEVENTTOQUEUE(e.far(), error.far());
    EXPECT_EQ(error, 0);
    e = event(penDownEvent, 1);  // the program reuses its record
    machine::Local<EVENTTYPE> out;
    EVTGETEVENT(out.far(), error.far());
    EXPECT_EQ(error, 0);
    taken = out;
  });
  EXPECT_EQ(taken, posted);
}

TEST_F(Events, QueuedEventsComeFirstInOrderThenTheDevicesInput) {
  play("tap 10 20\n");
  const std::vector<EVENTTYPE> posted{event(appStartEvent), event(frmInitEvent, 0x1000),
                                      event(ctlSelectEvent, 0x1001)};
  for (const EVENTTYPE& e : posted) {
    ASSERT_EQ(post(e), 0);
  }
  for (const EVENTTYPE& e : posted) {
    EXPECT_EQ(nextEvent(), e);
  }
  EXPECT_EQ(nextEvent().eType, penDownEvent);
  // An event posted while the device still has input comes before that input.
  ASSERT_EQ(post(event(frmCloseEvent, 0x1000)), 0);
  EXPECT_EQ(nextEvent(), event(frmCloseEvent, 0x1000));
  EXPECT_EQ(nextEvent().eType, penUpEvent);
  EXPECT_EQ(nextEvent().eType, appStopEvent);
}

TEST_F(Events, TheDevicesInputBecomesEvents) {
  // UTF-8 in the script; the keyboard gives the Latin-1 byte.
  play(
      "down 5 6\n"
      "move 7 8\n"
      "up 9 10\n"
      "wait 100\n"
      "key Enter\nkey Escape\nkey Tab\nkey Backspace\n"
      "key Left\nkey Right\nkey Up\nkey Down\n"
      "key a\nkey \"#\"\ntype \"Z\xC3\xA9\"\n");
  struct Expected {
    SWORD type;
    int x, y;  // pen events
    WORD ch;   // key events
  };
  const Expected expected[] = {
      {penDownEvent, 5, 6, 0},      {penMoveEvent, 7, 8, 0},      {penUpEvent, 9, 10, 0},
      {keyDownEvent, 0, 0, 0x0D},   {keyDownEvent, 0, 0, 0x1B},   {keyDownEvent, 0, 0, 0x09},
      {keyDownEvent, 0, 0, 0x08},   {keyDownEvent, 0, 0, 0x011C}, {keyDownEvent, 0, 0, 0x011D},
      {keyDownEvent, 0, 0, 0x011E}, {keyDownEvent, 0, 0, 0x011F}, {keyDownEvent, 0, 0, 'a'},
      {keyDownEvent, 0, 0, '#'},    {keyDownEvent, 0, 0, 'Z'},    {keyDownEvent, 0, 0, 0xE9},
  };
  DWORD time = 0;
  for (const Expected& x : expected) {
    SCOPED_TRACE(testing::Message() << "event " << x.type << " ch 0x" << std::hex << x.ch);
    const EVENTTYPE e = nextEvent();
    EXPECT_EQ(SWORD{e.eType}, x.type);
    EXPECT_EQ(DWORD{e.timeOfEvent}, time);
    if (x.type == keyDownEvent) {
      EXPECT_EQ(WORD{e.ch}, x.ch);
    } else {
      EXPECT_EQ(SWORD{e.screenX}, x.x);
      EXPECT_EQ(SWORD{e.screenY}, x.y);
      EXPECT_EQ(BOOLEAN{e.penDown}, x.type == penUpEvent ? 0 : 1);
    }
    time += x.type == penUpEvent ? 101 : 1;  // the wait comes after the pen up
  }
}

TEST_F(Events, OnceInputHasEndedEveryCallAnswersTheStopEvent) {
  // No device attached.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(nextEvent().eType, appStopEvent);
  }
  // A device whose input ends: the stop event carries the device's clock.
  play("tap 1 1\nwait 50\n");
  EXPECT_EQ(nextEvent().eType, penDownEvent);
  EXPECT_EQ(nextEvent().eType, penUpEvent);
  for (int i = 0; i < 3; ++i) {
    const EVENTTYPE e = nextEvent();
    EXPECT_EQ(SWORD{e.eType}, appStopEvent);
    EXPECT_EQ(DWORD{e.timeOfEvent}, 52U);
  }
  EXPECT_TRUE(env->trace().entries().back().hasNote("no more input"));
  // The program's own events still come out after that.
  ASSERT_EQ(post(event(frmCloseEvent, 7)), 0);
  EXPECT_EQ(nextEvent(), event(frmCloseEvent, 7));
  EXPECT_EQ(nextEvent().eType, appStopEvent);
}

TEST_F(Events, AFullQueueRefusesTheEventAndKeepsWhatItHolds) {
  play("tap 3 4\n");
  constexpr WORD kDefaultCapacity = 64;
  for (WORD i = 0; i < kDefaultCapacity; ++i) {
    ASSERT_EQ(post(event(frmInitEvent, i)), 0) << "event " << i;
  }
  EXPECT_EQ(post(event(frmInitEvent, 0xFFFF)), scribant::errors::kQueueFull);
  EXPECT_TRUE(env->trace().entries().back().hasNote("queue full"));
  // Taking one makes room for one.
  EXPECT_EQ(nextEvent(), event(frmInitEvent, 0));
  EXPECT_EQ(post(event(frmCloseEvent, 0xAAAA)), 0);
  EXPECT_EQ(post(event(frmCloseEvent, 0xBBBB)), scribant::errors::kQueueFull);
  for (WORD i = 1; i < kDefaultCapacity; ++i) {
    ASSERT_EQ(nextEvent(), event(frmInitEvent, i));
  }
  EXPECT_EQ(nextEvent(), event(frmCloseEvent, 0xAAAA));
  EXPECT_EQ(nextEvent().eType, penDownEvent);
}

class SmallQueue : public EnvironmentTest {
  scribant::Options options() override {
    scribant::Options o;
    o.queueCapacity = 2;
    return o;
  }
};

TEST_F(SmallQueue, TheCapacityComesFromTheOptions) {
  EXPECT_EQ(post(event(frmInitEvent, 1)), 0);
  EXPECT_EQ(post(event(frmInitEvent, 2)), 0);
  EXPECT_EQ(post(event(frmInitEvent, 3)), scribant::errors::kQueueFull);
  EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{event(frmInitEvent, 1), event(frmInitEvent, 2)}));
}

// Taking and adding in turns, the queue's records go round its storage: they still come out
// in order, and a full queue is full however far round it is.
TEST_F(SmallQueue, TakingAndAddingInTurnsKeepsTheOrder) {
  EXPECT_EQ(post(event(frmInitEvent, 1)), 0);
  for (WORD i = 2; i <= 6; ++i) {
    EXPECT_EQ(post(event(frmInitEvent, i)), 0);
    EXPECT_EQ(post(event(frmInitEvent, 99)), scribant::errors::kQueueFull);
    EXPECT_EQ(nextEvent(), event(frmInitEvent, static_cast<WORD>(i - 1)));
    EXPECT_EQ(queued(), std::vector<EVENTTYPE>{event(frmInitEvent, i)});
  }
  EXPECT_EQ(nextEvent(), event(frmInitEvent, 6));
  EXPECT_TRUE(queued().empty());
}

// The default handling's events go through the same queue: the trace of FRMHANDLEEVENT says
// what it queued, and with the queue full that the event was lost, while the queue keeps what
// it holds. A control, a field and a list each queue their event on the pen going down.
TEST_F(SmallQueue, AnEventOfTheDefaultHandlingIsNotedQueuedOrLost) {
  struct Case {
    const char* file;
    FORMID form;
    Point at;  // on the display: the object's form is not at the display's corner
    const char* event;
    EVENTTYPE queued;
  } cases[] = {
      {TEST_FORMS_RSC,
       Panel_FRM,
       {110, 115},
       "ctlEnterEvent data1=0x4001 PanelOk_BTN data2=0x0000",
       event(ctlEnterEvent, PanelOk_BTN)},
      {FIELDS_RSC,
       Entry_FRM,
       {180, 81},
       "fldEnterEvent data1=0x7001 Name_FLD data2=0x0000",
       event(fldEnterEvent, Name_FLD)},
      {TEST_LISTS_RSC,
       Lists_FRM,
       {100, 90},
       "lstEnterEvent data1=0x6001 Colours_LST data2=0x0000",
       event(lstEnterEvent, Colours_LST)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    ASSERT_NE(open(c.file), 0);
    show(c.form);
    env->queue().clear();
    ASSERT_TRUE(handle(penEvent(penDownEvent, c.at.x, c.at.y)));
    EXPECT_TRUE(env->trace().entries().back().hasNote(std::string("queued ") + c.event));
    EXPECT_EQ(queued(), std::vector<EVENTTYPE>{c.queued});
    handle(penEvent(penUpEvent, 0, 0));  // away from it: a control or a list queues no more

    env->queue().clear();
    ASSERT_EQ(post(event(frmInitEvent, 1)), 0);
    ASSERT_EQ(post(event(frmInitEvent, 2)), 0);
    ASSERT_TRUE(handle(penEvent(penDownEvent, c.at.x, c.at.y)));
    EXPECT_TRUE(
        env->trace().entries().back().hasNote(std::string("queue full: ") + c.event + " lost"));
    EXPECT_EQ(queued(), (std::vector<EVENTTYPE>{event(frmInitEvent, 1), event(frmInitEvent, 2)}));
    handle(penEvent(penUpEvent, 0, 0));
  }
}

}  // namespace
}  // namespace scribant_test

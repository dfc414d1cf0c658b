// The notice (WINDISPLAYNOTICE): a modal box answered by a tap on one of its buttons or by
// Enter and Escape; it puts back what it covered, and the input it takes is its own. The tests
// find the buttons on the display while the notice is up, as a person would.
#include "event_compare.h"
#include "fixture.h"
#include "pixels.h"
#include "scribant/errors.h"

namespace scribant_test {
namespace {

using device::Input;
using Kind = device::Input::Kind;
using scribant::gfx::Rect;

// The notice as it shows on a display that was blank before it.
struct Shown {
  // Whatever findNotice measures is in pixels of the picture as it is currently turned, the same
  // coordinates penAt takes.
  Rect box;                 // inside its frame and shadow
  std::vector<Point> taps;  // a point inside each button, left to right
};

// Works only on a display that was blank before the notice: it compares the image with a blank one
// of the same size, so other ink would widen the bounds and shift the box. The tests that draw
// something underneath answer by key instead.
Shown findNotice(const device::DisplayImage& image) {
  Shown s;
  // The width and height each lose 4: two for the frame's two sides and two for the shadow. Ink of
  // 104 by 54 at 10,20 gives a box of 100 by 50 at 11,21.
  const Rect ink =
      boundsOf(changedPixels(device::DisplayImage::blank(image.width, image.height), image));
  // A one-pixel frame all round, and a shadow two pixels wide on the right and at the bottom.
  s.box = Rect{ink.x + 1, ink.y + 1, ink.width - 4, ink.height - 4};
  // The buttons' frames end on the lowest inked row inside the box: one run of ink each.
  for (int y = s.box.bottom() - 1; y > s.box.y && s.taps.empty(); --y) {
    // Rows are scanned upwards, and the first one with ink fills taps, which ends the outer loop.
    // If no row has ink, taps stays empty, so callers check its size or use at().
    for (int x = s.box.x; x < s.box.right(); ++x) {
      if (!image.ink(x, y)) {
        continue;
      }
      const int start = x;
      // Runs on to the first paper pixel or the box's edge. The for loop's own step then skips
      // that pixel, which is already known to hold no ink.
      while (x < s.box.right() && image.ink(x, y)) {
        ++x;
      }
      // x is now one past the run, so a run from 10 to 29 leaves x at 30 and gives (10 + 29) / 2 =
      // 19. Going up 4 rows puts the point inside the button rather than on its frame.
      s.taps.push_back({(start + x - 1) / 2, y - 4});
    }
  }
  return s;
}

Input penAt(Kind kind, Point p) {
  return Input::pen(kind, p.x, p.y);
}

// Both start at 0xFFFF, which is neither a button number nor 0, so an answer that was never filled
// in cannot pass for "no button" or "no error".
struct Answer {
  WORD button = 0xFFFF;
  WORD error = 0xFFFF;
};

class Notice : public EnvironmentTest {
 protected:
  // Runs the service as the program would, with its texts in the program's own memory, and returns
  // once the notice is gone. The input has to be arranged beforehand with live or play; without it
  // the notice ends unanswered. A message must fit 1024 characters and a button 64.
  Answer notice(const std::string& message, const std::vector<std::string>& buttons,
                const char* title = nullptr, FarPtr<void> reserved = nullptr) {
    Answer a;
    program([&] {
      machine::LocalArray<char, 1024> text;
      machine::LocalArray<char, 64> first;
      machine::LocalArray<char, 64> second;
      machine::LocalArray<char, 64> heading;
      m.memory().writeText(text.far(), message);
      // The first button is required here: at() throws on an empty list. The test of a null first
      // button therefore calls the service directly.
      m.memory().writeText(first.far(), buttons.at(0));
      // A second button of "" is passed as a text of length 0, not as a null pointer.
      const bool two = buttons.size() > 1;
      if (two) {
        m.memory().writeText(second.far(), buttons[1]);
      }
      if (title != nullptr) {
        m.memory().writeText(heading.far(), title);
        // The title is the one text passed without a length, so it needs its NUL; with 64
        // characters of room it may be at most 63 long.
        heading[std::string(title).size()] = '\0';
      }
      machine::Local<WORD> error(0xFFFF);
      a.button = WINDISPLAYNOTICE(reserved, text.far(), static_cast<WORD>(message.size()),
                                  first.far(), static_cast<WORD>(buttons[0].size()),
                                  two ? second.far() : FarPtr<char>(),
                                  static_cast<WORD>(two ? buttons[1].size() : 0),
                                  title == nullptr ? FarPtr<char>() : heading.far(), error.far());
      // Copied out here because the local goes away with the program's block.
      a.error = error;
    });
    return a;
  }

  // What the notice looks like once it is up, and the display before it.
  Shown shown;
  // Taken by the input callbacks while the notice waits, so that its ink can still be examined
  // after the service has put the display back.
  device::DisplayImage up;
};

TEST_F(Notice, ATapOnAButtonAnswersItsNumber) {
  struct Case {
    std::vector<std::string> buttons;
    std::size_t tap;  // from 1
  } cases[] = {{{"OK"}, 1}, {{"Yes", "No"}, 1}, {{"Yes", "No"}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buttons.size() << " buttons, tap " << c.tap);
    const auto before = env->displayImage();
    // The callback runs when the notice asks for input, so at call 0 the notice is already drawn
    // and can be measured. Call 0 presses, call 1 releases, and nothing at all ends the input.
    live([&](int call) -> std::optional<Input> {
      if (call == 0) {
        shown = findNotice(env->displayImage());
      }
      // Ending the input on a wrong count keeps the index below in range; the expectation on the
      // size after the notice then reports it.
      if (shown.taps.size() != c.buttons.size() || call > 1) {
        return std::nullopt;
      }
      return penAt(call == 0 ? Kind::PenDown : Kind::PenUp, shown.taps[c.tap - 1]);
    });
    const Answer a = notice("Lock the panel now?", c.buttons, "Latchet");
    EXPECT_EQ(shown.taps.size(), c.buttons.size());
    EXPECT_EQ(a.button, c.tap);
    EXPECT_EQ(a.error, 0);
    EXPECT_EQ(differences(before, env->displayImage()), "");
  }
}

TEST_F(Notice, AButtonShowsPressedWhileThePenIsOnIt) {
  device::DisplayImage pressed, movedOff;
  live([&](int call) -> std::optional<Input> {
    switch (call) {
      case 0:
        // Each picture is taken before the next input is handed over, so it shows the effect of
        // the previous one: up is before the press, pressed after it, and movedOff after the pen
        // has left the button.
        up = env->displayImage();
        shown = findNotice(up);
        return penAt(Kind::PenDown, shown.taps.at(0));
      case 1:
        pressed = env->displayImage();
        return penAt(Kind::PenMove, {shown.box.x + 2, shown.box.y + 2});
      case 2:
        movedOff = env->displayImage();
        return penAt(Kind::PenUp, {shown.box.x + 2, shown.box.y + 2});
      default:
        return std::nullopt;
    }
  });
  notice("Really?", {"Yes", "No"});
  const auto changed = changedPixels(up, pressed);
  ASSERT_FALSE(changed.empty());
  // The bounds of all changed pixels must hold the first button's point but not the second's, so
  // only the button under the pen may change.
  const Rect where = boundsOf(changed);
  EXPECT_TRUE(where.contains(shown.taps[0].x, shown.taps[0].y));
  EXPECT_FALSE(where.contains(shown.taps[1].x, shown.taps[1].y));
  EXPECT_EQ(differences(up, movedOff), "");
}

TEST_F(Notice, APressReleasedAwayFromItsButtonDoesNotAnswer) {
  const auto before = env->displayImage();
  live([&](int call) -> std::optional<Input> {
    if (call == 0) {
      shown = findNotice(env->displayImage());
    }
    // The points are measured once, at call 0, and kept in shown for the later calls; at() throws
    // if two buttons were not found.
    const Point one = shown.taps.at(0), two = shown.taps.at(1);
    const Point away{shown.box.x + 3, shown.box.y + 3};
    // Three presses that must not answer: released on the bare box, released on the other button,
    // and begun on the bare box but released on a button. An answer therefore takes both the press
    // and the release on the same button.
    const std::optional<Input> inputs[] = {
        penAt(Kind::PenDown, one),  penAt(Kind::PenMove, away), penAt(Kind::PenUp, away),
        penAt(Kind::PenDown, one),  penAt(Kind::PenMove, two),  penAt(Kind::PenUp, two),
        penAt(Kind::PenDown, away), penAt(Kind::PenMove, one),  penAt(Kind::PenUp, one),
    };
    return call < static_cast<int>(std::size(inputs)) ? inputs[call] : std::nullopt;
  });
  const Answer a = notice("Really?", {"Yes", "No"});
  // Nine inputs were given in calls 0 to 8; the tenth call got nothing and ended the notice. A
  // smaller count would mean that one of the presses had answered.
  EXPECT_EQ(liveDevice->calls(), 10);  // it took every input and waited for more
  EXPECT_EQ(a.button, 0);
  EXPECT_EQ(a.error, scribant::errors::kNoInput);
  EXPECT_EQ(differences(before, env->displayImage()), "");
  EXPECT_TRUE(env->trace().of("WINDISPLAYNOTICE").back()->hasNote("input ended"));
}

// With a single button the first is also the last, so both keys answer 1.
TEST_F(Notice, EnterAnswersTheFirstButtonAndEscapeTheLast) {
  struct Case {
    std::vector<std::string> buttons;
    const char* key;
    WORD answer;
  } cases[] = {
      {{"OK"}, "Enter", 1},
      {{"OK"}, "Escape", 1},
      {{"Yes", "No"}, "Enter", 1},
      {{"Yes", "No"}, "Escape", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buttons.size() << " buttons, " << c.key);
    // Other keys are not the notice's.
    play(std::string("key a\nkey Tab\nkey Left\nkey Backspace\nkey ") + c.key + "\n");
    const Answer a = notice("Sure?", c.buttons);
    EXPECT_EQ(a.button, c.answer);
    EXPECT_EQ(a.error, 0);
    EXPECT_EQ(player->line(), 5);
  }
}

TEST_F(Notice, ItsReservedPointerIsNotUsed) {
  // Null, and pointers anywhere: past the first megabyte, into free memory, at the vector of
  // interrupt 60h.
  const FarPtr<void> reserved[] = {FarPtr<void>(), FarPtr<void>(0xFFFF, 0x0010),
                                   FarPtr<void>(0x1234, 0x5678), FarPtr<void>(0x0000, 0x0180)};
  // Holds the notice as drawn with the null pointer, the first in the list; the later ones are
  // compared with it pixel by pixel.
  std::optional<device::DisplayImage> first;
  // In linear addresses: FFFF:0010 is 0xFFFF0 + 0x10 = 0x100000, the first byte past the megabyte,
  // and 0000:0180 is 0x60 * 4, since a vector takes four bytes.
  for (const FarPtr<void> r : reserved) {
    SCOPED_TRACE(testing::Message() << std::hex << r.segment() << ":" << r.offset());
    live([&](int call) -> std::optional<Input> {
      up = env->displayImage();
      return call == 0 ? std::optional<Input>(Input::press(device::Key::Enter)) : std::nullopt;
    });
    const Answer a = notice("Lock the panel now?", {"Yes", "No"}, "Latchet", r);
    EXPECT_EQ(a.button, 1);
    EXPECT_EQ(a.error, 0);
    if (!first) {
      first = up;
    }
    EXPECT_EQ(differences(*first, up), "") << "the same notice whatever the pointer holds";
  }
}

TEST_F(Notice, ItPutsBackWhatItCovered) {
  // Something on the whole display: stripes, a block and some text.
  program([&] {
    // Two inked rows in every six, so a strip put back even one row off would show as a
    // difference.
    for (SWORD y = 0; y < 480; y += 6) {
      machine::Local<RECTANGLETYPE> stripe(RECTANGLETYPE{{0, y}, {640, 2}});
      WININVERTRECTANGLE(stripe.far(), 0);
    }
    // The block is centred on 320,240, the middle of the landscape picture. Being inverted over
    // the stripes, it turns them to paper inside itself.
    machine::Local<RECTANGLETYPE> block(RECTANGLETYPE{{250, 200}, {140, 80}});
    WININVERTRECTANGLE(block.far(), 20);
    machine::LocalArray<char, 16> text;
    m.memory().writeText(text.far(), "underneath");
    WINPATTERNCHARS(text.far(), 10, 270, 230);
  });
  const auto before = env->displayImage();
  // One word of 600 letters, with no space at which a line could be broken.
  const std::string longMessage(600, 'x');
  // The cast is needed for the list to have one element type: a bare nullptr and a string literal
  // would deduce different ones.
  for (const char* title : {static_cast<const char*>(nullptr), "A title"}) {
    play("key Enter\n");
    EXPECT_EQ(notice("The panel locks itself after five minutes without use.", {"Yes", "No"}, title)
                  .button,
              1);
    EXPECT_EQ(differences(before, env->displayImage()), "");
  }
  play("key Escape\n");
  notice(longMessage, {"OK"});
  EXPECT_EQ(differences(before, env->displayImage()), "");
}

TEST_F(Notice, WithoutInputItAnswersNothingAndSaysSo) {
  const auto before = env->displayImage();
  // Neither live nor play has been called, so no input is waiting when the notice asks for some.
  const Answer a = notice("Anyone there?", {"Yes"});
  EXPECT_EQ(a.button, 0);
  EXPECT_EQ(a.error, scribant::errors::kNoInput);
  EXPECT_EQ(differences(before, env->displayImage()), "");
}

TEST_F(Notice, TheInputItTakesDoesNotReachTheQueue) {
  live([&](int call) -> std::optional<Input> {
    if (call == 0) {
      shown = findNotice(env->displayImage());
    }
    switch (call) {
      case 0:
        return penAt(Kind::PenDown, shown.taps.at(1));
      case 1:
        return penAt(Kind::PenUp, shown.taps.at(1));
      case 2:
        // The notice has its answer after call 1, so this key is left for the program's own
        // request for an event.
        return Input::press(device::Key::Character, 'x');
      default:
        return std::nullopt;
    }
  });
  EXPECT_EQ(notice("Really?", {"Yes", "No"}).button, 2);
  // Nothing of the tap was left behind as pen events; the next event is the key, and after it the
  // input is at its end.
  EXPECT_TRUE(queued().empty());
  const EVENTTYPE next = nextEvent();
  EXPECT_EQ(SWORD{next.eType}, keyDownEvent);
  EXPECT_EQ(WORD{next.ch}, 'x');
  EXPECT_EQ(nextEvent().eType, appStopEvent);
}

TEST_F(Notice, ALongMessageIsWrappedIntoATallerBoxAndATitleGetsABar) {
  const auto measure = [&](const std::string& message, const char* title) {
    // No answer is given: the box is measured at the first request, and the input then ends, which
    // takes the notice down.
    live([&](int call) -> std::optional<Input> {
      if (call == 0) {
        up = env->displayImage();
        shown = findNotice(up);
      }
      return std::nullopt;
    });
    notice(message, {"OK"}, title);
    return shown.box;
  };
  const Rect oneLine = measure("Short.", nullptr);
  std::string words;
  for (int i = 0; i < 40; ++i) {
    words += "lorem ipsum ";
  }
  const Rect wrapped = measure(words, nullptr);
  // 560 is the display's 640 less 40 on each side. The message of 40 * 12 = 480 characters must
  // therefore wrap.
  EXPECT_LE(wrapped.width, 560);
  EXPECT_GE(wrapped.height, oneLine.height + 3 * 8) << "several more lines";
  // This has to be the last measurement, because the row of the title bar is read below from up,
  // which each call of measure overwrites.
  const Rect titled = measure("Short.", "Latchet");
  EXPECT_GT(titled.height, oneLine.height);
  // The title bar is white on black across the top of the box.
  const int barRow = titled.y + 1;
  // The letters of the title are left as paper, so more than half the row is asked for rather than
  // all of it.
  EXPECT_GT(inkIn(up, Rect{titled.x, barRow, titled.width, 1}), titled.width / 2);
}

TEST_F(Notice, OneButtonWithoutATitleIsCentredUnderTheMessage) {
  // The second button left out: a null pointer, or a text of length 0.
  for (const std::vector<std::string>& buttons :
       {std::vector<std::string>{"Fine"}, std::vector<std::string>{"Fine", ""}}) {
    SCOPED_TRACE(buttons.size());
    env->trace().clear();
    const auto before = env->displayImage();
    live([&](int call) -> std::optional<Input> {
      if (call == 0) {
        up = env->displayImage();
        shown = findNotice(up);
      }
      // A second button drawn for the empty text would make two points here; the notice then ends
      // unanswered and the expectations below fail.
      if (call > 1 || shown.taps.size() != 1) {
        return std::nullopt;
      }
      return penAt(call == 0 ? Kind::PenDown : Kind::PenUp, shown.taps[0]);
    });
    const Answer a = notice("The panel is locked.", buttons);
    EXPECT_EQ(a.button, 1);
    EXPECT_EQ(a.error, 0);
    ASSERT_EQ(shown.taps.size(), 1U);
    // One pixel of tolerance covers the rounding of the two halvings.
    EXPECT_NEAR(shown.taps[0].x, shown.box.x + shown.box.width / 2, 1);
    // No title bar: above the message the box is paper.
    EXPECT_EQ(inkIn(up, Rect{shown.box.x + 1, shown.box.y + 1, shown.box.width - 2, 12}), 0);
    // The message, between the top and the button.
    EXPECT_GT(inkIn(up, Rect{shown.box.x, shown.box.y + 12, shown.box.width,
                             shown.taps[0].y - shown.box.y - 20}),
              0);
    EXPECT_TRUE(env->trace().of("WINDISPLAYNOTICE").back()->hasNote("one button"));
    EXPECT_EQ(differences(before, env->displayImage()), "");
  }
}

TEST_F(Notice, InPortraitItIsCentredOnThePictureAndFitsItsWidth) {
  // Both are turned alike so that a pen place on the picture reaches the program unchanged.
  // Turning the display also erases it, which findNotice relies on.
  program([] {
    WINSETDISPLAYORIENTATION(portraitOrientation);
    OVLSETOVERLAYORIENTATION(portraitOrientation);
  });
  std::string words;
  for (int i = 0; i < 30; ++i) {
    words += "lorem ipsum ";
  }
  for (const WORD tap : {WORD{1}, WORD{2}}) {
    SCOPED_TRACE(tap);
    const auto before = env->displayImage();
    ASSERT_EQ(before.width, 480);
    live([&](int call) -> std::optional<Input> {
      if (call == 0) {
        up = env->displayImage();
        shown = findNotice(up);
      }
      if (call > 1 || shown.taps.size() != 2) {
        return std::nullopt;
      }
      // tap counts from 1 as the service's answer does, the points from 0.
      return penAt(call == 0 ? Kind::PenDown : Kind::PenUp, shown.taps[tap - 1U]);
    });
    const Answer a = notice(words, {"Continue", "Exit"}, "Warning");
    EXPECT_EQ(a.button, tap);
    EXPECT_EQ(a.error, 0);
    EXPECT_GE(shown.box.x, 40);
    EXPECT_LE(shown.box.right(), 480 - 40);
    // The middle of the 480 by 640 picture is 240,320.
    EXPECT_NEAR(shown.box.x + shown.box.width / 2, 240, 2);
    EXPECT_NEAR(shown.box.y + shown.box.height / 2, 320, 2);
    EXPECT_EQ(differences(before, env->displayImage()), "");
  }
}

TEST_F(Notice, ANullFirstButtonIsRefusedAndANullMessageLeavesTheBoxWithoutOne) {
  const auto before = env->displayImage();
  // Enter is on offer at every request, so a notice shown by mistake would be answered and counted
  // in calls() instead of ending for lack of input.
  live([&](int) -> std::optional<Input> { return Input::press(device::Key::Enter); });
  Answer a;
  program([&] {
    machine::Local<WORD> error(0xFFFF);
    machine::LocalArray<char, 8> text;
    m.memory().writeText(text.far(), "Go");
    a.button = WINDISPLAYNOTICE(nullptr, text.far(), 2, FarPtr<char>(), 0, FarPtr<char>(), 0,
                                FarPtr<char>(), error.far());
    a.error = error;
  });
  EXPECT_EQ(a.button, 0);
  EXPECT_EQ(a.error, scribant::errors::kBadArgument);
  EXPECT_EQ(liveDevice->calls(), 0) << "no notice waited for an answer";
  EXPECT_EQ(differences(before, env->displayImage()), "");

  live([&](int call) -> std::optional<Input> {
    up = env->displayImage();
    shown = findNotice(up);
    return call == 0 ? std::optional<Input>(Input::press(device::Key::Enter)) : std::nullopt;
  });
  program([&] {
    machine::Local<WORD> error(0xFFFF);
    machine::LocalArray<char, 8> text;
    m.memory().writeText(text.far(), "OK");
    // The null message comes with a length of 40, which must not make the service read text
    // through the pointer. The button is valid, so the notice is still shown and Enter answers it.
    a.button = WINDISPLAYNOTICE(nullptr, FarPtr<char>(), 40, text.far(), 2, FarPtr<char>(), 0,
                                FarPtr<char>(), error.far());
    a.error = error;
  });
  EXPECT_EQ(a.button, 1);
  EXPECT_EQ(a.error, 0);
  ASSERT_EQ(shown.taps.size(), 1U);
  // The area stops 29 rows above the tap point, to keep the button's own ink out of the count:
  // with the box at row 200 and the point at row 260 it covers rows 201 to 230.
  EXPECT_EQ(inkIn(up, Rect{shown.box.x + 1, shown.box.y + 1, shown.box.width - 2,
                           shown.taps[0].y - shown.box.y - 30}),
            0)
      << "no text above the button";
  EXPECT_TRUE(env->trace().of("WINDISPLAYNOTICE").back()->hasNote("the message is a null pointer"));
}

}  // namespace
}  // namespace scribant_test

// Lists: their records as FRMINITFORM builds them, the list services, and how a form with lists
// looks.
#include <filesystem>

#include "event_compare.h"
#include "list_fixture.h"
#include "scribant/errors.h"
#include "scribant/string_table.h"
#include "tests/support/golden.h"

namespace scribant_test {
namespace {

using scribant::gfx::Rect;

// Where a far pointer leads, as a number.
template <class T>
std::uint32_t at(FarPtr<T> p) {
  return p.linear().value();
}

class Lists : public ListsTest {
 protected:
  std::string text(FarPtr<char> p, std::size_t n) const {
    return m.memory().readText(p.as<void>(), n);
  }
  std::string cString(FarPtr<char> p) const { return m.memory().readCString(p.as<void>()); }

  // LSTGETCHOICETEXT's text and length for a choice, each out-word first filled with 0xEE.
  std::pair<FarPtr<char>, WORD> choiceText(WORD index, WORD choice) {
    const FarPtr<LISTTYPE> list = listPtr(index);
    FarPtr<char> text;
    WORD length = 0;
    program([&] {
      machine::Local<FarPtr<char>> t(FarPtr<char>(0xEEEE, 0xEEEE));
      machine::Local<WORD> n(0xEEEE);
      LSTGETCHOICETEXT(list, choice, t.far(), n.far());
      text = t;
      length = n;
    });
    return {text, length};
  }

  WORD find(WORD index, const std::string& wanted) {
    const FarPtr<LISTTYPE> list = listPtr(index);
    WORD found = 0xFFFF;
    program([&] {
      machine::LocalArray<char, 64> t;
      m.memory().writeText(t.far(), wanted);
      found = LSTFINDITEM(list, t.far().as<const char>(), static_cast<WORD>(wanted.size()));
    });
    return found;
  }

  void setChoice(WORD index, WORD choice) {
    const FarPtr<LISTTYPE> list = listPtr(index);
    program([&] { LSTSETCURRENTCHOICE(list, choice); });
  }
  WORD getChoice(FarPtr<LISTTYPE> list) {
    WORD c = 0xFFFF;
    program([&] { c = LSTGETCURRENTCHOICE(list); });
    return c;
  }
  std::vector<std::uint8_t> bytesOf(WORD index) {
    const auto b = m.memory().bytes(listPtr(index).linear(), sizeof(LISTTYPE));
    return {b.begin(), b.end()};
  }
};

TEST_F(Lists, AFormWithListsLooksAsItsGoldenPicture) {
  test_support::expectGolden(image(), std::filesystem::path(GOLDEN_DIR) / "lists.png");
}

TEST_F(Lists, TheFormRecordHoldsTheListArrayInFormOrder) {
  FarPtr<FORMTYPE> form;
  program([&] { form = FRMGETFORMPTR(window); });
  EXPECT_EQ(WORD{form->numLists}, 6);
  const FarPtr<FRMLISTTYPE> array = form->list;
  ASSERT_FALSE(array.isNull());
  for (WORD i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    // Entry i - 1 is 51 bytes from the one before; the pointer service points 4 bytes into it.
    const machine::FarAddr entry = array.as<BYTE>().byteOffset(51 * (i - 1));
    EXPECT_EQ(at(listPtr(i)), at(entry.byteOffset(4)));
    EXPECT_EQ(WORD{listPtr(i)->listId}, 0x6000 + i);
  }
  // The first entry of the other form's array is its own list, with the same ID.
  const WORD other = load(OtherLists_FRM);
  EXPECT_EQ(WORD{listPtr(1, other)->listId}, OtherColours_LST);
  EXPECT_NE(at(listPtr(1, other)), at(listPtr(1)));
}

TEST_F(Lists, EachListRecordIsFilledFromItsResource) {
  struct Expected {
    WORD index;
    RECTANGLETYPE rect;
    WORD frame, font;
    BYTE visible;
    WORD rows, items, choice, top, first, last;
    const char* title;
  } cases[] = {
      {kColours, {{20, 40}, {160, 91}}, 1, 0, 1, 4, 8, 2, 1, 1, 4, "Colour"},
      // Three rows of the bold font fit into 54 pixels.
      {kSizes, {{220, 40}, {120, 54}}, 2, 1, 1, 3, 3, 0, 1, 1, 3, nullptr},
      {kEmpty, {{380, 40}, {100, 40}}, 1, 0, 1, 2, 0, 0, 0, 0, 0, nullptr},
      {kHidden, {{380, 100}, {100, 40}}, 1, 0, 0, 2, 1, 0, 1, 1, 1, nullptr},
      // The last of twenty chosen: scrolled so that it is in the bottom row.
      {kLong, {{20, 180}, {200, 130}}, 1, 2, 1, 5, 20, 20, 16, 16, 20, nullptr},
      {kWords, {{260, 180}, {140, 130}}, 1, 0, 1, 7, 6, 0, 1, 1, 6, nullptr},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.index);
    const LISTTYPE l = record(c.index);
    EXPECT_EQ(std::memcmp(&l.rect, &c.rect, sizeof c.rect), 0);
    EXPECT_EQ(WORD{l.frameType}, c.frame);
    EXPECT_EQ(WORD{l.font}, c.font);
    EXPECT_EQ(l.visible, c.visible);
    EXPECT_EQ(WORD{l.visibleItems}, c.rows);
    EXPECT_EQ(WORD{l.numItems}, c.items);
    EXPECT_EQ(WORD{l.curItem}, c.choice);
    EXPECT_EQ(WORD{l.topItem}, c.top);
    EXPECT_EQ(WORD{l.firstItem}, c.first);
    EXPECT_EQ(WORD{l.lastItem}, c.last);
    if (c.title == nullptr) {
      EXPECT_TRUE(l.title.isNull());
      EXPECT_EQ(WORD{l.titleLen}, 0);
    } else {
      EXPECT_EQ(cString(l.title), c.title);
      EXPECT_EQ(WORD{l.titleLen}, std::strlen(c.title));
    }
    EXPECT_TRUE(l.userData.isNull());
    if (c.items == 0) {
      EXPECT_TRUE(l.pTextPtrs.isNull());
      EXPECT_TRUE(l.choices.isNull());
      EXPECT_EQ(WORD{l.choicesLen}, 0);
    }
  }
}

TEST_F(Lists, ItemPointersLeadToNulTerminatedTextsInTheChoicesAndTheFormsStrings) {
  const LISTTYPE l = record(kWords);
  const std::vector<std::string> items{"apple", "Apple", "app", "apple", "", "\xE9t\xE9"};
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    const TEXTPTRTYPE p = (l.pTextPtrs + static_cast<std::int32_t>(i)).get();
    EXPECT_EQ(WORD{p.length}, items[i].size());
    EXPECT_EQ(cString(p.ptr), items[i]) << "NUL-terminated";
    EXPECT_EQ(at(p.ptr), at(l.choices) + joined.size()) << "inside the choices";
    joined += items[i] + std::string(1, '\0');
  }
  EXPECT_EQ(WORD{l.choicesLen}, joined.size());
  EXPECT_EQ(text(l.choices, l.choicesLen), joined);

  // The entry's string indexes name the title and the choices in the form's string table,
  // after the title of the form and the label of its one control.
  FarPtr<FORMTYPE> form;
  program([&] { form = FRMGETFORMPTR(window); });
  const FarPtr<RSCSTRINGTYPE> strs = form->staticStrs;
  EXPECT_EQ(cString(scribant::tableString(strs, 0)), "Lists");
  EXPECT_EQ(cString(scribant::tableString(strs, 1)), "Done");
  for (WORD i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const FRMLISTTYPE entry = (form->list + (i - 1)).get();
    EXPECT_EQ(WORD{entry.titleStrIndex}, 2 * i);
    EXPECT_EQ(WORD{entry.textStrIndex}, 2 * i + 1);
    const LISTTYPE list = entry.theList;
    if (list.numItems != 0) {
      EXPECT_EQ(at(scribant::tableString(strs, entry.textStrIndex)), at(list.choices));
    }
    if (!list.title.isNull()) {
      EXPECT_EQ(at(scribant::tableString(strs, entry.titleStrIndex)), at(list.title));
    }
  }
}

TEST_F(Lists, IndexAndPointerLookups) {
  const WORD other = load(OtherLists_FRM);
  struct Case {
    const char* what;
    WORD window;
    OBJECTID id;
    WORD index;
  } cases[] = {
      {"the first list", window, Colours_LST, 1},
      {"the last list", window, Words_LST, 6},
      {"a hidden list", window, Hidden_LST, 4},
      {"the same ID on another form", other, OtherColours_LST, 1},
      {"a control's ID", window, ListsDone_BTN, 0},
      {"an ID of no object", window, 0x7777, 0},
      {"ID 0", window, 0, 0},
      {"the display window", 1, Colours_LST, 0},
      {"no such window", 99, Colours_LST, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WORD index = 0xFFFF;
    program([&] { index = FRMGETLISTINDEX(c.window, c.id); });
    EXPECT_EQ(index, c.index);
  }
  for (const WORD index : {WORD{0}, WORD{7}, WORD{0xFFFF}}) {
    EXPECT_TRUE(listPtr(index).isNull()) << index;
  }
  EXPECT_TRUE(listPtr(1, 99).isNull());
  EXPECT_TRUE(listPtr(1, load(Lists_FRM) + 50).isNull());
}

TEST_F(Lists, SettingTheChoiceChoosesClearsAndScrollsItIntoView) {
  struct Step {
    WORD set;
    WORD choice, top;
  } steps[] = {
      {5, 5, 2},  // below the rows: scrolled just far enough
      {8, 8, 5},  // the last item in the bottom row
      {6, 6, 5},  // shown already: no scrolling
      {1, 1, 1},  // above the rows
      {0, 0, 1},  // cleared: the rows stay where they are
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.set);
    setChoice(kColours, s.set);
    const LISTTYPE l = record(kColours);
    EXPECT_EQ(WORD{l.curItem}, s.choice);
    EXPECT_EQ(getChoice(listPtr(kColours)), s.choice);
    EXPECT_EQ(WORD{l.topItem}, s.top);
    EXPECT_EQ(WORD{l.firstItem}, s.top);
    EXPECT_EQ(WORD{l.lastItem}, s.top + 3);
    // The display shows what drawing the form afresh shows.
    const auto shown = image();
    EXPECT_EQ(differences(redrawn(), shown), "");
  }
}

TEST_F(Lists, AChoicePastTheLastItemIsRefusedWithNothingChanged) {
  struct Case {
    WORD index, choice;
  } cases[] = {{kColours, 9}, {kColours, 0xFFFF}, {kEmpty, 1}, {kSizes, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.choice);
    const auto record = bytesOf(c.index);
    const auto before = image();
    env->trace().clear();
    setChoice(c.index, c.choice);
    EXPECT_EQ(bytesOf(c.index), record);
    EXPECT_EQ(differences(before, image()), "");
    EXPECT_TRUE(env->trace().of("LSTSETCURRENTCHOICE")[0]->hasNote("past the last item"))
        << env->trace().of("LSTSETCURRENTCHOICE")[0]->line();
  }
}

TEST_F(Lists, TheChoicesTextAndLength) {
  struct Case {
    WORD index, choice;
    const char* text;  // null: a null text of length 0
  } cases[] = {
      {kColours, 1, "Red"},     {kColours, 8, "White"}, {kWords, 5, ""},
      {kWords, 6, "\xE9t\xE9"}, {kColours, 0, nullptr}, {kColours, 9, nullptr},
      {kEmpty, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.choice);
    const auto [text, length] = choiceText(c.index, c.choice);
    if (c.text == nullptr) {
      EXPECT_TRUE(text.isNull());
      EXPECT_EQ(length, 0);
    } else {
      EXPECT_EQ(cString(text), c.text);
      EXPECT_EQ(length, std::strlen(c.text));
    }
  }
}

// LSTFINDITEM compares the whole text, byte for byte: the case counts, a prefix is no match,
// and of equal items the first is found.
TEST_F(Lists, FindingAnItemComparesTheWholeTextExactly) {
  struct Case {
    WORD index;
    const char* text;
    WORD found;
  } cases[] = {
      {kWords, "apple", 1}, {kWords, "Apple", 2},   {kWords, "APPLE", 0}, {kWords, "app", 3},
      {kWords, "ap", 0},    {kWords, "apples", 0},  {kWords, "", 5},      {kWords, "\xE9t\xE9", 6},
      {kColours, "", 0},    {kColours, "White", 8}, {kEmpty, "Red", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(find(c.index, c.text), c.found);
  }
  // Only the given length counts: the bytes after it are not compared.
  const FarPtr<LISTTYPE> words = listPtr(kWords);
  WORD found = 0;
  program([&] {
    machine::LocalArray<char, 16> t;
    m.memory().writeText(t.far(), "apple pie");
    found = LSTFINDITEM(words, t.far().as<const char>(), 5);
  });
  EXPECT_EQ(found, 1);
}

TEST_F(Lists, ErasingAndDrawingAList) {
  const auto full = image();
  const FarPtr<LISTTYPE> colours = listPtr(kColours);
  program([&] { LSTERASELIST(colours); });
  EXPECT_EQ(colours->visible, 0);
  // Erased with its frame: no ink where it was, the rest as before.
  const auto erased = image();
  const Rect framed{kColoursBox.x - 1, kColoursBox.y - 1, kColoursBox.width + 2,
                    kColoursBox.height + 2};
  EXPECT_EQ(inkIn(erased, framed), 0);
  EXPECT_EQ(boundsOf(changedPixels(full, erased)).intersect(framed),
            boundsOf(changedPixels(full, erased)));
  // A form drawn afresh leaves it out; drawing it brings it back as it was.
  EXPECT_EQ(differences(erased, redrawn()), "");
  program([&] { LSTDRAWLIST(colours); });
  EXPECT_EQ(colours->visible, 1);
  EXPECT_EQ(differences(full, image()), "");
  // A list hidden in its resource is drawn when asked, and with its form from then on.
  const FarPtr<LISTTYPE> hidden = listPtr(kHidden);
  program([&] { LSTDRAWLIST(hidden); });
  const auto withHidden = image();
  EXPECT_GT(inkIn(withHidden, Rect{420, 140, 100, 40}), 0);
  EXPECT_EQ(differences(withHidden, redrawn()), "");
}

TEST_F(Lists, AListOfAFormNotDrawnIsDrawnOrErasedWithItsForm) {
  program([&] { FRMERASEFORM(window); });
  const auto blank = image();
  const FarPtr<LISTTYPE> colours = listPtr(kColours);
  const FarPtr<LISTTYPE> hidden = listPtr(kHidden);
  program([&] {
    LSTERASELIST(colours);
    LSTDRAWLIST(hidden);
    LSTSETCURRENTCHOICE(colours, 3);
  });
  EXPECT_EQ(differences(blank, image()), "") << "nothing drawn while the form is not";
  EXPECT_TRUE(env->trace().of("LSTDRAWLIST")[0]->hasNote("drawn with it"));
  const auto drawn = redrawn();
  EXPECT_EQ(inkIn(drawn, kColoursBox), 0);
  EXPECT_GT(inkIn(drawn, Rect{420, 140, 100, 40}), 0);
  EXPECT_EQ(choice(kColours), 3);
}

TEST_F(Lists, PointersThatAreNotListsAreNeitherReadNorWritten) {
  // A control record, the form record and the list array itself are no list records.
  FarPtr<FORMTYPE> form;
  FarPtr<ctlStruct> control;
  program([&] {
    form = FRMGETFORMPTR(window);
    control = FRMGETCONTROLPTR(window, 1);
  });
  const std::vector<FarPtr<LISTTYPE>> pointers{
      nullptr, control.as<LISTTYPE>(), form.as<LISTTYPE>(), form->list.as<LISTTYPE>(),
      listPtr(kColours).as<BYTE>().byteOffset(1).as<LISTTYPE>()};
  const auto before = image();
  const auto formBytes = m.memory().bytes(form.linear(), sizeof(FORMTYPE));
  const std::vector<std::uint8_t> formBefore(formBytes.begin(), formBytes.end());
  const auto colours = bytesOf(kColours);
  for (const FarPtr<LISTTYPE> p : pointers) {
    SCOPED_TRACE(testing::Message() << std::hex << at(p));
    env->trace().clear();
    WORD choiceNow = 0xFFFF;
    WORD found = 0xFFFF;
    program([&] {
      LSTDRAWLIST(p);
      LSTERASELIST(p);
      LSTSETCURRENTCHOICE(p, 1);
      choiceNow = LSTGETCURRENTCHOICE(p);
      machine::LocalArray<char, 4> t;
      m.memory().writeText(t.far(), "Red");
      found = LSTFINDITEM(p, t.far().as<const char>(), 3);
    });
    EXPECT_EQ(choiceNow, 0);
    EXPECT_EQ(found, 0);
    for (const scribant::TraceEntry& e : env->trace().entries()) {
      EXPECT_TRUE(e.hasNote("nothing done")) << e.line();
    }
    const auto [text, length] = choiceText(kColours, 0);
    EXPECT_TRUE(text.isNull());
  }
  EXPECT_EQ(differences(before, image()), "");
  const auto formAfter = m.memory().bytes(form.linear(), sizeof(FORMTYPE));
  EXPECT_TRUE(std::equal(formAfter.begin(), formAfter.end(), formBefore.begin()));
  EXPECT_EQ(bytesOf(kColours), colours);
}

TEST_F(Lists, TheChoiceTextsOutPointersAreWrittenEvenWhenThereIsNoText) {
  // A caller's text pointer never keeps what it held before: not for a missing choice, and not
  // for a pointer that is no list.
  FarPtr<FORMTYPE> form;
  program([&] { form = FRMGETFORMPTR(window); });
  for (const FarPtr<LISTTYPE> list : {listPtr(kColours), form.as<LISTTYPE>()}) {
    FarPtr<char> text(0x1234, 0x5678);
    WORD length = 0xEEEE;
    program([&] {
      machine::Local<FarPtr<char>> t(FarPtr<char>(0x1234, 0x5678));
      machine::Local<WORD> n(0xEEEE);
      LSTGETCHOICETEXT(list, 42, t.far(), n.far());
      text = t;
      length = n;
    });
    EXPECT_TRUE(text.isNull());
    EXPECT_EQ(length, 0);
  }
  // Null out-pointers are not written through; the trace says so.
  const FarPtr<LISTTYPE> colours = listPtr(kColours);
  env->trace().clear();
  program([&] { LSTGETCHOICETEXT(colours, 1, nullptr, nullptr); });
  EXPECT_TRUE(last().hasNote("null text pointer")) << last().line();
  EXPECT_TRUE(last().hasNote("null length pointer")) << last().line();
}

TEST_F(Lists, AFormThatDoesNotFitLeavesNothingBehind) {
  // Smaller and smaller memory for the environment: the form fails to load at every step of
  // its loading in turn, and each failure gives back every block and leaves no window.
  int failures = 0;
  for (std::uint16_t paragraphs = 1; paragraphs <= 0x200; ++paragraphs) {
    SCOPED_TRACE(paragraphs);
    env.reset();
    m.boot();
    scribant::Options o;
    o.residentParagraphs = paragraphs;
    try {
      env = std::make_unique<scribant::Environment>(m, o);
    } catch (const std::exception&) {
      continue;  // not even the environment's own records fit
    }
    m.loadProgram({"C:\\TEST.EXE"});
    program([] { ASSERT_EQ(PADINITIALIZE(), 0); });
    if (open(TEST_LISTS_RSC) == 0) {
      continue;
    }
    const std::size_t blocks = env->heap().blocksInUse();
    WORD loaded = 0;
    WORD error = 0;
    program([&] {
      machine::Local<WORD> e(0xFFFF);
      loaded = FRMINITFORM(Lists_FRM, e.far());
      error = e;
    });
    if (error == 0) {
      break;
    }
    ++failures;
    EXPECT_EQ(error, scribant::errors::kNoMemory);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(env->heap().blocksInUse(), blocks);
    EXPECT_EQ(env->form(Lists_FRM), nullptr);
    for (WORD w = 2; w < 8; ++w) {
      EXPECT_EQ(env->window(w), nullptr) << w;
    }
  }
  EXPECT_GT(failures, 3);
}

}  // namespace
}  // namespace scribant_test

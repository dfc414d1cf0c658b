// Lists by form ID and list ID: the lookup chain, the current choice by number and by text,
// drawing and erasing; what each verb asks the environment, and that none touches apiError.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scribant/forms/lists.h"
#include "tests/support/golden.h"
#include "tests/verbs_list_forms.h"
#include "verbs_fixture.h"

namespace {

using verbs_test::hex4;
using verbs_test::onProgramStack;
using verbs_test::shown;
using verbs_test::VerbsTest;
using Names = std::vector<std::string>;

// An ID that no list on Pick_FRM has, so a lookup for it ends at FRMGETLISTINDEX.
constexpr OBJECTID kNoSuchList = 0x7999;
// Planted in apiError before a list verb runs. List verbs must not touch the slot, so this exact
// value has to be there afterwards.
constexpr WORD kSentinel = 0xBEEF;

// Texts in the program's constant data.
const machine::ProgramString kPear("Pear");
const machine::ProgramString kPea("pea");
const machine::ProgramString kEmpty("");

// The calls a list verb makes to get from form ID and list ID to the list's record. Verbs that do
// more with the list append their own service calls to these three.
const Names kLookup{"FRMGETWINDOWHANDLE", "FRMGETLISTINDEX", "FRMGETLISTPTR"};

// Takes the names by value, so the shared kLookup is never altered, and returns the longer list.
// Calls can be nested to describe two verbs run one after the other.
Names then(Names names, std::initializer_list<const char*> more) {
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

// Pick_FRM's lists in form order, which is their index order.
struct PickList {
  OBJECTID id;
  WORD index;
};
// Indexes count from 1, matching the listIndex argument that FRMGETLISTPTR receives.
constexpr PickList kPick[] = {{Fruit_LST, 1}, {Words_LST, 2}, {Bare_LST, 3}, {Later_LST, 4}};

// Where Fruit_LST and Later_LST lie on the landscape display: Pick_FRM is at 20,40 and a list's
// rect is relative to its form; the frame is one pixel around the rect.
struct Box {
  int x, y, width, height;
};
// Fruit_LST comes out at 39,69 with a size of 162 by 93, so its box covers columns 39 to 200 and
// rows 69 to 161.
constexpr Box kFruitFramed{20 + 20 - 1, 40 + 30 - 1, 160 + 2, 91 + 2};
// By the same sum Later_LST lies at 219,199 and measures 142 by 62.
constexpr Box kLaterFramed{20 + 200 - 1, 40 + 160 - 1, 140 + 2, 60 + 2};

class ListVerbs : public VerbsTest {
 protected:
  void SetUp() override {
    VerbsTest::SetUp();
    openListForms();
  }
  // Restarts in the middle of a test and opens the list forms again, giving the same starting
  // point as SetUp.
  void fresh() {
    restart();
    openListForms();
  }

  // The list forms (tests/verbs/lists.rsrc) opened beside the test forms.
  void openListForms() {
    openResourceFile(VERBS_LIST_FORMS_RSC);
  }

  // The environment's record of a list of a loaded form (index from 1).
  FarPtr<LISTTYPE> listRecord(FORMID form, WORD index) const {
    // A form that is not loaded has no record to look in, so the answer is a null pointer.
    const scribant::LoadedForm* f = env->form(form);
    return f == nullptr ? FarPtr<LISTTYPE>() : scribant::listRecord(*f, index);
  }
  FarPtr<LISTTYPE> fruit() const { return listRecord(Pick_FRM, 1); }
  FarPtr<LISTTYPE> words() const { return listRecord(Pick_FRM, 2); }

  // Chooses through the environment, not through a verb, and clears the trace.
  void choose(FarPtr<LISTTYPE> list, WORD item) {
    // The check on curItem matters because the service refuses a number past the last item and
    // keeps the old choice. A failed ASSERT here leaves only this helper, not the test that called
    // it.
    program([&] { LSTSETCURRENTCHOICE(list, item); });
    ASSERT_EQ(WORD{list->curItem}, item);
    env->trace().clear();
  }

  // Counts the inked pixels of a box, with the right and bottom edges exclusive. Since the boxes
  // include the frame, 0 means that the frame is gone as well as the rows.
  int inkIn(const Box& b) const {
    const device::DisplayImage image = env->displayImage();
    int n = 0;
    for (int y = b.y; y < b.y + b.height; ++y) {
      for (int x = b.x; x < b.x + b.width; ++x) {
        n += image.ink(x, y) ? 1 : 0;
      }
    }
    return n;
  }

  // No entry of the trace carries an error word.
  void expectNoErrorWords() const {
    // The test is whether an error word is present at all, so an entry with an error of 0 would
    // fail too.
    for (const scribant::TraceEntry& e : env->trace().entries()) {
      EXPECT_FALSE(e.error.has_value()) << e.line();
    }
  }
};

// Each step's result must turn up as the next step's argument: the form ID gives the window,
// window and list ID give the index, and window and index give the record.
TEST_F(ListVerbs, GetListPtrFindsEachListThroughItsFormsWindowAndIndex) {
  const WORD window = load(Pick_FRM);
  for (const PickList& l : kPick) {
    SCOPED_TRACE(hex4(l.id));
    env->trace().clear();
    program([&] {
      EXPECT_EQ(machine::FarAddr(GetListPtr(Pick_FRM, l.id)),
                machine::FarAddr(listRecord(Pick_FRM, l.index)));
    });
    EXPECT_EQ(calls(), kLookup);
    EXPECT_EQ(only("FRMGETWINDOWHANDLE").arg("formId"), hex4(Pick_FRM));
    EXPECT_EQ(only("FRMGETLISTINDEX").arg("window"), hex4(window));
    EXPECT_EQ(only("FRMGETLISTINDEX").arg("listId"), hex4(l.id));
    EXPECT_EQ(only("FRMGETLISTPTR").arg("window"), hex4(window));
    EXPECT_EQ(only("FRMGETLISTPTR").arg("listIndex"), hex4(l.index));
  }
  // The same list ID on another loaded form is that form's list.
  load(Elsewhere_FRM);
  program([&] {
    EXPECT_EQ(machine::FarAddr(GetListPtr(Elsewhere_FRM, Fruit_LST)),
              machine::FarAddr(listRecord(Elsewhere_FRM, 1)));
    EXPECT_EQ(machine::FarAddr(GetListPtr(Pick_FRM, Fruit_LST)), machine::FarAddr(fruit()));
  });
}

// Runs every verb against every way a list can be missing. The lookup must end at the step that
// fails, and the verb then answers null or 0, or does nothing, without calling a list service.
TEST_F(ListVerbs, ListsThatAreNotThereAnswerNothingAndCallNoListService) {
  struct Case {
    const char* what;
    bool loaded;
    OBJECTID list;
    Names lookup;  // what each verb asks the environment
  } cases[] = {
      {"a form not loaded", false, Fruit_LST, {"FRMGETWINDOWHANDLE"}},
      {"a list not on the form", true, kNoSuchList, {"FRMGETWINDOWHANDLE", "FRMGETLISTINDEX"}},
      {"a control's ID", true, PickDone_BTN, {"FRMGETWINDOWHANDLE", "FRMGETLISTINDEX"}},
      {"list ID 0", true, 0, {"FRMGETWINDOWHANDLE", "FRMGETLISTINDEX"}},
  };
  struct Verb {
    const char* name;
    // Wraps verbs of different signatures so that the list ID is the one thing that varies; the
    // remaining arguments are fixed in the lambdas.
    std::function<void(OBJECTID)> call;
  };
  const Verb verbs[] = {
      {"GetListPtr", [](OBJECTID id) { EXPECT_TRUE(GetListPtr(Pick_FRM, id).isNull()); }},
      {"GetListChoice", [](OBJECTID id) { EXPECT_EQ(GetListChoice(Pick_FRM, id), 0); }},
      {"SetListChoice", [](OBJECTID id) { SetListChoice(Pick_FRM, id, 1); }},
      {"GetListChoiceString",
       [](OBJECTID id) { EXPECT_TRUE(GetListChoiceString(Pick_FRM, id).isNull()); }},
      {"SetListChoiceString", [](OBJECTID id) { SetListChoiceString(Pick_FRM, id, kPear.far()); }},
      {"DrawList", [](OBJECTID id) { DrawList(Pick_FRM, id); }},
      {"EraseList", [](OBJECTID id) { EraseList(Pick_FRM, id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (c.loaded) {
      show(Pick_FRM);
    }
    for (const Verb& v : verbs) {
      SCOPED_TRACE(v.name);
      // Emptied for each verb, so that the list compared below is the lookup of one verb alone.
      env->trace().clear();
      program([&] {
        apiError = kSentinel;
        v.call(c.list);
        EXPECT_EQ(apiError, kSentinel);
      });
      EXPECT_EQ(calls(), c.lookup);
    }
  }
  // Nothing changed on the lists that are there.
  EXPECT_EQ(WORD{fruit()->curItem}, 2);
  // These checks see the state after the last case, whose form was shown. A stray EraseList would
  // have set Fruit_LST's flag to 0, and a stray DrawList would have set Later_LST's to 1.
  EXPECT_EQ(fruit()->visible, 1);
  EXPECT_EQ(listRecord(Pick_FRM, 4)->visible, 0);
}

// GetListChoice looks the list up, asks LSTGETCURRENTCHOICE and returns that answer, with 0
// meaning that nothing is chosen.
TEST_F(ListVerbs, GetListChoiceIsTheEnvironmentsAnswer) {
  show(Pick_FRM);
  struct Case {
    const char* what;
    OBJECTID list;
    WORD index;
    WORD choice;
  } cases[] = {
      {"the resource's choice", Fruit_LST, 1, 2},
      {"nothing chosen", Words_LST, 2, 0},
      {"a list without items", Bare_LST, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env->trace().clear();
    program([&] { EXPECT_EQ(GetListChoice(Pick_FRM, c.list), c.choice); });
    EXPECT_EQ(calls(), then(kLookup, {"LSTGETCURRENTCHOICE"}));
    EXPECT_EQ(only("LSTGETCURRENTCHOICE").arg("list"), shown(listRecord(Pick_FRM, c.index)));
    expectNoErrorWords();
  }
  // The record is the truth: a choice the program wrote there is what the verb answers.
  fruit()->curItem = 5;
  // The 5 was written without any service call, so a verb that remembered an earlier answer would
  // return 2 here.
  program([] { EXPECT_EQ(GetListChoice(Pick_FRM, Fruit_LST), 5); });
}

// The verb does no range check of its own: even 7 and 0xFFFF, on a list of six items, reach the
// service as given. The service does the refusing, notes it in the trace and keeps the current
// choice.
TEST_F(ListVerbs, SetListChoiceHandsAnyNumberOnUnchanged) {
  show(Pick_FRM);
  struct Case {
    const char* what;
    WORD number;
    WORD choice;  // Fruit_LST's choice afterwards
    bool refused;
  } cases[] = {
      {"an item further down", 4, 4, false},  {"the last item", 6, 6, false},
      {"0 clears the choice", 0, 0, false},   {"the first item", 1, 1, false},
      {"one past the last item", 7, 1, true}, {"the largest number", 0xFFFF, 1, true},
  };
  // The cases depend on their order, as the form is not reset between them. The choice goes 4, 6,
  // 0, 1, and the two refused numbers then have to leave that last 1 in place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env->trace().clear();
    program([&] {
      apiError = kSentinel;
      SetListChoice(Pick_FRM, Fruit_LST, c.number);
      EXPECT_EQ(apiError, kSentinel);
    });
    EXPECT_EQ(calls(), then(kLookup, {"LSTSETCURRENTCHOICE"}));
    const scribant::TraceEntry set = only("LSTSETCURRENTCHOICE");
    EXPECT_EQ(set.arg("list"), shown(fruit()));
    EXPECT_EQ(set.arg("choice"), hex4(c.number));
    EXPECT_EQ(set.hasNote("past the last item"), c.refused) << set.line();
    EXPECT_EQ(WORD{fruit()->curItem}, c.choice);
    expectNoErrorWords();
  }
  // A list without items takes only 0.
  program([] { SetListChoice(Pick_FRM, Bare_LST, 1); });
  EXPECT_EQ(WORD{listRecord(Pick_FRM, 3)->curItem}, 0);
  // Takes the latest entry because the trace still holds the set call of the loop's last case.
  EXPECT_TRUE(env->trace().of("LSTSETCURRENTCHOICE").back()->hasNote("past the last item"));
}

// The returned pointer must be the one stored in the list's own record. Choices count from 1 and
// the pointer array from 0, so choice 6 on Fruit_LST is entry 5, "Lime".
TEST_F(ListVerbs, GetListChoiceStringIsTheListsOwnTextOfTheChoice) {
  show(Pick_FRM);
  struct Case {
    const char* what;
    OBJECTID list;
    WORD index;
    WORD choice;
    const char* text;
  } cases[] = {
      {"the resource's choice", Fruit_LST, 1, 2, "Pear"},
      {"the last item", Fruit_LST, 1, 6, "Lime"},
      {"an empty item", Words_LST, 2, 3, ""},
      {"a repeated text, second of the two", Words_LST, 2, 5, "pear"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FarPtr<LISTTYPE> list = listRecord(Pick_FRM, c.index);
    // Besides setting the choice this empties the trace, so the calls below are those of the verb
    // alone.
    choose(list, c.choice);
    FarPtr<char> text;
    program([&] { text = GetListChoiceString(Pick_FRM, c.list); });
    EXPECT_EQ(calls(), then(kLookup, {"LSTGETCURRENTCHOICE", "LSTGETCHOICETEXT"}));
    const scribant::TraceEntry got = only("LSTGETCHOICETEXT");
    EXPECT_EQ(got.arg("list"), shown(list));
    EXPECT_EQ(got.arg("choice"), hex4(c.choice));
    // The service hands back the text pointer and its length through references, and both must
    // point to locals on the program's stack.
    EXPECT_TRUE(onProgramStack(got.arg("text"))) << got.line();
    EXPECT_TRUE(onProgramStack(got.arg("textLen"))) << got.line();
    expectNoErrorWords();
    // Not a copy: the text pointer the list's record holds for the item.
    EXPECT_EQ(machine::FarAddr(text), machine::FarAddr((list->pTextPtrs + (c.choice - 1))->ptr));
    ASSERT_FALSE(text.isNull());
    // Reads one byte past the text to check the closing NUL as well; for the empty item that
    // single byte is all there is to compare.
    EXPECT_EQ(m.memory().readText(text.as<void>(), std::strlen(c.text) + 1),
              std::string(c.text) + '\0');
  }
}

// With a current choice of 0 there is no item to ask about, so the verb must return null before it
// reaches LSTGETCHOICETEXT.
TEST_F(ListVerbs, GetListChoiceStringWithoutAChoiceIsNullAndAsksForNoText) {
  show(Pick_FRM);
  struct Case {
    const char* what;
    OBJECTID list;
    std::function<void()> before;
  } cases[] = {
      {"nothing chosen from the start", Words_LST, [] {}},
      {"the choice cleared", Fruit_LST, [this] { choose(fruit(), 0); }},
      {"a list without items", Bare_LST, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    // Needed for the cases whose preparation does nothing: the trace would otherwise still hold
    // the calls of the case before.
    env->trace().clear();
    program([&] { EXPECT_TRUE(GetListChoiceString(Pick_FRM, c.list).isNull()); });
    EXPECT_EQ(calls(), then(kLookup, {"LSTGETCURRENTCHOICE"}));
  }
}

// The verb measures the text, has LSTFINDITEM look for it and sets the choice only if an item was
// found. Words_LST holds texts that differ only in case, repeat or begin one another, so a match
// that ignored case or compared only a prefix would give a wrong number.
TEST_F(ListVerbs, SetListChoiceStringChoosesTheItemWithExactlyThatText) {
  show(Pick_FRM);
  constexpr WORD kBefore = 4;  // "pea"
  struct Case {
    const char* what;
    const char* text;
    WORD found;  // what LSTFINDITEM answers; 0: the choice stays kBefore
  } cases[] = {
      {"of two equal items the first", "pear", 1},
      {"the case counts", "Pear", 2},
      {"an empty text finds the empty item", "", 3},
      {"a prefix of other items is its own item", "pea", 4},
      {"no item in capitals", "PEAR", 0},
      {"longer than every item", "pears", 0},
      {"a prefix of an item only", "pe", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from choice 4. For "pea", which is item 4 itself, curItem would look the
    // same without a set call, so it is the call list that proves the choice was made.
    choose(words(), kBefore);
    std::string textAt;
    program([&] {
      // The text lives on the program's stack and is gone when the program block ends, so its
      // address is saved as a string for the later check. Sixteen characters leave room for the
      // longest case, "pears", and its NUL.
      machine::LocalArray<char, 16> text;
      m.memory().writeText(text.far(), c.text);
      // The verb gets no length, so the terminator is what ends the text; for "pears" it goes to
      // index 5.
      text[std::strlen(c.text)] = '\0';
      textAt = shown(text.far());
      apiError = kSentinel;
      SetListChoiceString(Pick_FRM, Words_LST, text.far().as<const char>());
      EXPECT_EQ(apiError, kSentinel);
      EXPECT_EQ(m.memory().readText(text.far().as<void>(), std::strlen(c.text)), c.text)
          << "the caller's text is not written";
    });
    const scribant::TraceEntry find = only("LSTFINDITEM");
    EXPECT_EQ(find.arg("list"), shown(words()));
    EXPECT_EQ(find.arg("text"), textAt);
    EXPECT_EQ(find.arg("textLen"), hex4(static_cast<unsigned>(std::strlen(c.text))))
        << "the length without the NUL";
    EXPECT_EQ(find.result, hex4(c.found));
    expectNoErrorWords();
    // Passing a result of 0 on to LSTSETCURRENTCHOICE would clear the choice, so no match has to
    // mean no set call.
    if (c.found == 0) {
      EXPECT_EQ(calls(), then(kLookup, {"LSTFINDITEM"})) << "no match: the choice is not set";
      EXPECT_EQ(WORD{words()->curItem}, kBefore);
    } else {
      EXPECT_EQ(calls(), then(kLookup, {"LSTFINDITEM", "LSTSETCURRENTCHOICE"}));
      EXPECT_EQ(only("LSTSETCURRENTCHOICE").arg("choice"), hex4(c.found));
      EXPECT_EQ(WORD{words()->curItem}, c.found);
    }
  }
  // An empty text on a list without an empty item chooses nothing.
  env->trace().clear();
  // Fruit_LST shows the other side of the empty text: length 0 must not match the start of some
  // item, and the choice from the resource, 2, stays.
  program([&] { SetListChoiceString(Pick_FRM, Fruit_LST, kEmpty.far()); });
  EXPECT_EQ(only("LSTFINDITEM").arg("textLen"), hex4(0));
  EXPECT_EQ(env->trace().count("LSTSETCURRENTCHOICE"), 0U);
  EXPECT_EQ(WORD{fruit()->curItem}, 2);
}

// The starting conditions are asserted first, so that ink appearing in one box and vanishing from
// the other can be put down to the two verbs.
TEST_F(ListVerbs, DrawListShowsAHiddenListAndEraseListTakesOneAway) {
  show(Pick_FRM);
  const FarPtr<LISTTYPE> later = listRecord(Pick_FRM, 4);
  ASSERT_EQ(later->visible, 0);
  ASSERT_EQ(inkIn(kLaterFramed), 0);
  ASSERT_GT(inkIn(kFruitFramed), 0);

  program([] {
    apiError = kSentinel;
    DrawList(Pick_FRM, Later_LST);
    EraseList(Pick_FRM, Fruit_LST);
    EXPECT_EQ(apiError, kSentinel);
  });
  // The lookup appears twice because each verb finds its list anew, even on the same form.
  EXPECT_EQ(calls(), then(then(kLookup, {"LSTDRAWLIST"}), {"FRMGETWINDOWHANDLE", "FRMGETLISTINDEX",
                                                           "FRMGETLISTPTR", "LSTERASELIST"}));
  EXPECT_EQ(only("LSTDRAWLIST").arg("list"), shown(later));
  EXPECT_EQ(only("LSTERASELIST").arg("list"), shown(fruit()));
  expectNoErrorWords();
  EXPECT_EQ(later->visible, 1);
  EXPECT_GT(inkIn(kLaterFramed), 0);
  EXPECT_EQ(fruit()->visible, 0);
  EXPECT_EQ(inkIn(kFruitFramed), 0);
  EXPECT_EQ(WORD{fruit()->curItem}, 2) << "an erased list keeps its choice";

  // Drawn again, the list shows its choice as before.
  program([] { DrawList(Pick_FRM, Fruit_LST); });
  EXPECT_GT(inkIn(kFruitFramed), 0);
  EXPECT_EQ(fruit()->visible, 1);
}

// Sends a pen tap through FRMHANDLEEVENT instead of calling a verb, then checks that GetListChoice
// and GetListChoiceString report the item tapped.
TEST_F(ListVerbs, AChoiceTheUserTappedIsWhatTheVerbsRead) {
  show(Pick_FRM);
  // The third row of Fruit_LST (Plum, the list not scrolled): rows start under the 19-pixel
  // title and are 18 pixels high.
  const SWORD x = 20 + 20 + 40;
  // The sum is 134. Rows start at 89, so the third covers 125 to 142 and the tap lands in its
  // middle.
  const SWORD y = 40 + 30 + 19 + 2 * 18 + 9;
  // A tap takes both events, pen down and then pen up, at the same point.
  for (const SWORD type : {SWORD{penDownEvent}, SWORD{penUpEvent}}) {
    program([&] {
      machine::Local<EVENTTYPE> e(EVENTTYPE{});
      e->eType = type;
      e->penDown = type == penDownEvent ? 1 : 0;
      e->screenX = e->overlayX = x;
      e->screenY = e->overlayY = y;
      // Preset to a non-zero value, so that the 0 checked below must have been written by the
      // service.
      machine::Local<WORD> error(0xFFFF);
      FRMHANDLEEVENT(e.far(), error.far());
      EXPECT_EQ(error, 0);
    });
  }
  // The last event waiting must be the selection, with the list's ID in data1 and the item number
  // in data2.
  const std::vector<EVENTTYPE> events = pending();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(SWORD{events.back().eType}, lstSelectEvent);
  EXPECT_EQ(WORD{events.back().data1}, Fruit_LST);
  EXPECT_EQ(WORD{events.back().data2}, 3);
  program([] {
    EXPECT_EQ(GetListChoice(Pick_FRM, Fruit_LST), 3);
    const FarPtr<char> text = GetListChoiceString(Pick_FRM, Fruit_LST);
    ASSERT_FALSE(text.isNull());
    // Five bytes are "Plum" and its NUL. The machine is fetched through current() because this
    // lambda captures nothing, not even the fixture.
    EXPECT_EQ(machine::Machine::current().memory().readText(text.as<void>(), 5),
              std::string("Plum") + '\0');
  });
}

// The list form after the verbs changed it: one list scrolled to its last item, one chosen by
// text, a hidden one shown and an empty one erased; in both orientations.
TEST_F(ListVerbs, AFormAfterTheListVerbsLooksAsItsGoldenPicture) {
  struct Case {
    WORD orientation;
    const char* golden;
  } cases[] = {
      {landscapeOrientation, "lists_landscape.png"},
      {portraitOrientation, "lists_portrait.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    // Each orientation starts afresh; otherwise the choices and the drawn or erased lists of the
    // first picture would carry over into the second.
    fresh();
    program([&] {
      // Set before OpenForm, so that the form is loaded and drawn in the orientation its picture
      // shows.
      SetDisplayOrientation(c.orientation);
      OpenForm(Pick_FRM);
      // A failed ASSERT inside the lambda ends only the lambda, so the picture is still compared
      // afterwards.
      ASSERT_EQ(GetErrorCode(), 0);
      SetListChoice(Pick_FRM, Fruit_LST, 6);
      // The text match is exact, so "pea" chooses item 4 of Words_LST, not one of the "pear"
      // items.
      SetListChoiceString(Pick_FRM, Words_LST, kPea.far());
      DrawList(Pick_FRM, Later_LST);
      EraseList(Pick_FRM, Bare_LST);
    });
    test_support::expectGolden(env->displayImage(),
                               std::filesystem::path(VERBS_GOLDEN_DIR) / c.golden);
  }
}

}  // namespace

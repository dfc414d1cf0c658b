// Items of lists found by a script's place: the list by its symbol, the item by its number or
// its text, the point the centre of the item's row as the list shows it now.
#include <gtest/gtest.h>

#include "list_fixture.h"
#include "scribant/forms/symbols.h"

namespace {

using scribant::locateSymbol;

class ListItems : public scribant_test::ListsTest {
 protected:
  // The point found for the list's item, or the reason as the failure.
  std::string located(const char* symbol, int item, const char* text = nullptr) {
    device::Place place;
    place.symbol = symbol;
    place.item = item;
    place.byText = text != nullptr;
    place.itemText = text != nullptr ? text : "";
    const scribant::SymbolLookup found = locateSymbol(*env, place);
    if (!found.found) {
      return "refused: " + found.text;
    }
    return std::to_string(found.centre.x) + "," + std::to_string(found.centre.y);
  }
};

TEST_F(ListItems, AnItemIsFoundAtTheCentreOfItsRowAndAPenThereChoosesIt) {
  using namespace scribant_test;
  struct Case {
    const char* symbol;
    int item;
    const char* text;
    WORD index;
    WORD chosen;
    const char* centre;
  } cases[] = {
      // Colours_LST: a title, four of its eight rows, a scroll bar at the right.
      {"Colours_LST", 1, nullptr, kColours, 1, "132,108"},
      {"Colours_LST", 4, nullptr, kColours, 4, "132,162"},
      {"Colours_LST", 0, "Blue", kColours, 3, "132,144"},
      // Sizes_LST: in bold, no title, no scroll bar.
      {"Sizes_LST", 0, "Medium", kSizes, 2, "320,107"},
      // Long_LST: large rows, shown scrolled to its last item.
      {"Long_LST", 20, nullptr, kLong, 20, "152,337"},
      // Texts match whole and with their case; the first of two the same.
      {"Words_LST", 0, "Apple", kWords, 2, "370,247"},
      {"Words_LST", 0, "apple", kWords, 1, "370,229"},
      {"Words_LST", 0, "", kWords, 5, "370,301"},
      {"Words_LST", 0, "\xE9t\xE9", kWords, 6, "370,319"},  // Latin-1, as the list holds it
  };
  for (const Case& c : cases) {
    const std::string at = located(c.symbol, c.item, c.text);
    EXPECT_EQ(at, c.centre) << c.symbol << " " << c.item;
    const auto comma = at.find(',');
    ASSERT_NE(comma, std::string::npos) << at;
    tap(scribant_test::Point{std::stoi(at.substr(0, comma)), std::stoi(at.substr(comma + 1))});
    EXPECT_EQ(choice(c.index), c.chosen) << c.symbol << " " << c.item;
  }
  device::Place blue;
  blue.symbol = "Colours_LST";
  blue.byText = true;
  blue.itemText = "Blue";
  EXPECT_EQ(locateSymbol(*env, blue).text,
            "item 3 (\"Blue\") of list 0x6001 of form Lists_FRM (0x6000), centre 132,144");
}

TEST_F(ListItems, AnItemThatIsNotShownOrNotThereIsRefusedWithTheReason) {
  const std::string colours = "Colours_LST (list 0x6001 of form Lists_FRM (0x6000))";
  const std::string longList = "Long_LST (list 0x6005 of form Lists_FRM (0x6000))";
  struct Case {
    const char* symbol;
    int item;
    const char* text;
    std::string reason;
  } cases[] = {
      {"Colours_LST", 5, nullptr,
       "item 5 of " + colours + " is scrolled out of view: the rows show items 1 to 4"},
      {"Long_LST", 15, nullptr,
       "item 15 of " + longList + " is scrolled out of view: the rows show items 16 to 20"},
      {"Long_LST", 21, nullptr, longList + " has 20 items: there is no item 21"},
      {"Empty_LST", 1, nullptr,
       "Empty_LST (list 0x6003 of form Lists_FRM (0x6000)) has no items: there is no item 1"},
      {"Words_LST", 0, "aple",
       "Words_LST (list 0x6006 of form Lists_FRM (0x6000)) has no item \"aple\" (the nearest: "
       "apple, Apple)"},
      {"Colours_LST", 0, "Purple", colours + " has no item \"Purple\""},
      {"ListsDone_BTN", 1, nullptr,
       "ListsDone_BTN is control 0x6010 of form Lists_FRM (0x6000), not a list: it has no items"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(located(c.symbol, c.item, c.text), "refused: " + c.reason) << c.symbol;
  }
}

TEST_F(ListItems, TheRowsAsTheListShowsThemNowSayWhereAnItemIs) {
  listPtr(scribant_test::kColours)->topItem = 3;  // scrolled by the program
  EXPECT_EQ(located("Colours_LST", 5), "132,144");
  EXPECT_EQ(located("Colours_LST", 2),
            "refused: item 2 of Colours_LST (list 0x6001 of form Lists_FRM (0x6000)) is scrolled "
            "out of view: the rows show items 3 to 6");
}

}  // namespace

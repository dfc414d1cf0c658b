// Finding the rows of the picture that changed since a device was last told: the band between
// the first and the last row that differ, all rows when the size changed or nothing is known,
// and one answer for every question asked of one notification.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/display_changes.h"

namespace {

using device::ChangeFinder;
using device::DisplayChange;
using device::DisplayChanges;
using device::DisplayImage;

TEST(ChangeFinder, FindsTheBandOfRowsThatDifferFromWhatItWasLastTold) {
  struct Case {
    const char* what;
    std::function<void(DisplayImage&)> change;  // of the picture told of last time
    std::string found;
  } cases[] = {
      {"nothing", [](DisplayImage&) {}, "no rows"},
      {"one pixel", [](DisplayImage& p) { p.setInk(17, 100, true); }, "rows 100 to 100"},
      {"two rows far apart",
       [](DisplayImage& p) {
         p.setInk(0, 3, true);
         p.setInk(639, 470, true);
       },
       "rows 3 to 470"},
      {"the first and the last row",
       [](DisplayImage& p) {
         p.setInk(5, 0, true);
         p.setInk(5, 479, true);
       },
       "rows 0 to 479"},
      {"a pixel cleared and set again",
       [](DisplayImage& p) {
         p.setInk(200, 240, false);
         p.setInk(200, 240, true);
       },
       "no rows"},
      {"another size", [](DisplayImage& p) { p = DisplayImage::blank(480, 640); }, "all rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChangeFinder finder;
    DisplayImage picture = DisplayImage::blank(640, 480);
    picture.setInk(200, 240, true);
    EXPECT_EQ(describe(finder.find(picture)), "all rows") << "the first time";
    c.change(picture);
    EXPECT_EQ(describe(finder.find(picture)), c.found);
    EXPECT_EQ(describe(finder.find(picture)), "no rows") << "told already";
  }
}

TEST(ChangeFinder, AnswersForWhatChangedSinceTheLastFindingOnly) {
  ChangeFinder finder;
  DisplayImage picture = DisplayImage::blank(640, 480);
  finder.find(picture);
  picture.setInk(1, 50, true);
  EXPECT_EQ(describe(finder.find(picture)), "rows 50 to 50");
  picture.setInk(1, 400, true);
  EXPECT_EQ(describe(finder.find(picture)), "rows 400 to 400");
  // Back as it was before both: both rows changed since the last finding.
  picture.setInk(1, 50, false);
  picture.setInk(1, 400, false);
  EXPECT_EQ(describe(finder.find(picture)), "rows 50 to 400");
}

TEST(ChangeFinder, AfterForgettingOrAPictureItCannotReadItFindsAllRows) {
  ChangeFinder finder;
  DisplayImage picture = DisplayImage::blank(640, 480);
  finder.find(picture);
  finder.forget();
  EXPECT_EQ(describe(finder.find(picture)), "all rows");

  DisplayImage truncated = picture;
  truncated.bits.resize(100);  // fewer bytes than its rows need
  EXPECT_EQ(describe(finder.find(truncated)), "all rows");
  EXPECT_EQ(describe(finder.find(picture)), "all rows") << "nothing was kept of it";
}

TEST(ChangeFinder, BitsPastTheWidthOfARowAreNoChange) {
  ChangeFinder finder;
  DisplayImage picture = DisplayImage::blank(13, 4);  // 3 bits of padding a row
  finder.find(picture);
  picture.bits[2 * static_cast<std::size_t>(picture.stride) + 1] = 0x07;
  EXPECT_EQ(describe(finder.find(picture)), "no rows");
  picture.setInk(12, 2, true);
  EXPECT_EQ(describe(finder.find(picture)), "rows 2 to 2");
}

TEST(DisplayChanges, FindsTheRowsOnlyWhenAskedAndOnceForEveryQuestion) {
  int findings = 0;
  DisplayChanges changes([&] {
    ++findings;
    return DisplayChange::rows(4, 9);
  });
  EXPECT_EQ(findings, 0);
  EXPECT_EQ(describe(changes.rows()), "rows 4 to 8");
  EXPECT_EQ(describe(changes.rows()), "rows 4 to 8");
  EXPECT_EQ(findings, 1);

  EXPECT_EQ(describe(DisplayChanges(DisplayChange::none()).rows()), "no rows");
  EXPECT_EQ(DisplayChange::rows(7, 7), DisplayChange::none()) << "an empty band is no rows";
}

}  // namespace

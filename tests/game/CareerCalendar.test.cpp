// The career calendar at the edges of its cafes: which cafe and day a level is, and each cafe's first day and
// length, also for numbers outside the calendar that a damaged player file or a caller may bring; and the comics
// that come before their days.
#include "game/CareerCalendar.h"

#include <gtest/gtest.h>

namespace {

using namespace CareerCalendar;

TEST(CareerCalendar, LevelsFallOnTheirCafeAndDay)
{
    const struct {
        int level;
        int cafe;
        int day;
    } cases[] = {
        {-3, 1, -3}, {0, 1, 0}, {1, 1, 1}, {15, 1, 15}, {16, 2, 1}, {35, 2, 20}, {36, 3, 1}, {59, 3, 24}, {60, 3, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(CafeOfLevel(c.level), c.cafe);
        EXPECT_EQ(DayOfLevel(c.level), c.day);
    }
}

TEST(CareerCalendar, CafesTileTheLevelsWithoutGapOrOverlap)
{
    const struct {
        int cafe;
        int first;
        int days;
        int offset;
    } cases[] = {
        {0, 1, 15, 0}, {1, 1, 15, 0}, {2, 16, 20, 15}, {3, 36, 24, 35}, {4, 36, 24, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cafe);
        EXPECT_EQ(FirstLevelOf(c.cafe), c.first);
        EXPECT_EQ(DaysOf(c.cafe), c.days);
        EXPECT_EQ(OffsetOf(c.cafe), c.offset);
    }
    EXPECT_EQ(FirstLevelOf(kCafeCount) + DaysOf(kCafeCount) - 1, kLastLevel);
    EXPECT_EQ(DaysOf(kCafeCount), kMostDays);
}

TEST(CareerCalendar, ComicsComeBeforeTheirDaysAndTurnOnlyWithinTheFirst)
{
    const struct {
        int level;
        int page; // before the day; 0 none
        const char* name;
    } cases[] = {
        {0, 0, ""},         {1, 1, "comix00a"}, {2, 0, ""},         {5, 0, ""},  {6, 4, "comix05"}, {16, 5, "comix15"},
        {26, 6, "comix25"}, {36, 7, "comix35"}, {46, 8, "comix45"}, {47, 0, ""}, {59, 0, ""},       {60, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(ComicPageBefore(c.level), c.page);
        EXPECT_STREQ(ComicPageName(ComicPageBefore(c.level)), c.name);
    }
    // The first comic has three pages; every other is one page long.
    EXPECT_EQ(NextComicPage(1), 2);
    EXPECT_EQ(NextComicPage(2), 3);
    for (const int page : {0, 3, 4, 8, kEndingComicPage})
        EXPECT_EQ(NextComicPage(page), 0) << page;
    EXPECT_STREQ(ComicPageName(kEndingComicPage), "comix60");
    EXPECT_STREQ(ComicPageName(kEndingComicPage + 1), "");
    EXPECT_STREQ(ComicPageName(-1), "");
}

} // namespace

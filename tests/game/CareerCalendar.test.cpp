// The career calendar at the edges of its cafes: which cafe and day a level is, and each cafe's first day and
// length, also for numbers outside the calendar that a damaged player file or a caller may bring.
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

} // namespace

#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

/// The career's calendar: levels 1 to 59 are the days of three cafes (days 1-15 in the first, 16-35 in the second,
/// 36-59 in the third). Pure functions; any thread.
namespace CareerCalendar {

inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = 59;
inline constexpr int kCafeCount = 3;
inline constexpr std::array<int, kCafeCount + 1> kFirstLevels = {1, 16, 36, kLastLevel + 1}; // and one past the last

/// The first level of the cafe (1 to 3; others are taken within that range).
[[nodiscard]] constexpr int FirstLevelOf(int cafe)
{
    return kFirstLevels[static_cast<size_t>(std::clamp(cafe, 1, kCafeCount) - 1)];
}

/// How many days the cafe has (1 to 3; others are taken within that range).
[[nodiscard]] constexpr int DaysOf(int cafe)
{
    return kFirstLevels[static_cast<size_t>(std::clamp(cafe, 1, kCafeCount))] - FirstLevelOf(cafe);
}

/// The levels before the cafe's first day.
[[nodiscard]] constexpr int OffsetOf(int cafe)
{
    return FirstLevelOf(cafe) - 1;
}

/// The cafe whose days hold the level; a level before the first counts to the first cafe, one past the last to
/// the third.
[[nodiscard]] constexpr int CafeOfLevel(int level)
{
    int cafe = 1;
    while (cafe < kCafeCount && level >= FirstLevelOf(cafe + 1))
        ++cafe;
    return cafe;
}

/// The level's day within its cafe (CafeOfLevel), counted from 1.
[[nodiscard]] constexpr int DayOfLevel(int level)
{
    return level - OffsetOf(CafeOfLevel(level));
}

/// The most days one cafe has (the third's).
inline constexpr int kMostDays = DaysOf(3);

} // namespace CareerCalendar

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

// The comics, by page: pages 1 to 3 come before the first day, one page before each of days 6, 16, 26, 36 and
// 46, and the ending page after the last day is passed.
inline constexpr int kEndingComicPage = 9;
inline constexpr std::array<const char*, kEndingComicPage + 1> kComicPageNames = {
    "", "comix00a", "comix00b", "comix00c", "comix05", "comix15", "comix25", "comix35", "comix45", "comix60"};

/// The first comic page shown before the level's day is played; 0 for a day without a comic.
[[nodiscard]] constexpr int ComicPageBefore(int level)
{
    constexpr std::array<std::array<int, 2>, 6> kComicDays = {{{1, 1}, {6, 4}, {16, 5}, {26, 6}, {36, 7}, {46, 8}}};
    for (const auto& [day, page] : kComicDays) {
        if (day == level)
            return page;
    }
    return 0;
}

/// The page that turns on the comic's next; 0 where the comic ends.
[[nodiscard]] constexpr int NextComicPage(int page)
{
    return page == 1 || page == 2 ? page + 1 : 0;
}

/// The name of the comic page in the book's "comix"; "" for a number that is no page.
[[nodiscard]] constexpr const char* ComicPageName(int page)
{
    return page >= 1 && page <= kEndingComicPage ? kComicPageNames[static_cast<size_t>(page)] : "";
}

} // namespace CareerCalendar

#pragma once

#include <array>
#include <cstddef>

/// The four achievements of a career day. Their order is the one the day's counters, the player file's flags and
/// the icons of the HUD and the book ("ach_1" to "ach_4") share.
enum class Achievement { Freeze, Clean, Candy, NoBroke };

inline constexpr size_t kAchievementCount = 4;
inline constexpr std::array<Achievement, kAchievementCount> kAchievements = {Achievement::Freeze, Achievement::Clean,
                                                                             Achievement::Candy, Achievement::NoBroke};

/// The place of the achievement in arrays of kAchievementCount.
[[nodiscard]] constexpr size_t IndexOf(Achievement achievement)
{
    return static_cast<size_t>(achievement);
}

/// The number the content's names give the achievement ("ach_1" for Freeze).
[[nodiscard]] constexpr int NumberOf(Achievement achievement)
{
    return static_cast<int>(achievement) + 1;
}

/// The achievements the HUD counts up in steps as their rewards come (no-broke only ever shows or hides).
[[nodiscard]] constexpr bool IsCounted(Achievement achievement)
{
    return achievement != Achievement::NoBroke;
}

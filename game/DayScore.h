#pragma once

#include "game/Achievement.h"
#include "game/CafeRules.h"

#include <array>

/// How a career day ended: its money against the level's goals.
enum class DayOutcome { Expert, Goal, Failed };

/// The outcome of a day that earned the money, with the level's goal and expert goal.
[[nodiscard]] constexpr DayOutcome OutcomeOf(int money, int goal, int expertGoal)
{
    return money >= expertGoal ? DayOutcome::Expert : money >= goal ? DayOutcome::Goal : DayOutcome::Failed;
}

/// "expert", "goal" or "fail": the stem of the outcome's splash in the book and its name in the play logs.
[[nodiscard]] constexpr const char* NameOf(DayOutcome outcome)
{
    return outcome == DayOutcome::Expert ? "expert" : outcome == DayOutcome::Goal ? "goal" : "fail";
}

/// The day reached at least its goal.
[[nodiscard]] constexpr bool IsPassed(DayOutcome outcome)
{
    return outcome != DayOutcome::Failed;
}

/// What the day just played counted toward the level's achievements.
struct DayAchievements {
    AchParams targets;
    /// By IndexOf: rewards for the counted achievements, workers' breakdowns for no-broke.
    std::array<int, kAchievementCount> counts{};

    [[nodiscard]] int CountOf(Achievement achievement) const { return counts[IndexOf(achievement)]; }
};

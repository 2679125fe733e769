#pragma once

#include "game/Achievement.h"
#include "game/CafeRules.h"

#include <algorithm>
#include <array>
#include <optional>

struct ProfileRecord;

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

/// A counted achievement's rewards earn it once they reach the target; a target of 0 never earns.
[[nodiscard]] constexpr bool RewardsEarn(int rewards, int target)
{
    return rewards != 0 && rewards >= target;
}

/// A finished career day as the game board hands it to the book: what it earned, what it lost, and the goals
/// its outcome was judged against.
struct DayResult {
    DayOutcome outcome = DayOutcome::Failed;
    int money = 0; // at closing: the takings less the losses, what the outcome judges
    int level = 1; // taken within the career's levels
    /// None without a game board: no achievement is earned.
    std::optional<DayAchievements> achievements{};
    int takings = 0;       // what the guests paid and the mini-game's coins brought
    int losses = 0;        // what the guests who left unserved cost (the money never drops below 0)
    int guestsLeft = 0;    // how many guests left unserved at a cost
    int lossesUntaken = 0; // what their leaving would have cost beyond the money there was: never taken
    int goal = 0;
    int expertGoal = 0;
};

/// What a finished career day scored, as the book shows it. Its main step is ScoreDay.
struct DayScore {
    DayOutcome outcome = DayOutcome::Failed;
    int money = 0; // the day's money with the achievements' bonuses and the prize
    /// By IndexOf: the achievements the day earned; only a passed day earns any.
    std::array<bool, kAchievementCount> earned{};
    bool prize = false;   // the super bonus: at least bonus_super achievements earned
    int medalBonus = 0;   // what each earned achievement adds to the money (the level's bonus_cash)
    int prizeBonus = 0;   // what the prize adds; 0 without it
    bool newBest = false; // the money beat the level's best: both are kept with the day's flags
    /// On a new best: the career total (the best money of every level up to the furthest) offered to the
    /// career record table, kept within its int32 range.
    std::optional<int> recordTotal{};
    bool endsCareer = false; // the last day passed: the ending comic follows

    [[nodiscard]] bool Earned(Achievement achievement) const { return earned[IndexOf(achievement)]; }
    [[nodiscard]] int EarnedCount() const { return static_cast<int>(std::count(earned.begin(), earned.end(), true)); }
};

/// Scores a finished career day into the player's profile: an expert day's flag, a passed day's furthest level,
/// and on a new best the level's best money with the day's achievement and prize flags. Returns what the book
/// shows and offers to the records. Any thread; touches nothing but the profile.
[[nodiscard]] DayScore ScoreDay(const DayResult& day, ProfileRecord& profile);

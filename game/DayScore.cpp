/*
 * Scores a finished career day into the player's profile. ScoreDay clamps the day's level into the
 * career's range, flags an expert day, and stops there for a failed day. For a passed day it
 * advances the furthest level and, when there are achievement counts, adds the bonuses that
 * EarnedBy's results pay. Only a money above the level's stored best rewrites that best, the
 * level's achievement and prize flags, and the career total from CareerTotal.
 */
#include "game/DayScore.h"

#include "game/CareerCalendar.h"
#include "game/TMPref.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

/// The achievements the counts earn against the targets: a counted one needs its rewards (a target of 0 never
/// earns), no-broke a day without a breakdown on a level that has it.
std::array<bool, kAchievementCount> EarnedBy(const DayAchievements& day)
{
    const AchParams& targets = day.targets;
    const auto reached = [&day](Achievement achievement, int target) {
        return RewardsEarn(day.CountOf(achievement), target);
    };
    std::array<bool, kAchievementCount> earned{};
    earned[IndexOf(Achievement::Freeze)] = reached(Achievement::Freeze, targets.freeze);
    earned[IndexOf(Achievement::Clean)] = reached(Achievement::Clean, targets.clean);
    earned[IndexOf(Achievement::Candy)] = reached(Achievement::Candy, targets.candy);
    // No-broke needs a day with zero breakdowns and a level target of exactly 1, so a level with
    // target 0 never earns it.
    earned[IndexOf(Achievement::NoBroke)] = day.CountOf(Achievement::NoBroke) == 0 && targets.noBroke == 1;
    return earned;
}

/// The best money of every level up to the furthest, within what the record table holds.
int CareerTotal(const ProfileRecord& profile)
{
    int64_t total = 0;
    const int last = std::clamp(profile.furthestLevel, 1, CareerCalendar::kLastLevel);
    for (int level = 1; level <= last; ++level)
        total += profile.bestMoney[static_cast<size_t>(level)];
    // The sum is kept in 64 bits and clamped, so many large bests cannot overflow the int result.
    return static_cast<int>(std::clamp<int64_t>(total, 0, std::numeric_limits<int32_t>::max()));
}

} // namespace

DayScore ScoreDay(const DayResult& day, ProfileRecord& profile)
{
    DayScore score;
    score.outcome = day.outcome;
    score.money = day.money;
    const int level = std::clamp(day.level, CareerCalendar::kFirstLevel, CareerCalendar::kLastLevel);
    const auto slot = static_cast<size_t>(level);
    if (day.outcome == DayOutcome::Expert)
        profile.expert[slot] = 1;
    if (!IsPassed(day.outcome))
        return score;

    // Only passing the furthest level itself opens the next one; replaying an earlier level leaves
    // it unchanged.
    if (level == profile.furthestLevel)
        ++profile.furthestLevel;
    score.endsCareer = level == CareerCalendar::kLastLevel;
    if (day.achievements) {
        const AchParams& targets = day.achievements->targets;
        score.earned = EarnedBy(*day.achievements);
        const int earnedCount = score.EarnedCount();
        score.medalBonus = targets.bonusCash;
        // Example: 3 earned achievements with bonusCash 50 add 150; with bonusSuper 3 the prize
        // then adds bonusSuperCash as well.
        score.money += earnedCount * targets.bonusCash;
        score.prize = earnedCount >= targets.bonusSuper;
        if (score.prize) {
            score.prizeBonus = targets.bonusSuperCash;
            score.money += targets.bonusSuperCash;
        }
    }
    // A money equal to the best is not a new best, so the stored flags stay those of the day that
    // first reached it.
    if (profile.bestMoney[slot] >= score.money)
        return score;
    score.newBest = true;
    profile.bestMoney[slot] = score.money;
    const auto flags = profile.AchievementFlags(slot);
    for (const Achievement achievement : kAchievements)
        flags[IndexOf(achievement)] = score.Earned(achievement) ? 1 : 0;
    flags[ProfileRecord::kPrizeFlag] = score.prize ? 1 : 0;
    score.recordTotal = CareerTotal(profile);
    return score;
}

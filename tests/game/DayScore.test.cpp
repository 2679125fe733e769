// The scoring of a finished career day, without a screen: its outcome from the goals, the achievements and the
// prize it earns, the best money and flags it keeps, the furthest level it opens and the total it offers to the
// records.
#include "game/DayScore.h"

#include "game/TMPref.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

namespace {

using Counts = std::array<int, kAchievementCount>; // freeze, clean, candy rewards; breakdowns
using Flags = std::array<uint8_t, ProfileRecord::kAchievementsPerLevel>;

// The day every case scores; PlayerAtDay3 makes it the furthest day, so passing it moves
// furthestLevel to 4 and failing it leaves 3.
constexpr int kScoredDay = 3;
// The day's own money before any bonus; the cases below add 50 per achievement and 100 for the
// prize to it.
constexpr int kMoney = 300;

/// A player at day 3, days 1 and 2 passed with 100 and 200.
ProfileRecord PlayerAtDay3()
{
    // Only days 1 and 2 hold a best, so before scoring the record total would be 100 + 200 = 300,
    // and day 3 has no best to beat.
    ProfileRecord profile;
    profile.furthestLevel = kScoredDay;
    profile.bestMoney[1] = 100;
    profile.bestMoney[2] = 200;
    return profile;
}

// Copies the profile's flag view into a fixed array so a whole set of flags can be compared with
// one EXPECT_EQ; the first four entries are the achievements and entry kPrizeFlag is the prize.
Flags StoredFlags(const ProfileRecord& profile, int level)
{
    const auto flags = profile.AchievementFlags(static_cast<size_t>(level));
    Flags copy{};
    std::copy(flags.begin(), flags.end(), copy.begin());
    return copy;
}

// The goal is 100 and the expert mark 200: each mark counts as reached when equalled (200 is
// expert, 100 is goal), one below drops a grade, and negative money fails.
TEST(DayScore, TheMoneyAgainstTheGoalsGivesTheOutcome)
{
    const struct {
        int money;
        DayOutcome outcome;
    } cases[] = {
        {250, DayOutcome::Expert}, {200, DayOutcome::Expert}, {199, DayOutcome::Goal},
        {100, DayOutcome::Goal},   {99, DayOutcome::Failed},  {-5, DayOutcome::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.money);
        EXPECT_EQ(OutcomeOf(c.money, 100, 200), c.outcome);
    }
    EXPECT_STREQ(NameOf(DayOutcome::Expert), "expert");
    EXPECT_STREQ(NameOf(DayOutcome::Goal), "goal");
    EXPECT_STREQ(NameOf(DayOutcome::Failed), "fail");
}

// The counts are rewards for freeze, clean and candy, then breakdowns, so no-broke is earned only
// with 0 breakdowns. With default targets 5 earns an achievement and 4 does not. In the "own bonus
// amounts" case freeze and no-broke give 2 * 7, and reaching bonusSuper = 2 adds 11, so the total
// is 300 + 25.
TEST(DayScore, EachAchievementAndThePrizeAddTheirBonusAndAreKeptWithANewBest)
{
    // A goal day of 300 on day 3; 50 per achievement, 100 for the prize.
    const struct {
        const char* name;
        Counts counts;
        AchParams targets;
        Flags earned; // the four achievements, then the prize
        int money;
    } cases[] = {
        {"freeze", {5, 0, 0, 1}, {}, {1, 0, 0, 0, 0}, kMoney + 50},
        {"clean", {0, 5, 0, 1}, {}, {0, 1, 0, 0, 0}, kMoney + 50},
        {"candy", {0, 0, 5, 1}, {}, {0, 0, 1, 0, 0}, kMoney + 50},
        {"no-broke", {0, 0, 0, 0}, {}, {0, 0, 0, 1, 0}, kMoney + 50},
        {"more rewards than asked", {9, 0, 0, 1}, {}, {1, 0, 0, 0, 0}, kMoney + 50},
        {"one reward short of each", {4, 4, 4, 1}, {}, {0, 0, 0, 0, 0}, kMoney},
        {"a target of 0 is no achievement", {0, 0, 0, 1}, {.freeze = 0}, {0, 0, 0, 0, 0}, kMoney},
        {"no no-broke on the level", {0, 0, 0, 0}, {.noBroke = 0}, {0, 0, 0, 0, 0}, kMoney},
        {"the prize at exactly bonus_super", {5, 5, 5, 0}, {.bonusSuper = 4}, {1, 1, 1, 1, 1}, kMoney + 300},
        {"one short of the prize", {5, 5, 0, 0}, {.bonusSuper = 4}, {1, 1, 0, 1, 0}, kMoney + 150},
        {"the prize for a single one", {0, 0, 0, 0}, {.bonusSuper = 1}, {0, 0, 0, 1, 1}, kMoney + 150},
        {"own bonus amounts",
         {5, 0, 0, 0},
         {.bonusCash = 7, .bonusSuper = 2, .bonusSuperCash = 11},
         {1, 0, 0, 1, 1},
         kMoney + 25},
    };
    // Each case starts from a fresh profile, so day 3 never has a stored best and every case must
    // be a new best.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileRecord profile = PlayerAtDay3();
        const DayScore score =
            ScoreDay({DayOutcome::Goal, kMoney, kScoredDay, DayAchievements{c.targets, c.counts}}, profile);
        for (const Achievement achievement : kAchievements)
            EXPECT_EQ(score.Earned(achievement), c.earned[IndexOf(achievement)] != 0) << NumberOf(achievement);
        EXPECT_EQ(score.prize, c.earned[ProfileRecord::kPrizeFlag] != 0);
        EXPECT_EQ(score.money, c.money);
        EXPECT_TRUE(score.newBest);
        EXPECT_EQ(profile.bestMoney[kScoredDay], c.money);
        EXPECT_EQ(StoredFlags(profile, kScoredDay), c.earned);
        // The record total sums the best money of days 1 to 3 after the day's money has replaced
        // day 3's best.
        EXPECT_EQ(score.recordTotal, 100 + 200 + c.money);
    }
}

// With freeze and clean earned the day makes 400. Only a stored best below 400 is beaten, so an
// equal best keeps its money and flags and yields no record total.
TEST(DayScore, ABestNotBeatenKeepsItsMoneyAndFlagsAndOffersNoRecord)
{
    // The day earns freeze and clean (300 + 100); the stored best had no-broke.
    const struct {
        const char* name;
        int best;
        bool newBest;
    } cases[] = {
        {"beaten", 399, true},
        {"equalled", 400, false},
        {"above", 5000, false},
    };
    // The stored flags hold only no-broke, which this day cannot earn (1 breakdown), so a kept
    // best can be told apart from the day's {freeze, clean}.
    const Flags before = {0, 0, 0, 1, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileRecord profile = PlayerAtDay3();
        profile.bestMoney[kScoredDay] = c.best;
        std::copy(before.begin(), before.end(), profile.AchievementFlags(kScoredDay).begin());
        const DayScore score =
            ScoreDay({DayOutcome::Goal, kMoney, kScoredDay, DayAchievements{{}, {5, 5, 0, 1}}}, profile);
        EXPECT_EQ(score.money, 400) << "the day's own money is shown all the same";
        EXPECT_EQ(score.newBest, c.newBest);
        EXPECT_EQ(profile.bestMoney[kScoredDay], c.newBest ? 400 : c.best);
        const Flags beaten = {1, 1, 0, 0, 0};
        EXPECT_EQ(StoredFlags(profile, kScoredDay), c.newBest ? beaten : before);
        EXPECT_EQ(score.recordTotal, c.newBest ? std::optional<int>(100 + 200 + 400) : std::nullopt);
        EXPECT_EQ(profile.furthestLevel, kScoredDay + 1) << "a passed day opens the next all the same";
    }
}

// Counts of 5, 5, 5 and 0 breakdowns earn all four achievements (+200) but not the prize under
// default targets. A failed day earns nothing, stores nothing and opens nothing. Only passing the
// furthest day (3) opens the next, and level 59 is the last day: only a passed last day ends the
// career.
TEST(DayScore, TheOutcomeDecidesTheExpertFlagTheNextDayAndWhetherAnythingIsEarned)
{
    // Every achievement's rewards counted, no breakdown; no stored best.
    const struct {
        const char* name;
        DayOutcome outcome;
        int level;
        int furthestAfter;
        uint8_t expert;
        int money;
        bool endsCareer;
    } cases[] = {
        {"expert", DayOutcome::Expert, kScoredDay, kScoredDay + 1, 1, kMoney + 200, false},
        {"goal", DayOutcome::Goal, kScoredDay, kScoredDay + 1, 0, kMoney + 200, false},
        {"failed", DayOutcome::Failed, kScoredDay, kScoredDay, 0, kMoney, false},
        {"a replayed day", DayOutcome::Goal, 2, kScoredDay, 0, kMoney + 200, false},
        {"a day past the furthest", DayOutcome::Expert, 10, kScoredDay, 1, kMoney + 200, false},
        {"the last day", DayOutcome::Goal, 59, kScoredDay, 0, kMoney + 200, true},
        {"the last day failed", DayOutcome::Failed, 59, kScoredDay, 0, kMoney, false},
        {"a level past the last counts as the last", DayOutcome::Goal, 75, kScoredDay, 0, kMoney + 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileRecord profile = PlayerAtDay3();
        // Zeroing day 2's best lets the replayed-day case beat it with 500 and store it.
        profile.bestMoney[2] = 0; // the replayed day is beaten too
        const DayScore score = ScoreDay({c.outcome, kMoney, c.level, DayAchievements{{}, {5, 5, 5, 0}}}, profile);
        // Levels past 59 are expected in slot 59, so 75 reads and writes the same profile entries
        // as the last day.
        const auto slot = static_cast<size_t>(std::min(c.level, 59));
        EXPECT_EQ(score.outcome, c.outcome);
        EXPECT_EQ(profile.furthestLevel, c.furthestAfter);
        EXPECT_EQ(profile.expert[slot], c.expert);
        EXPECT_EQ(score.money, c.money);
        EXPECT_EQ(score.endsCareer, c.endsCareer);
        const bool passed = c.outcome != DayOutcome::Failed;
        EXPECT_EQ(score.newBest, passed);
        EXPECT_EQ(profile.bestMoney[slot], passed ? c.money : 0);
        const Flags all = {1, 1, 1, 1, 0};
        EXPECT_EQ(StoredFlags(profile, static_cast<int>(slot)), passed ? all : Flags{});
        EXPECT_EQ(score.recordTotal.has_value(), passed);
    }
}

// With no counts there is no bonus and no prize, yet the day still becomes the best with all flags
// clear.
TEST(DayScore, WithoutTheDaysCountsNoAchievementIsEarned)
{
    ProfileRecord profile = PlayerAtDay3();
    const DayScore score = ScoreDay({DayOutcome::Goal, kMoney, kScoredDay, std::nullopt}, profile);
    EXPECT_EQ(score.money, kMoney);
    EXPECT_FALSE(score.prize);
    EXPECT_TRUE(score.newBest);
    EXPECT_EQ(StoredFlags(profile, kScoredDay), Flags{});
}

// Day 40 lies past the furthest day and is left out of the sum, so the total stays at 100 + 200 +
// 300.
TEST(DayScore, TheRecordTotalCountsUpToTheFurthestDayAndStaysWithinRange)
{
    ProfileRecord profile = PlayerAtDay3();
    profile.bestMoney[40] = 999; // past the furthest: not counted
    DayScore score = ScoreDay({DayOutcome::Goal, kMoney, kScoredDay, std::nullopt}, profile);
    EXPECT_EQ(score.recordTotal, 100 + 200 + kMoney);

    // Days 1 to 3 each near the int maximum plus 1000 for day 4 overflow an int sum, and the total
    // is expected to stop at 0x7FFFFFFF, the largest 32-bit int.
    for (int level = 1; level <= 3; ++level)
        profile.bestMoney[static_cast<size_t>(level)] = 0x7FFFFF00;
    score = ScoreDay({DayOutcome::Goal, 1000, 4, std::nullopt}, profile);
    EXPECT_EQ(score.recordTotal, 0x7FFFFFFF);
}

} // namespace

#pragma once

// What tests (and the play bot, which drives the board as a test does) see of a game board
// beyond its public surface: the children it made, its counters, goals, upgrades and results, and its
// configuration readers run one at a time. The board names this class its friend; nothing in the game uses it.

#include "game/TMBoard_Game3.h"
#include "game/UpgradeCatalogue.h"

#include <array>
#include <cstdint>
#include <list>
#include <optional>
#include <vector>

class TMBoardTestAccess {
public:
    explicit TMBoardTestAccess(TMBoard_Game3& board) : mBoard(board) {}

    // The children the board made.
    [[nodiscard]] TBoard_Hud* GetHud() const { return mBoard.mHud; }
    [[nodiscard]] TMMiniGame* GetMiniGame() const { return mBoard.mMiniGame; }
    [[nodiscard]] TMBoard_Upgrade* GetUpgradeScreen() const { return mBoard.mUpgradeScreen; }
    [[nodiscard]] TMBoard_Briefing* GetBriefing() const { return mBoard.mBriefing; }
    [[nodiscard]] TutorialScript* GetTutorial() const { return mBoard.mTutorial.get(); }

    // The day as it runs.
    [[nodiscard]] TMCountdown& GetIceCountdown() const { return mBoard.mIceCountdown; }
    [[nodiscard]] TMCountdown& GetSpeedCountdown() const { return mBoard.mSpeedCountdown; }
    /// What the day counted toward the achievement: rewards, or breakdowns for no-broke. Cleared at each career
    /// level start.
    [[nodiscard]] int GetAchievementCounter(Achievement achievement) const
    {
        return mBoard.mAchCounters[IndexOf(achievement)];
    }
    [[nodiscard]] int GetLives() const { return mBoard.mLives; }
    [[nodiscard]] int GetNormalGoal() const { return mBoard.mNormalGoal; }
    [[nodiscard]] int GetExpertGoal() const { return mBoard.mExpertGoal; }
    [[nodiscard]] bool IsGoalSplashShown() const { return mBoard.mGoalSplashShown; }
    [[nodiscard]] bool IsExpertSplashShown() const { return mBoard.mExpertSplashShown; }
    [[nodiscard]] int GetCafeIndex() const { return mBoard.GetCafeIndex(); }
    [[nodiscard]] int GetDayOfLevel() const { return mBoard.GetDayOfLevel(); }
    [[nodiscard]] DayResult DayOf() const { return mBoard.DayOf(); }

    // Upgrades.
    [[nodiscard]] int GetLevelUpgradeKind() const { return mBoard.mLevelUpgradeKind; }
    [[nodiscard]] const std::list<int>& GetPendingUpgrades() const { return mBoard.mPendingUpgrades; }
    [[nodiscard]] const std::vector<TMBoard_Game3::UpgradeStage>& GetUpgradeStages() const
    {
        return mBoard.mUpgradeStages;
    }
    [[nodiscard]] std::vector<UpgradeEntry>& GetFunctionalUpgrades() const { return mBoard.mUpgrades.Functional(); }
    [[nodiscard]] std::vector<UpgradeEntry>& GetVisualUpgrades() const { return mBoard.mUpgrades.Visual(); }
    [[nodiscard]] const std::array<uint8_t, TMBoard_Game3::kUpgradeFlagCount>& GetSurvivalFlags() const
    {
        return mBoard.mSurvivalFlags;
    }
    /// The owned flag of the entry, in the flags of the current mode.
    [[nodiscard]] bool ResolveUpgradeFlag(const UpgradeEntry& entry) const
    {
        return UpgradeCatalogue::IsOwned(entry, mBoard.OwnedFlags());
    }
    [[nodiscard]] int CountCareerOffers() const { return mBoard.CountCareerOffers(); }

    // The results.
    /// The outcome of the last career day that ended; none before.
    [[nodiscard]] std::optional<DayOutcome> GetLastResult() const
    {
        return mBoard.mLastDay ? std::optional<DayOutcome>(mBoard.mLastDay->outcome) : std::nullopt;
    }
    /// The place of the last survival score (kNotPlaced when it made no record), -1 before.
    [[nodiscard]] int GetLastPlace() const { return mBoard.mLastPlace; }

    // The configuration readers the board runs while it loads a level, one at a time.
    void ReadLevelBonusParams(pugi::xml_node root) const { mBoard.ReadLevelBonusParams(root); }
    void ReadGoalParams(pugi::xml_node level) const { mBoard.ReadGoalParams(level); }
    void ReadAchParams(pugi::xml_node level) const { mBoard.ReadAchParams(level); }
    void ReadUpgradeStages(pugi::xml_node level) const { mBoard.ReadUpgradeStages(level); }

private:
    TMBoard_Game3& mBoard; // borrowed
};

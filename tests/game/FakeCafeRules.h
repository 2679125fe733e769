#pragma once

// Rules with no board behind them, for the day's screens on their own: they answer what a test sets and count
// what the screens ask of the level.

#include "game/CafeRules.h"
#include "game/TMBonus.h"
#include "game/UpgradeCatalogue.h"

#include <string>
#include <utility>
#include <vector>

namespace GameTest {

class FakeCafeRules : public CafeRules {
public:
    // What holds now: as the test sets it.
    [[nodiscard]] bool IsSurvival() const override { return mSurvival; }
    [[nodiscard]] bool IsIced() const override { return false; }
    [[nodiscard]] bool IsSpeeded() const override { return false; }
    [[nodiscard]] bool IsUpgradeOwned(const std::string&, const std::string&) const override { return false; }
    [[nodiscard]] const AchParams& GetAchParams() const override { return mAchParams; }
    [[nodiscard]] const LevelBonusParams& GetLevelBonus() const override { return mLevelBonus; }
    [[nodiscard]] bool HasPendingUpgrades() const override { return false; }
    [[nodiscard]] bool IsLevelLoading() const override { return false; }
    [[nodiscard]] float GetLevelProgress() override { return 0.0f; }
    [[nodiscard]] int GetLevel() const override { return mLevel; }
    [[nodiscard]] int GetStage() const override { return mStage; }
    [[nodiscard]] bool TutorialAllows(TutorialIds::LockId) const override { return true; }

    // Reports go nowhere.
    void EarnMoney(int) override {}
    void LoseLife() override {}
    void ReportBreakdown() override {}
    void TutorialEvent(TutorialIds::Event) override {}
    [[nodiscard]] TMBonus& GetChainBonus() override { return mChainBonus; }
    void OnChainBonus(int) override {}
    void ApplyMiniGameBonus(int, int) override {}
    void RecycleOrder(TimePoint*) override {}
    void MarkOrderDirty() override {}

    // The upgrade offer: the test's entries, each preview and withdrawal noted.
    int OfferUpgrades(std::vector<UpgradeEntry*>& out) override
    {
        out.clear();
        for (UpgradeEntry& entry : mOffers)
            out.push_back(&entry);
        return static_cast<int>(out.size());
    }
    void ApplyUpgradeEntry(UpgradeEntry& entry, bool owned) override { mApplied.emplace_back(entry.name, owned); }

    // The level's course, counted.
    void PauseLevel() override { ++mPauses; }
    void ResumeLevel() override { ++mResumes; }
    void RestartLevel() override { ++mRestarts; }
    void LeaveLevel() override { ++mLeaves; }
    void FinishLevel() override { ++mFinishes; }
    void OpenEscapeMenu() override {}
    void OpenUpgradeScreen() override {}

    /// Pauses the screens hold now.
    [[nodiscard]] int HeldPauses() const { return mPauses - mResumes; }

    bool mSurvival = false;
    int mLevel = 1;
    int mStage = 0;
    std::vector<UpgradeEntry> mOffers;
    std::vector<std::pair<std::string, bool>> mApplied; // entry name, owned
    int mPauses = 0;
    int mResumes = 0;
    int mRestarts = 0;
    int mLeaves = 0;
    int mFinishes = 0;

private:
    AchParams mAchParams;
    LevelBonusParams mLevelBonus;
    TMBonus mChainBonus;
};

} // namespace GameTest

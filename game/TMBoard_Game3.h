#pragma once

#include "engine/TMBoard_Game.h"
#include "engine/TMCountdown.h"
#include "game/Achievement.h"
#include "game/CafeRules.h"
#include "game/DayScore.h"
#include "game/LevelOverrides.h"
#include "game/TMBonus.h"
#include "game/UpgradeCatalogue.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TBoard_Hud;
class TMBoard_Briefing;
class TMBoard_EscapeMenu;
class TMBoard_Upgrade;
class TMMiniGame;
class TutorialScript;

/// The cafe's playing field: the board base's hooks filled with the game's rules (career and survival modes,
/// upgrades, the chain bonus, the mini-game, the tutorial, the HUD and the level results). One game board, made by
/// the application's content loading. Main thread, except ReadLevelConfig and
/// ReleaseLevelActors, which the level-loading thread calls while the board does not step.
class TMBoard_Game3 : public TMBoard_Game, public CafeRules {
public:
    /// Its Update is TMBoard_Game's.
    [[nodiscard]] const std::type_info& KeepsToItselfClass() const override { return typeid(TMBoard_Game3); }
    /// Lives at the start of a survival cafe.
    static constexpr int kSurvivalLives = 3;
    /// The owned flags: the profile's in career, the board's own in survival.
    static constexpr size_t kUpgradeFlagCount = UpgradeCatalogue::kFlagCount;
    using UpgradeEntry = ::UpgradeEntry;
    using LevelBonusParams = ::LevelBonusParams;
    using AchParams = ::AchParams;

    /// A survival stage that earns an upgrade when its day is reached.
    struct UpgradeStage {
        int num = 0;
        int kind = kUpgradeNone;
    };

    TMBoard_Game3(Pyxo::PyxoAppBase* app, pugi::xml_node root);
    ~TMBoard_Game3() override;

    // Pyxo::Widget and TMCandyWidget
    void KeyUp(int key) override;
    void OnShow() override;

    // TMBoard_Game
    bool IsLevelOver() override;
    void StartLevel() override;
    void OnLevelFinished() override;
    void ResetLevel() override;
    void ReadLevelConfig(pugi::xml_node root, pugi::xml_node level) override;
    void ReleaseLevelActors() override;
    void OnObjectClicked(TMPickItem* item) override;
    void UpdateLevel() override;
    void LoadActorConfigs(pugi::xml_node root) override;
    void ClearActorConfigs() override;
    void OnMoneyChanged() override;
    void UpdateDayLabel() override;
    bool TryDispatchEvent(TimePoint* point) override;
    void OnPause() override;
    void OnResume() override;
    void OnLevelLoadFailed() override;
    [[nodiscard]] bool OrderNamesProducts(const std::string& order) const override;
    /// The HUD (with the tray) and the briefing card.
    void CollectSharedTextures(std::vector<TextureHandle>& atBegin, std::vector<TextureHandle>& later) override;
    /// The briefing card's picture for the level.
    void CollectLevelTextures(int level, bool survival, std::vector<TextureHandle>& atBegin) override;
    /// The music of the level's cafe, which the board's Show plays.
    void PrepareLevelSounds(int level, bool survival) override;

    /// Survival: one life less; the HUD shows what is left (none below 0, which ends the cafe).
    void LoseLife() override;
    /// The level's result: records (survival) or the career book, then the player file is saved.
    void FinishLevel() override;
    /// The chain bonus paid the stage (0-based): a mini-game part, scripted while the tutorial has one.
    void OnChainBonus(int stage) override;
    /// The mini-game's reward of that kind (0 coin, 1 clean, 2 ice, 3 happy, 4 speed) for a run of amount + 2.
    void ApplyMiniGameBonus(int kind, int amount) override;
    // Upgrades.
    /// The owned flag of the entry of that object and name (functional first, then visual); false without one.
    [[nodiscard]] bool IsUpgradeOwned(const std::string& object, const std::string& name) const override;
    /// Fills out with up to four entries of the level's upgrade kind that are not owned and belong to this cafe,
    /// in catalogue order; returns how many. Survival first takes the oldest pending kind (none left: none).
    int OfferUpgrades(std::vector<UpgradeEntry*>& out) override;
    /// Sets the owned flag and shows it: a functional entry upgrades its bound worker, a visual one re-skins its
    /// objects ("upgrade_skin" or "default_skin") and sends them "on_upgrade" or "on_downgrade".
    void ApplyUpgradeEntry(UpgradeEntry& entry, bool owned) override;

    // CafeRules: the rest, each the board's own state or step.
    [[nodiscard]] bool IsSurvival() const override { return mSurvival; }
    [[nodiscard]] bool IsIced() const override { return mIceCountdown.IsRunning(); }
    [[nodiscard]] bool IsSpeeded() const override { return mSpeedCountdown.IsRunning(); }
    [[nodiscard]] bool HasPendingUpgrades() const override { return !mPendingUpgrades.empty(); }
    [[nodiscard]] bool IsLevelLoading() const override { return IsWaitingForLoad(); }
    [[nodiscard]] float GetLevelProgress() override { return GetProgress(); }
    [[nodiscard]] const AchParams& GetAchParams() const override { return mAchParams; }
    [[nodiscard]] const LevelBonusParams& GetLevelBonus() const override { return mLevelBonus; }
    [[nodiscard]] TMBonus& GetChainBonus() override { return mChainBonus; }
    /// Adds the money and counts it as taken or lost for the day's result.
    void EarnMoney(int amount) override;
    void RecycleOrder(TimePoint* order) override;
    void OpenEscapeMenu() override;
    void OpenUpgradeScreen() override;
    void MarkOrderDirty() override { SetOrderDirty(); }
    [[nodiscard]] int GetLevel() const override { return mLevel; }
    [[nodiscard]] int GetStage() const override { return GetStageCounter(); }
    [[nodiscard]] bool TutorialAllows(TutorialIds::LockId id) const override;
    void TutorialEvent(TutorialIds::Event id) override;
    /// The no-broke achievement's count, and its icon hidden.
    void ReportBreakdown() override;
    void PauseLevel() override { Pause(); }
    void ResumeLevel() override { Resume(); }
    void RestartLevel() override { ReloadLevel(); }
    void LeaveLevel() override;

    /// The pause menu the Escape key opens; null without a widget manager to hand it to.
    [[nodiscard]] TMBoard_EscapeMenu* GetEscapeMenu() const { return mEscapeMenu; }

private:
    // The tests' seam (tests/game/TMBoardTestAccess.h): it reads the board's state and runs its configuration
    // readers one at a time.
    friend class TMBoardTestAccess;

    /// Survival: the level number; career: 1 for days 1-15, 2 for 16-35, 3 for 36-59, else 0.
    [[nodiscard]] int GetCafeIndex() const;
    /// GetCafeIndex of the level.
    [[nodiscard]] static int CafeIndexOf(int level, bool survival);
    /// Survival: the stage counter; career: the day within the cafe, 0 above 59.
    [[nodiscard]] int GetDayOfLevel() const;
    /// How many entries OfferUpgrades would give in career, without changing anything.
    [[nodiscard]] int CountCareerOffers() const;
    /// Owned visual entries of this cafe re-skin their objects.
    void ApplyLevelUpgrades();

    // Configuration readers, in the order the board runs them.
    void ReadLevelBonusParams(pugi::xml_node root);
    void ReadUpgradeCatalogue(pugi::xml_node root);
    void ReadSkinParams(pugi::xml_node sceneRoot);
    void ReadGoalParams(pugi::xml_node level);
    void ReadAchParams(pugi::xml_node level);
    /// Survival: the stage list; career: the level's upgrade kind. Then ApplyLevelUpgrades.
    void ReadUpgradeStages(pugi::xml_node level);
    void ReadLevelOverrides(pugi::xml_node level);
    /// Puts back every value the level's overrides replaced, and clears the start values they set.
    void RestoreOverrides();

    /// A worker broke down (the no-broke achievement).
    void IncrementBreakdownCounter() { ++mAchCounters[IndexOf(Achievement::NoBroke)]; }
    /// The career day as it stands: its money, takings, losses, goals and achievement counts.
    [[nodiscard]] DayResult DayOf() const;
    /// The owned flags of the current mode; null in career without a player file.
    [[nodiscard]] uint8_t* OwnedFlags() const;
    /// The achievement's step for a reward of that amount, toward the target number of rewards.
    void AwardAchievement(Achievement achievement, int target, int amount);
    void SetDayLabel();
    /// Logs a time point the board cannot serve, once per level and reason.
    void LogDroppedEvent(const std::string& reason);
    void PlaySound(const char* name) const;
    /// The level file being played, "cfg\\l%d.xml" or "cfg\\e%d.xml", for messages.
    [[nodiscard]] std::string LevelFileName() const;

    std::array<int, kAchievementCount> mAchCounters{};
    AchParams mAchParams;
    TMBonus mChainBonus;
    std::unique_ptr<TutorialScript> mTutorial;
    bool mGoalSplashShown = false;
    bool mExpertSplashShown = false;
    int mNormalGoal = 0;
    int mExpertGoal = 0;
    std::string mUpgradeSkin;
    std::string mDefaultSkin;
    TMCountdown mIceCountdown;
    TMCountdown mSpeedCountdown;
    int mLives = kSurvivalLives;
    TMBoard_EscapeMenu* mEscapeMenu = nullptr; // borrowed: handed over to the widget manager
    TBoard_Hud* mHud = nullptr;                // borrowed: this board's child "hud"
    TMBoard_Upgrade* mUpgradeScreen = nullptr; // borrowed: this board's child "upgrade"
    TMMiniGame* mMiniGame = nullptr;           // borrowed: the HUD's child "minigame"
    TMBoard_Briefing* mBriefing = nullptr;     // borrowed: this board's child "briefingdlg"
    bool mBriefingTexturesCollected = false;
    std::vector<UpgradeStage> mUpgradeStages; // file order
    size_t mUpgradeStageCursor = 0;
    std::list<int> mPendingUpgrades; // oldest first
    UpgradeCatalogue mUpgrades;
    std::array<uint8_t, kUpgradeFlagCount> mSurvivalFlags{};
    int mLevelUpgradeKind = kUpgradeNone;
    LevelBonusParams mLevelBonus;
    LevelOverrides mOverrides;
    std::set<std::string> mDroppedEventLogs; // reasons logged in this level
    int mTakings = 0;                        // career: the day's money taken in
    int mLosses = 0;                         // career: the day's money lost to guests who left
    int mGuestsLeft = 0;                     // career: the guests who left at a cost
    int mLossesUntaken = 0;                  // career: what they cost beyond the money there was
    std::optional<DayResult> mLastDay;
    int mLastPlace = -1;
};

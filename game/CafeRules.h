#pragma once

#include "game/TutorialIds.h"

#include <string>
#include <vector>

class TMBoard_Game;
class TMBonus;
struct TimePoint;
struct UpgradeEntry;

/// The level bonus parameters: cfg\cfg.xml's "level", for the whole run.
struct LevelBonusParams {
    int bonusCash = 0;          // "bonus_cash": money per amount of the coin reward
    int bonusCashUpgrade = 0;   // "bonus_cash_upgrade": the same with the upgrade "bonus"/"money"
    float workerStamina = 0.0f; // "bonus_wstamina": tidiness per amount of the clean reward
    float clientStamina = 0.0f; // "bonus_cstamina": patience per amount of the happy reward
    float iceTimeout = 0.0f;    // "bonus_iceagetimeout": seconds per amount of the ice reward
    float speedTimeout = 0.0f;  // "bonus_iceagetimeout" read again: seconds per amount of the speed reward
    float clientPause = 0.0f;   // "client_pause": a standing client's pause before it is seated again
};

/// The achievement values of a career level's "achparams".
struct AchParams {
    int freeze = 5;     // ice rewards needed; 0 = no such achievement
    int clean = 5;      // clean rewards needed
    int candy = 5;      // happy rewards needed
    int noBroke = 1;    // 1 = the no-broke achievement exists
    int bonusCash = 50; // result money per achievement earned
    int bonusSuper = 5; // achievements needed for the super bonus (4 without "achparams")
    int bonusSuperCash = 100;
};

/// The rules of the day being played, as the actors, the HUD, the mini-game and the day's screens (escape menu,
/// upgrade screen, briefing card) see them: what holds now (ice, speed, upgrades, the mode, the tutorial's locks),
/// what they report (money, a lost life, a breakdown, the chain, the tutorial's events), the level's course
/// (pause, resume, restart, leave) and the day's screens they open. The game board plays by them and hands them
/// to what it builds; a level's objects learn them when they are loaded on the board. Main thread.
class CafeRules {
public:
    /// The rules the board plays by; null for a board without them (an actor loaded on no board keeps none).
    [[nodiscard]] static CafeRules* Of(TMBoard_Game* board);

    // What holds now.
    [[nodiscard]] virtual bool IsSurvival() const = 0;
    /// The ice reward runs: patience and tidiness stand still.
    [[nodiscard]] virtual bool IsIced() const = 0;
    /// The speed reward runs: the boss hurries.
    [[nodiscard]] virtual bool IsSpeeded() const = 0;
    /// The owned flag of the catalogue entry of that object and name; false without one.
    [[nodiscard]] virtual bool IsUpgradeOwned(const std::string& object, const std::string& name) const = 0;
    [[nodiscard]] virtual const AchParams& GetAchParams() const = 0;
    [[nodiscard]] virtual const LevelBonusParams& GetLevelBonus() const = 0;
    /// Survival: an earned upgrade waits to be chosen.
    [[nodiscard]] virtual bool HasPendingUpgrades() const = 0;
    /// A level is being loaded and has not begun yet.
    [[nodiscard]] virtual bool IsLevelLoading() const = 0;
    /// 0..1: the share of the survival money stage or of the day's events dispatched.
    [[nodiscard]] virtual float GetLevelProgress() = 0;
    /// The level being played: the career day or the survival cafe.
    [[nodiscard]] virtual int GetLevel() const = 0;
    /// Survival: the stage reached.
    [[nodiscard]] virtual int GetStage() const = 0;
    /// The tutorial lets the rule run now; without a running script everything is allowed.
    [[nodiscard]] virtual bool TutorialAllows(TutorialIds::LockId id) const = 0;

    // What the actors report.
    virtual void EarnMoney(int amount) = 0;
    /// Survival: one life less.
    virtual void LoseLife() = 0;
    /// A worker broke down: the no-broke achievement is lost.
    virtual void ReportBreakdown() = 0;
    /// The tutorial's script hears of the event.
    virtual void TutorialEvent(TutorialIds::Event id) = 0;
    [[nodiscard]] virtual TMBonus& GetChainBonus() = 0;
    /// The chain bonus paid the stage (0-based).
    virtual void OnChainBonus(int stage) = 0;
    /// The mini-game's reward of that kind for a run of amount + 2.
    virtual void ApplyMiniGameBonus(int kind, int amount) = 0;
    /// A client's order that no one holds any more goes back to the level's events.
    virtual void RecycleOrder(TimePoint* order) = 0;
    /// The drawing order changed; it is sorted again before the next frame.
    virtual void MarkOrderDirty() = 0;

    // The upgrade offer between days.
    /// Up to four entries of the level's kind not owned and of this cafe; survival spends the oldest pending kind.
    virtual int OfferUpgrades(std::vector<UpgradeEntry*>& out) = 0;
    /// Sets the entry's owned flag and shows it in the cafe.
    virtual void ApplyUpgradeEntry(UpgradeEntry& entry, bool owned) = 0;

    // The level's course.
    /// Counted pause of the level: as many ResumeLevel as PauseLevel calls let it run again.
    virtual void PauseLevel() = 0;
    virtual void ResumeLevel() = 0;
    /// The level loads again from its start.
    virtual void RestartLevel() = 0;
    /// The level is left for the title screen: the board hides, the level stops and its sounds end.
    virtual void LeaveLevel() = 0;
    /// The level's result is recorded and shown; the player file is saved.
    virtual void FinishLevel() = 0;

    // The day's screens.
    /// Shows the escape menu, where the board has one.
    virtual void OpenEscapeMenu() = 0;
    /// Shows the upgrade screen.
    virtual void OpenUpgradeScreen() = 0;

protected:
    /// Not deleted through the rules: the application owns the board.
    ~CafeRules() = default;
};

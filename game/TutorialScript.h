#pragma once

#include "engine/TMCountdown.h"
#include "game/TutorialIds.h"

#include <array>
#include <set>
#include <string>

class TBoard_Hud;
class TMBoard_Game;
class TMMiniGame;

/// One step of a tutorial script: what it waits for, how long the next delay-driven step waits after it, and
/// what it does (hints, locks, a click for the player, mini-game parts, the hint panel).
struct TutorialStep {
    int trigger = 0;                           // event id that runs the step; 0 = the previous step's delay passed
    float delay = 0.0f;                        // seconds before a trigger-0 step may follow
    int showHint = 0;                          // HUD hint id; 0 = none
    int hideHint = 0;                          // HUD hint id; 0 = none
    std::array<int, 4> lockIds{};              // up to the first 0
    std::array<int, 4> unlockIds{};            // up to the first 0
    std::array<const char*, 16> lockNames{};   // up to the first null
    std::array<const char*, 16> unlockNames{}; // up to the first null
    const char* click = nullptr;               // pick item clicked for the player; null = none
    int addParts = 0;                          // scripted mini-game parts added now
    bool panel = false;                        // the HUD's "tutor_bg" panel shown or hidden
    int enable = 0;                            // 0-based tray position of the part to enable; 0 = none
};

/// A level's script: its steps and the mini-game parts it deals out in order.
struct TutorialScriptRow {
    int level = 0;
    const TutorialStep* steps = nullptr;
    int stepCount = 0;
    const int* partKinds = nullptr;
    const bool* partEnabled = nullptr;
    int partCount = 0;
};

/// The compiled-in tutorial of the first career day: steps that show and hide the HUD's hints, lock and unlock
/// rules and objects, click for the player and feed the mini-game, each waiting for a game event or a delay.
/// Owned by the game board; started at every career level start. Without a running script every id and name is
/// allowed. Main thread.
class TutorialScript {
public:
    using Event = TutorialIds::Event;
    using LockId = TutorialIds::LockId;
    using enum TutorialIds::Event;
    using enum TutorialIds::LockId;

    /// The hints go to the HUD and the script's clicks to the board (either may be null: none are shown or made).
    TutorialScript(TBoard_Hud* hud, TMBoard_Game* board);
    ~TutorialScript();
    TutorialScript(const TutorialScript&) = delete;
    TutorialScript& operator=(const TutorialScript&) = delete;

    /// Clears the running state and the locks; runs the script of that level when there is one.
    void Start(int level);
    /// Runs the given script from its first step; the row must outlive the run.
    void Start(const TutorialScriptRow& row);
    /// Takes an Event.
    void OnEvent(int id);
    void Update();
    /// Stops the script and forgets the locks.
    void Clear();
    /// Whether the rule of that LockId runs now.
    [[nodiscard]] bool IsIdAllowed(int id) const;
    [[nodiscard]] bool IsNameAllowed(const std::string& name) const;
    /// The next scripted mini-game part's kind and enabled flag; -1 when none is left or no script runs.
    int NextScriptedPart(bool& enabled);
    [[nodiscard]] bool IsRunning() const;
    /// The index of the step that runs next (0 when none runs).
    [[nodiscard]] int GetStepIndex() const { return mStepIndex; }

    /// The table of scripts, one row per level that has one.
    [[nodiscard]] static const TutorialScriptRow* FindRow(int level);

private:
    void ApplyStep(const TutorialStep& step);
    /// While the step waits for the player and every hint the script left open was closed (a stray click closes
    /// a note), the notes come back after a short while: a lesson never waits without its instruction in sight.
    void ReopenClosedHints();
    [[nodiscard]] TMMiniGame* MiniGame() const;

    TBoard_Hud* mHud;                     // borrowed
    TMBoard_Game* mBoard;                 // borrowed
    const TutorialStep* mSteps = nullptr; // the running script's steps; null = none runs
    int mStepCount = 0;
    int mStepIndex = 0;
    const int* mPartKinds = nullptr;
    const bool* mPartEnabled = nullptr;
    int mNextPart = 0;
    int mPartCount = 0;
    int mLastShownHint = 0;   // the hint the last applied step showed; 0 = none
    std::set<int> mOpenHints; // shown by a step and not hidden by a later one
    TMCountdown mDelay;
    TMCountdown mReopenDelay; // runs from the moment the last open hint was closed
    std::set<int> mLockedIds;
    std::set<std::string> mLockedNames;
};

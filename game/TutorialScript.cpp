/*
 * Runs the compiled-in tutorial scripts as a step machine. Start loads a row's steps and mini-game
 * parts. OnEvent and Update then move one step at a time: a step with a trigger waits for that
 * event, and a trigger-0 step waits until the previous step's delay has passed. Each applied step
 * changes the lock sets that IsIdAllowed and IsNameAllowed answer from, shows or hides HUD hints,
 * may click an item on the board, and deals scripted parts to the HUD's mini-game. When the last
 * step has run, mSteps becomes null, so every id and name is allowed again.
 */
#include "game/TutorialScript.h"

#include "engine/EngineLog.h"
#include "engine/TMBoard_Game.h"
#include "game/TBoard_Hud.h"
#include "game/TMMiniGame.h"

#include <algorithm>
#include <iterator>

namespace {

using Names = std::array<const char*, 16>;

// The objects of the first day that the tutorial unlocks one by one.
constexpr Names kAllNine{"client_place02", "client_place03", "client_place04", "trash_bin", "tray",
                         "wash_stand",     "table01",        "table03",        "table04"};

// Events that only the player's own play sends: an allowed click and a mini-game reward.
constexpr int kEventClick = 2;
// These must stay equal to kEventAllowedClick and kEventMiniGameReward; ReopenClosedHints compares
// step triggers against them.
constexpr int kEventReward = 6;
// Seconds of game time before a closed note of a step that waits for the player comes back.
constexpr float kReopenSeconds = 3.0f;

// Ids: 1 patience, 2 idle tidiness, 3 work wear, 4 work timer, 5 client events, 6 chain parts.
// Events: 1 seated, 2 click, 3 paid, 4 ready to order, 6 mini-game reward, 8 work finished.
constexpr TutorialStep kDay1Steps[] = {
    /* 0 */ {.lockIds = {1, 6, 4, 3}, .lockNames = kAllNine},
    /* 1 */ {.trigger = 1, .showHint = 1, .lockIds = {5}, .unlockNames = {"client_place02"}},
    /* 2 */ {.trigger = 2, .hideHint = 1, .lockNames = {"client_place02"}},
    /* 3 */ {.trigger = 4, .delay = 3.0f, .showHint = 2},
    /* 4 */ {.showHint = 4, .hideHint = 2, .unlockNames = {"table01"}},
    /* 5 */ {.trigger = 2, .showHint = 5, .hideHint = 4, .lockNames = {"table01"}, .unlockNames = {"table04"}},
    /* 6 */ {.trigger = 2, .showHint = 6, .hideHint = 5, .lockNames = {"table04"}, .unlockNames = {"table03"}},
    /* 7 */
    {.trigger = 2, .delay = 3.0f, .showHint = 7, .hideHint = 6, .unlockIds = {4, 3, 2}, .lockNames = {"table03"}},
    /* 8 */ {.hideHint = 7},
    /* 9 */ {.trigger = 8, .showHint = 8, .unlockNames = {"table01"}},
    /* 10 */
    {.trigger = 2, .showHint = 9, .hideHint = 8, .lockNames = {"table01"}, .unlockNames = {"client_place02"}},
    /* 11 */ {.trigger = 2, .hideHint = 9, .lockNames = {"client_place02"}},
    /* 12 */ {.trigger = 3, .delay = 3.0f, .showHint = 10},
    /* 13 */ {.showHint = 11, .hideHint = 10, .unlockNames = {"wash_stand"}},
    /* 14 */ {.trigger = 2, .showHint = 12, .hideHint = 11, .lockNames = {"wash_stand"}, .unlockNames = {"table01"}},
    /* 15 */ {.trigger = 2, .hideHint = 12, .unlockIds = {5}, .lockNames = {"table01"}},
    /* 16 */ {.trigger = 1, .showHint = 13, .lockIds = {5}, .unlockNames = {"client_place03"}},
    /* 17 */ {.trigger = 2, .hideHint = 13, .lockNames = {"client_place03"}},
    /* 18 */ {.trigger = 4, .delay = 0.1f, .showHint = 14},
    /* 19 */ {.showHint = 15, .unlockNames = {"table04"}},
    /* 20 */ {.trigger = 2, .showHint = 16, .hideHint = 15, .lockNames = {"table04"}, .unlockNames = {"table03"}},
    /* 21 */ {.trigger = 2, .delay = 0.1f, .hideHint = 16, .lockNames = {"table03"}},
    /* 22 */ {.delay = 0.1f, .showHint = 17, .hideHint = 14, .unlockNames = {"client_place03"}},
    /* 23 */ {.showHint = 18},
    /* 24 */ {.trigger = 2, .delay = 0.1f, .hideHint = 17, .lockNames = {"client_place03"}},
    /* 25 */ {.delay = 5.0f, .hideHint = 18, .panel = true},
    /* 26 */ {.unlockIds = {5, 6}, .panel = true},
    /* 27 */ {.trigger = 1, .lockIds = {5}, .panel = true},
    /* 28 */ {.unlockIds = {5}, .panel = true},
    /* 29 */ {.trigger = 1, .lockIds = {5}, .panel = true},
    /* 30 */ {.unlockIds = {5}, .panel = true},
    /* 31 */ {.trigger = 1, .delay = 5.0f, .showHint = 19, .lockIds = {5}, .panel = true},
    /* 32 */ {.showHint = 20, .hideHint = 19, .unlockNames = {"table01"}, .click = "table01", .panel = true},
    /* 33 */ {.trigger = 2, .delay = 0.3f, .lockNames = {"table01"}, .panel = true},
    /* 34 */ {.unlockNames = {"table04"}, .click = "table04", .panel = true},
    /* 35 */ {.trigger = 2, .delay = 0.3f, .lockNames = {"table04"}, .panel = true},
    /* 36 */ {.unlockNames = {"table03"}, .click = "table03", .panel = true},
    /* 37 */ {.trigger = 2, .delay = 0.3f, .lockNames = {"table03"}, .panel = true},
    /* 38 */ {.unlockNames = {"client_place04"}, .click = "client_place04", .panel = true},
    /* 39 */ {.trigger = 2, .delay = 0.3f, .lockNames = {"client_place04"}, .panel = true},
    /* 40 */ {.unlockNames = {"client_place03"}, .click = "client_place03", .panel = true},
    /* 41 */ {.trigger = 2, .delay = 0.3f, .lockNames = {"client_place03"}, .panel = true},
    /* 42 */ {.unlockNames = {"client_place02"}, .click = "client_place02", .panel = true},
    /* 43 */
    {.trigger = 2,
     .delay = 5.0f,
     .showHint = 21,
     .hideHint = 20,
     .lockNames = {"client_place02"},
     .addParts = 4,
     .enable = 2},
    /* 44 */ {.trigger = 6, .delay = 2.0f, .showHint = 22, .hideHint = 21},
    /* 45 */ {.showHint = 23, .hideHint = 22, .enable = 2},
    /* 46 */ {.trigger = 6, .delay = 3.0f, .showHint = 24, .hideHint = 23},
    /* 47 */ {.hideHint = 24, .unlockIds = {2, 5}, .unlockNames = kAllNine},
    /* 48 */ {.trigger = 1},
};
// Keeps the step count in line with the step indexes written beside the rows.
static_assert(std::size(kDay1Steps) == 49);

// The kinds that NextScriptedPart hands out in order; step 43 takes the first four, and any later
// takers get the rest until all eight are used.
constexpr int kDay1PartKinds[] = {0, 0, 1, 0, 1, 1, 3, 1};
constexpr bool kDay1PartEnabled[] = {false, false, false, false, false, false, false, false};
// Both tables are read with the same index, so their lengths must match.
static_assert(std::size(kDay1PartKinds) == std::size(kDay1PartEnabled));

// One row per scripted level; FindRow searches it linearly, and only level 1 has a script.
constexpr TutorialScriptRow kScripts[] = {
    {1, kDay1Steps, static_cast<int>(std::size(kDay1Steps)), kDay1PartKinds, kDay1PartEnabled,
     static_cast<int>(std::size(kDay1PartKinds))},
};

} // namespace

TutorialScript::TutorialScript(TBoard_Hud* hud, TMBoard_Game* board) : mHud(hud), mBoard(board) {}

TutorialScript::~TutorialScript() = default;

const TutorialScriptRow* TutorialScript::FindRow(int level)
{
    for (const TutorialScriptRow& row : kScripts) {
        if (row.level == level)
            return &row;
    }
    return nullptr;
}

// A level without a row still clears the locks left by an earlier day's script.
void TutorialScript::Start(int level)
{
    if (const TutorialScriptRow* row = FindRow(level))
        Start(*row);
    else
        Clear();
}

void TutorialScript::Start(const TutorialScriptRow& row)
{
    Clear();
    // A row with no steps leaves the script stopped, so every id and name stays allowed.
    if (!row.steps || row.stepCount <= 0)
        return;
    mSteps = row.steps;
    mStepCount = row.stepCount;
    mPartKinds = row.partKinds;
    mPartEnabled = row.partEnabled;
    mPartCount = row.partCount;
    mNextPart = 0;
    // A delay left from an earlier run must not hold back the first step.
    mDelay.Start(0.0f);
    // Runs step 0 at once when its trigger is 0; on day 1 that locks four rules and all nine
    // objects before the player can act.
    OnEvent(kEventDelay);
}

void TutorialScript::OnEvent(int id)
{
    if (!IsRunning())
        return;
    const TutorialStep& step = mSteps[mStepIndex];
    // An event that does not match is dropped, not queued; a triggered step runs even while a
    // delay is still counting.
    if (step.trigger != 0 && step.trigger != id)
        return;
    // Update fires kEventDelay again each frame, so this step runs once the delay ends.
    if (step.trigger == 0 && mDelay.IsRunning())
        return;
    ApplyStep(step);
    // The step may have reached the board, whose hooks can stop the script meanwhile.
    if (!IsRunning())
        return;
    // The delay is started after the step's effects. For example, step 3 (trigger 4, delay 3)
    // shows hint 2, and step 4 follows 3 s later, or sooner if hint 2 is closed.
    mDelay.Start(step.delay);
    // After the last step, mSteps becomes null, which stops the script; mStepIndex keeps its last
    // value.
    if (++mStepIndex >= mStepCount) {
        mSteps = nullptr;
        mStepCount = 0;
    }
}

void TutorialScript::Update()
{
    if (!IsRunning())
        return;
    // Called only while running, so ReopenClosedHints may index mSteps[mStepIndex].
    ReopenClosedHints();
    if (mDelay.IsRunning()) {
        // Closing the last shown hint cuts the delay short; a step that showed no hint sets
        // mLastShownHint to 0, so its delay always runs to the end.
        const bool hintClosed = mLastShownHint != 0 && mHud && !mHud->IsTutorialHintVisible(mLastShownHint);
        if (!hintClosed)
            return;
    }
    // Zeroes the delay so the trigger-0 check in OnEvent passes.
    mDelay.Start(0.0f);
    OnEvent(kEventDelay);
}

// mDelay, mReopenDelay and mNextPart are left as they are; Start resets the ones it needs.
void TutorialScript::Clear()
{
    mSteps = nullptr;
    mStepCount = 0;
    mStepIndex = 0;
    mLastShownHint = 0;
    mOpenHints.clear();
    mLockedIds.clear();
    mLockedNames.clear();
}

void TutorialScript::ReopenClosedHints()
{
    const int trigger = mSteps[mStepIndex].trigger;
    const bool waitsForPlayer = trigger == kEventClick || trigger == kEventReward;
    // Without a HUD, hints count as open, so the reopen path never calls mHud.
    const bool anyOpen = !mHud || std::any_of(mOpenHints.begin(), mOpenHints.end(),
                                              [this](int id) { return mHud->IsTutorialHintVisible(id); });
    // While any hint is visible, or the step does not wait for a click or reward, the 3 s
    // countdown is restarted every frame. It can only expire after every open hint has stayed
    // closed for 3 s.
    if (anyOpen || !waitsForPlayer || mOpenHints.empty()) {
        mReopenDelay.Start(kReopenSeconds);
        return;
    }
    if (mReopenDelay.IsRunning())
        return;
    // After the hints are shown again they are visible, so the next frame restarts the countdown.
    for (int id : mOpenHints)
        mHud->ShowTutorialHint(id, true);
}

bool TutorialScript::IsIdAllowed(int id) const
{
    return !IsRunning() || !mLockedIds.count(id);
}

bool TutorialScript::IsNameAllowed(const std::string& name) const
{
    return !IsRunning() || !mLockedNames.count(name);
}

// Advances mNextPart, so each part is dealt at most once per run, whoever asks for it.
int TutorialScript::NextScriptedPart(bool& enabled)
{
    if (!IsRunning() || !mPartKinds || mNextPart >= mPartCount)
        return -1;
    enabled = mPartEnabled[mNextPart];
    return mPartKinds[mNextPart++];
}

bool TutorialScript::IsRunning() const
{
    return mSteps != nullptr;
}

TMMiniGame* TutorialScript::MiniGame() const
{
    return mHud ? dynamic_cast<TMMiniGame*>(mHud->FindChild("minigame")) : nullptr;
}

// Locks are applied before unlocks within a step, so an id or name that a step both locks and
// unlocks ends up unlocked. Each array is read up to its first 0 or null.
void TutorialScript::ApplyStep(const TutorialStep& step)
{
    for (int id : step.lockIds) {
        if (id == 0)
            break;
        mLockedIds.insert(id);
    }
    for (int id : step.unlockIds) {
        if (id == 0)
            break;
        mLockedIds.erase(id);
    }
    for (const char* name : step.lockNames) {
        if (!name)
            break;
        mLockedNames.insert(name);
    }
    for (const char* name : step.unlockNames) {
        if (!name)
            break;
        mLockedNames.erase(name);
    }

    // Set even when showHint is 0, which drops the early end in Update for this step's delay.
    mLastShownHint = step.showHint;
    // A hint both shown and hidden by one step ends closed, because the erase runs after the
    // insert.
    if (step.showHint != 0)
        mOpenHints.insert(step.showHint);
    if (step.hideHint != 0)
        mOpenHints.erase(step.hideHint);
    if (mHud) {
        if (step.showHint != 0)
            mHud->ShowTutorialHint(step.showHint, true);
        if (step.hideHint != 0)
            mHud->ShowTutorialHint(step.hideHint, false);
    }

    // The unlocks above come first, so a step can unlock the item it clicks (step 32 unlocks and
    // clicks table01).
    if (step.click && mBoard)
        mBoard->ClickItem(step.click);

    TMMiniGame* miniGame = MiniGame();
    if (step.addParts > 0 && !miniGame)
        EngineLog("tutorial: the HUD has no mini-game; %d scripted parts are not added", step.addParts);
    // Stops early when the dealt parts run out; the mini-game is looked up once per step.
    for (int i = 0; i < step.addParts && miniGame; ++i) {
        bool enabled = true;
        // Chain payouts take scripted parts too once they are unlocked, so fewer may be left than the step asks.
        const int kind = NextScriptedPart(enabled);
        if (kind < 0)
            break;
        miniGame->AddPart(kind, enabled, false);
    }
    // enable is a tray position and 0 means none, so the first position can never be enabled this
    // way.
    if (step.enable != 0 && miniGame)
        miniGame->EnablePartAt(step.enable);

    // Runs for every step, so any step without panel set hides the panel (step 43 hides it after
    // steps 25 to 42 kept it shown).
    if (mHud)
        mHud->ShowTutorialPanel(step.panel);
}

/*
 * Implements the in-game HUD dialog. The constructor loads the "hud" layout, logs any top-level
 * container that is absent, and loads the clock and survival upgrade frame sequences. AddChild
 * receives each named child, records the containers and their inner widgets in mBound, and
 * collects tutorial hints by their number. Activate reads mSurvival, as set by SetMode, to choose
 * which frame list to acquire; Deactivate releases that list. Update moves the clock or upgrade
 * indicator along with the rules' level progress. The other methods show or hide panels, splashes,
 * lives, hints and medals, and each one skips a widget that is absent.
 */
#include "game/TBoard_Hud.h"

#include "engine/ControlDrawing.h"
#include "engine/EngineLog.h"
#include "engine/TMBoard_Game.h"
#include "engine/TMButton.h"
#include "engine/TMEngine.h"
#include "engine/TMSoundManager.h"
#include "engine/TMText.h"
#include "engine/TMTexture.h"
#include "engine/TextureTable.h"
#include "engine/XmlConfig.h"
#include "game/CafeRules.h"
#include "shell/ContentNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// These are the containers the layout should have. The constructor logs each one that FindChild
// cannot find, and carries on.
constexpr const char* kTopLevelNames[] = {"right_part",         "menu_btn",    "left_part",     "achievments",
                                          "left_survival_part", "goal_splash", "expert_splash", "survival_life",
                                          "globalclean",        "freeze",      "tutor_bg"};
// A child named with this prefix followed by a number becomes the tutorial hint for that number.
constexpr const char* kHintPrefix = "tutorial";
/// The clean effect and the freeze bar play their effects four times as large.
constexpr float kRewardEffectScale = 4.0f;

void ShowWidget(TMCandyWidget* widget)
{
    if (widget)
        widget->Show();
}

void HideWidget(TMCandyWidget* widget)
{
    if (widget)
        widget->Hide();
}

void ShowWithChildren(TMCandyWidget* widget)
{
    if (!widget)
        return;
    widget->Show();
    widget->ShowChildren();
}

void HideWithChildren(TMCandyWidget* widget)
{
    if (!widget)
        return;
    widget->HideChildren();
    widget->Hide();
}

/// The frame for progress p of n frames (n > 0): trunc(p x (n - 1)), kept within the list, as survival progress
/// may pass 1.
int FrameFor(float progress, size_t count)
{
    // Example with 12 frames: progress 0.5 gives trunc(5.5) = 5; progress 1 gives 11, the last
    // frame; progress 1.3 gives 14.3, which is clamped to 11. Update calls this only with a
    // non-empty list.
    const double frame = std::trunc(static_cast<double>(progress) * static_cast<double>(count - 1));
    return static_cast<int>(std::clamp(frame, 0.0, static_cast<double>(count - 1)));
}

} // namespace

TBoard_Hud::TBoard_Hud(TMCandyWidget* board, CafeRules& rules, Pyxo::PyxoAppBase* app, pugi::xml_node root)
    : TMDialog(board, app), mRules(rules), mHudFile(XmlFileOf(root))
{
    // The children exist only after LoadByName, so the checks for them come after it.
    LoadByName(root, "hud");
    for (const char* name : kTopLevelNames) {
        if (!FindChild(name))
            LogMissing(name);
    }
    mClockFrames = LoadFrames("hud_watch%02d");
    mUpgradeFrames = LoadFrames("hud_upgrade_%02d");
    mAchievementPos = kFirstAchievementPos;
    // -1 matches no frame, so the first Update always sets a texture.
    mLastFrame = -1;
}

TBoard_Hud::~TBoard_Hud() = default;

std::vector<TextureHandle> TBoard_Hud::LoadFrames(const char* format)
{
    std::vector<TextureHandle> frames;
    TMEngine* engine = TMEngine::GetEngine();
    TextureTable* table = engine ? engine->GetTextureTable() : nullptr;
    if (!table)
        return frames;
    // Frames are read from index 0 upward until the first name the table lacks. A gap ends the
    // list, and without frame 0 the list stays empty.
    for (int i = 0;; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, format, i);
        TextureHandle frame = table->Find(name);
        if (!frame.GetRecord())
            break;
        frames.push_back(frame);
    }
    return frames;
}

void TBoard_Hud::LogMissing(const std::string& name)
{
    // The set holds each name once, so a widget that is looked up several times is reported only
    // once.
    if (mLoggedMissing.insert(name).second)
        EngineContentWarning("hud: no child \"%s\"; what it shows is left out", name.c_str());
}

TMCandyWidget* TBoard_Hud::BindChild(TMCandyWidget* parent, const std::string& parentName, const std::string& name)
{
    // parent is not null here, because AddChild returns before binding anything when the child is
    // null.
    TMCandyWidget* child = parent->FindChild(name);
    if (!child)
        LogMissing(parentName + "/" + name);
    return child;
}

// ---- Binding ------------------------------------------------------------------------------------------------------

void TBoard_Hud::AddChild(const std::string& name, TMCandyWidget* child)
{
    Bound& b = mBound;
    const auto bind = [&](const std::string& childName) { return BindChild(child, name, childName); };
    // A null child is still passed on to the dialog, but nothing is bound from it.
    if (!child) {
        TMDialog::AddChild(name, child);
        return;
    }
    if (name == "right_part") {
        b.rightPart = child;
        b.goalBkg = bind("goal_bkg");
        b.expertBkg = bind("expert_bkg");
        b.goalValue = bind("goal_value");
        b.expertValue = bind("expert_value");
        b.goalText = bind("goal_text");
        b.expertText = bind("expert_text");
        b.moneyGoalValue = bind("money_goal_value");
        b.moneyExpertValue = bind("money_expert_value");
        b.moneyGoalGhost = bind("money_goal_value_ghost");
        b.moneyExpertGhost = bind("money_expert_value_ghost");
    } else if (name == "menu_btn") {
        b.menuButton = child;
    } else if (name == "left_part") {
        b.leftPart = child;
        b.clock = bind("clock");
        b.alarm = bind("alarm");
        b.closed = bind("closed");
    } else if (name == "achievments") {
        b.achievements = child;
        char childName[32];
        // Every achievement binds an icon "ach_N". Only counted achievements bind the five level
        // icons "ach_N_01" to "ach_N_05"; the level slots of the others are never bound here.
        for (const Achievement achievement : kAchievements) {
            std::snprintf(childName, sizeof childName, "ach_%01d", NumberOf(achievement));
            b.achIcons[IndexOf(achievement)] = bind(childName);
            if (!IsCounted(achievement))
                continue;
            for (int level = 1; level <= 5; ++level) {
                std::snprintf(childName, sizeof childName, "ach_%d_%02d", NumberOf(achievement), level);
                b.achLevels[IndexOf(achievement)][size_t(level - 1)] = bind(childName);
            }
        }
    } else if (name == "left_survival_part") {
        b.leftSurvivalPart = child;
        // The survival part binds its own "clock" child as the upgrade clock, kept apart from the
        // clock in left_part.
        b.upgradeClock = bind("clock");
        b.upgradeBack = bind("upgrade_back");
        b.upgradeButton = bind("upgrade_btn");
    } else if (name == "goal_splash") {
        b.goalSplash = child;
    } else if (name == "expert_splash") {
        b.expertSplash = child;
    } else if (name == "survival_life") {
        b.survivalLife = child;
        for (int i = 0; i < 4; ++i)
            b.lives[size_t(i)] = bind("life_" + std::to_string(i));
    } else if (name == "globalclean") {
        b.globalClean = child;
        b.globalCleaning = bind("globalcleaning");
        // The scale is set once, when the widget is bound, and not each time the effect is shown.
        if (b.globalCleaning)
            b.globalCleaning->SetScale(kRewardEffectScale);
    } else if (name == "freeze") {
        b.freeze = child;
        for (int i = 0; i < 3; ++i) {
            TMCandyWidget* step = bind("step_" + std::to_string(i + 1));
            b.freezeSteps[size_t(i)] = step;
            if (step)
                step->SetScale(kRewardEffectScale);
        }
    } else if (name == "tutor_bg") {
        b.tutorBg = child;
    } else if (name.rfind(kHintPrefix, 0) == 0) {
        // Example: "tutorial12" gives the digits "12" and hint 12. Digits that CheckContentInt
        // rejects, or a number below 0, are logged with the reason and are not registered.
        const std::string digits = name.substr(std::char_traits<char>::length(kHintPrefix));
        int32_t id = 0;
        const Pyxo::ContentNumberFault fault = Pyxo::CheckContentInt(digits, id);
        if (fault == Pyxo::ContentNumberFault::None && id >= 0)
            mHints.emplace(id, child); // the first of a name stays, as in the dialog
        else
            EngineContentWarning("%s: hud: \"%s\": \"%s\" after \"%s\" %s; it is no tutorial hint", mHudFile.c_str(),
                                 name.c_str(), digits.c_str(), kHintPrefix,
                                 fault == Pyxo::ContentNumberFault::None ? "is below 0"
                                                                         : Pyxo::ContentNumberFaultText(fault));
    }
    // Every non-null child, bound or not, also goes into the dialog's own list.
    TMDialog::AddChild(name, child);
}

// ---- Widget -------------------------------------------------------------------------------------------------------

void TBoard_Hud::OnShow()
{
    // This keeps the HUD above its siblings each time it is shown.
    if (mParent)
        mParent->BringToFront(this);
}

void TBoard_Hud::Activate()
{
    TMDialog::Activate();
    // The pointer records which list was acquired, so Deactivate releases that same list even if
    // SetMode changes mSurvival in between.
    mAcquiredFrames = mSurvival ? &mUpgradeFrames : &mClockFrames;
    for (TextureHandle& frame : *mAcquiredFrames)
        frame.Acquire();
    if (mSurvival) {
        HideWidget(mBound.achievements);
        return;
    }
    // The closed sign shown by a previous day's alarm is hidden again.
    HideWidget(mBound.closed);
    // A survival cafe before this day hid the container.
    ShowWidget(mBound.achievements);
    // All medal icons start hidden; below, only the NoBroke medal may be shown at once.
    for (TMCandyWidget* icon : mBound.achIcons)
        HideWidget(icon);
    // The medal the day's result awards without a breakdown, and only then.
    if (mRules.GetAchParams().noBroke == 1)
        ShowWidget(mBound.achIcons[IndexOf(Achievement::NoBroke)]);
    for (auto& row : mBound.achLevels) {
        for (TMCandyWidget* icon : row)
            HideWidget(icon);
    }
}

void TBoard_Hud::Deactivate()
{
    TMDialog::Deactivate();
    if (mAcquiredFrames) {
        for (TextureHandle& frame : *mAcquiredFrames)
            frame.Release();
        mAcquiredFrames = nullptr;
    }
}

void TBoard_Hud::CollectTextures(std::vector<TextureHandle>& shown, std::vector<TextureHandle>& hidden) const
{
    // Both frame lists are reported as shown, whatever the mode, in addition to the dialog's own
    // textures.
    TMDialog::CollectTextures(shown, hidden);
    shown.insert(shown.end(), mClockFrames.begin(), mClockFrames.end());
    shown.insert(shown.end(), mUpgradeFrames.begin(), mUpgradeFrames.end());
}

void TBoard_Hud::OnControl(intptr_t controlId)
{
    // A control id is the widget's address, as IdOf gives it, so it is compared directly with the
    // bound buttons.
    const auto* control = reinterpret_cast<const TMCandyWidget*>(controlId);
    if (!control)
        return;
    if (control == mBound.menuButton)
        mRules.OpenEscapeMenu();
    else if (control == mBound.upgradeButton)
        mRules.OpenUpgradeScreen();
}

void TBoard_Hud::Update()
{
    TMDialog::Update();
    if (!mVisible)
        return;
    // Nothing moves while the clock widget is absent or hidden.
    if (mBound.clock && mBound.clock->mVisible) {
        const float progress = mRules.GetLevelProgress();
        const std::vector<TextureHandle>& frames = mSurvival ? mUpgradeFrames : mClockFrames;
        // Without frames there is nothing to index: the indicator stays as it is.
        if (frames.empty()) {
            // The flag stays set, so this warning appears once per HUD.
            if (!mNoFramesLogged) {
                mNoFramesLogged = true;
                EngineContentWarning("hud: no %s frames; the indicator is left as it is",
                                     mSurvival ? "\"hud_upgrade_%02d\"" : "\"hud_watch%02d\"");
            }
        } else if (mSurvival) {
            const int frame = FrameFor(progress, frames.size());
            // While upgrades are pending, the upgrade clock is hidden instead of being moved
            // forward.
            if (!mRules.HasPendingUpgrades()) {
                if (frame != mLastFrame) {
                    mLastFrame = frame;
                    if (mBound.upgradeClock) {
                        ControlDrawing::SetTexture(mBound.upgradeClock, frames[size_t(frame)]);
                        mBound.upgradeClock->SetVisible(true);
                    }
                }
            } else if (mBound.upgradeClock) {
                mBound.upgradeClock->SetVisible(false);
            }
        } else {
            const int frame = FrameFor(progress, frames.size());
            const int last = static_cast<int>(frames.size()) - 1;
            if (frame != mLastFrame) {
                mLastFrame = frame;
                ControlDrawing::SetTexture(mBound.clock, frames[size_t(frame)]);
            }
            // The alarm and the closed sign show once, when the last frame is first reached; only
            // SetMode arms the alarm again. Any earlier frame hides the alarm.
            if (frame == last && mAlarmArmed) {
                ShowWidget(mBound.alarm);
                ShowWidget(mBound.closed);
                mAlarmArmed = false;
            } else if (frame != last) {
                HideAlarm();
            }
        }
    }
    if (mBound.freeze && mBound.freeze->mVisible && !mFreezeCountdown.IsRunning())
        HideWithChildren(mBound.freeze);
}

void TBoard_Hud::HideAlarm()
{
    TMCandyWidget* alarm = mBound.alarm;
    // Only an alarm that is visible and not already leaving, or one still coming in, is hidden, so
    // Hide does not restart on every frame.
    if (alarm && ((alarm->mVisible && !alarm->IsHiding()) || alarm->IsShowing()))
        alarm->Hide();
}

void TBoard_Hud::PlaySound(const char* name) const
{
    TMEngine::PlaySound(name);
}

// ---- Modes and panels ---------------------------------------------------------------------------------------------

void TBoard_Hud::SetMode(bool survival)
{
    mSurvival = survival;
    mLastFrame = -1;
    // Resetting mLastFrame makes the next Update set the texture, and the alarm is armed for the
    // new day.
    mAlarmArmed = true;
    ShowWidget(mBound.goalBkg);
    ShowWidget(mBound.goalText);
    ShowWidget(mBound.goalValue);
    ShowWidget(mBound.moneyGoalValue);
    ShowWidget(mBound.moneyGoalGhost);
    ShowWidget(mBound.rightPart);
    if (survival) {
        ShowWidget(mBound.survivalLife);
        ShowWidget(mBound.leftSurvivalPart);
    } else {
        ShowWidget(mBound.leftPart);
    }
}

void TBoard_Hud::Reset()
{
    for (size_t i = 0; i < 3; ++i)
        HideWidget(mBound.lives[i]);
    mShownLives = 0;
    HideWidget(mBound.leftPart);
    HideWidget(mBound.leftSurvivalPart);
    // The splashes are hidden together with their children, since ShowWithChildren showed both.
    HideWithChildren(mBound.goalSplash);
    HideWithChildren(mBound.expertSplash);
    for (TMCandyWidget* panel :
         {mBound.goalBkg, mBound.expertBkg, mBound.goalValue, mBound.expertValue, mBound.goalText, mBound.expertText,
          mBound.moneyGoalValue, mBound.moneyExpertValue, mBound.moneyGoalGhost, mBound.moneyExpertGhost})
        HideWidget(panel);
    HideWidget(mBound.survivalLife);
    ShowUpgradeButton(false);
    HideWidget(mBound.rightPart);
    // Every hint is hidden, but the map still holds them for later ShowTutorialHint calls.
    for (auto& [id, hint] : mHints)
        hint->Hide();
}

void TBoard_Hud::ShowGoalSplash()
{
    ShowWithChildren(mBound.goalSplash);
    PlaySound("goal");
    // In survival the goal panel stays. On a career day it is replaced by the expert panel.
    if (mSurvival)
        return;
    for (TMCandyWidget* panel :
         {mBound.goalBkg, mBound.goalValue, mBound.goalText, mBound.moneyGoalValue, mBound.moneyGoalGhost})
        HideWidget(panel);
    for (TMCandyWidget* panel :
         {mBound.expertBkg, mBound.expertValue, mBound.expertText, mBound.moneyExpertValue, mBound.moneyExpertGhost})
        ShowWidget(panel);
}

void TBoard_Hud::ShowExpertSplash()
{
    ShowWithChildren(mBound.expertSplash);
    PlaySound("expert");
}

void TBoard_Hud::SetLives(int lives)
{
    // Only 0 to 3 lives can be shown. Any other count is logged and ignored, and the shown life
    // stays as it was.
    if (lives < 0 || lives > 3) {
        EngineLog("hud: %d lives cannot be shown (0 to 3); the lives stay at %d", lives, mShownLives);
        return;
    }
    if (lives == mShownLives)
        return;
    // One life widget is shown at a time, the one for the current count. Example: going from 2 to
    // 1 hides life_2 and shows life_1.
    HideWidget(mBound.lives[size_t(mShownLives)]);
    ShowWidget(mBound.lives[size_t(lives)]);
    mShownLives = lives;
}

void TBoard_Hud::ShowUpgradeButton(bool show)
{
    if (show) {
        ShowWidget(mBound.upgradeButton);
        ShowWidget(mBound.upgradeBack);
    } else {
        HideWidget(mBound.upgradeButton);
        HideWidget(mBound.upgradeBack);
    }
}

void TBoard_Hud::ShowCleanEffect()
{
    ShowWithChildren(mBound.globalCleaning);
}

void TBoard_Hud::ShowFreezeBar(float seconds)
{
    // Update hides the freeze bar once this countdown stops running, so the seconds set how long
    // the bar stays.
    mFreezeCountdown.Start(seconds);
    ShowWithChildren(mBound.freeze);
}

void TBoard_Hud::ShowTutorialHint(int id, bool show)
{
    const auto found = mHints.find(id);
    // An unknown id is ignored. Hints come only from children named with the tutorial prefix.
    if (found == mHints.end())
        return;
    if (show)
        found->second->Show();
    else
        found->second->Hide();
}

bool TBoard_Hud::IsTutorialHintVisible(int id) const
{
    const auto found = mHints.find(id);
    if (found == mHints.end())
        return false;
    // A hint whose effect is still bringing it in counts as open, or the script would skip the step's delay.
    const TMCandyWidget* hint = found->second;
    return (hint->mVisible && !hint->IsHiding()) || hint->IsShowing();
}

void TBoard_Hud::ShowTutorialPanel(bool show)
{
    if (show)
        ShowWidget(mBound.tutorBg);
    else
        HideWidget(mBound.tutorBg);
}

// ---- Achievements -------------------------------------------------------------------------------------------------

void TBoard_Hud::ShowAchievementIcon(Achievement achievement, bool show)
{
    if (show)
        ShowWidget(mBound.achIcons[IndexOf(achievement)]);
    else
        HideWidget(mBound.achIcons[IndexOf(achievement)]);
}

void TBoard_Hud::HideAchievementLevels(Achievement achievement)
{
    for (TMCandyWidget* icon : mBound.achLevels[IndexOf(achievement)])
        HideWidget(icon);
}

void TBoard_Hud::MoveAchievementRow(Achievement achievement, int x)
{
    // Uncounted achievements have no level row and are not moved.
    if (!IsCounted(achievement))
        return;
    if (TMCandyWidget* icon = mBound.achIcons[IndexOf(achievement)])
        icon->Move(x, 0);
    for (TMCandyWidget* level : mBound.achLevels[IndexOf(achievement)]) {
        if (level)
            level->Move(x, 0);
    }
}

void TBoard_Hud::ShowAchievementLevel(Achievement achievement, int level)
{
    // Levels outside 1 to 5 are ignored; level 1 is the child "ach_N_01".
    if (level < 1 || level > 5)
        return;
    ShowWidget(mBound.achLevels[IndexOf(achievement)][size_t(level - 1)]);
}

/*
 * Fills the game board's hooks with the cafe's rules for career days and survival cafes. The
 * constructor builds the HUD, escape menu, upgrade screen, mini-game and briefing card and keeps
 * borrowed pointers to them. The level loader calls LoadActorConfigs and ReadLevelConfig;
 * StartLevel then resets the per-level state, and UpdateLevel, OnMoneyChanged, TryDispatchEvent
 * and the mini-game rewards run while the level plays. At the level's end, OnLevelFinished either
 * offers an upgrade or calls FinishLevel, which records the result and saves the player file.
 * Upgrade ownership is always read through OwnedFlags: the profile's flags in career, the board's
 * own array in survival.
 */
#include "game/TMBoard_Game3.h"

#include "engine/EngineLog.h"
#include "engine/EventQueue.h"
#include "engine/TMEngine.h"
#include "engine/TMMoveItem.h"
#include "engine/TMMusicPlayer.h"
#include "engine/TMPickItem.h"
#include "engine/TMSoundManager.h"
#include "engine/TextVars.h"
#include "engine/XmlConfig.h"
#include "game/CareerCalendar.h"
#include "game/ConfirmDialogs.h"
#include "game/GameScreens.h"
#include "game/ProductMasks.h"
#include "game/ScreenControls.h"
#include "game/TBoard_Hud.h"
#include "game/TMBoard_Briefing.h"
#include "game/TMBoard_EscapeMenu.h"
#include "game/TMBoard_Upgrade.h"
#include "game/TMBoss.h"
#include "game/TMClient.h"
#include "game/TMMiniGame.h"
#include "game/TMPeriodItem.h"
#include "game/TMPref.h"
#include "game/TMWorker.h"
#include "game/TutorialScript.h"
#include "platform/window/VirtualKeys.h"
#include "shell/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>

// Null when the board is another TMBoard_Game subclass; the dynamic_cast also adjusts the pointer
// to the CafeRules base.
CafeRules* CafeRules::Of(TMBoard_Game* board)
{
    return dynamic_cast<TMBoard_Game3*>(board);
}

namespace {

/// The music the cafe plays (cafes 1 to 3): "level1" to "level3"; none for another cafe.
std::string CafeMusic(int cafe)
{
    // For example, cafe 2 gives "level2", while cafe 0 or 4 gives an empty string, which callers
    // treat as no music.
    return cafe >= 1 && cafe <= 3 ? "level" + std::to_string(cafe) : std::string();
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------------------------

TMBoard_Game3::TMBoard_Game3(Pyxo::PyxoAppBase* app, pugi::xml_node root) : TMBoard_Game(app), mChainBonus(this)
{
    // All five children are made first, each under a unique_ptr, and ownership is handed on only
    // afterwards, so a throw in a later constructor frees the ones already made.
    auto hud = std::make_unique<TBoard_Hud>(this, *this, app, root);
    mHud = hud.get();
    auto escapeMenu = std::make_unique<TMBoard_EscapeMenu>(this, *this, app, root);
    mEscapeMenu = escapeMenu.get();
    auto upgradeScreen = std::make_unique<TMBoard_Upgrade>(*this, app, root);
    mUpgradeScreen = upgradeScreen.get();
    auto miniGame = std::make_unique<TMMiniGame>(mHud, *this, app, root);
    mMiniGame = miniGame.get();
    auto briefing = std::make_unique<TMBoard_Briefing>(this, *this, app, root);
    mBriefing = briefing.get();

    AddChild("hud", hud.release());
    // The mini-game is the HUD's child, not the board's, and it was built with mHud.
    mHud->AddChild("minigame", miniGame.release());
    // Without a widget manager the menu is destroyed and mEscapeMenu nulled, so every later use of
    // the menu checks for null.
    if (app && app->mWidgetManager) {
        app->mWidgetManager->AddWidget(escapeMenu.release());
    } else {
        EngineLog("game board: no widget manager; the escape menu is not made");
        escapeMenu.reset();
        mEscapeMenu = nullptr;
    }
    AddChild("upgrade", upgradeScreen.release());
    AddChild("briefingdlg", briefing.release());
    // Made last because it takes mHud, which must already be set.
    mTutorial = std::make_unique<TutorialScript>(mHud, this);
}

TMBoard_Game3::~TMBoard_Game3()
{
    // The loading thread calls this board's hooks: it is joined and the level let go of while they still exist.
    ReleaseLevel();
    // Reset only after ReleaseLevel, because the hooks that may still run until then (UpdateLevel,
    // TryDispatchEvent, OnObjectClicked) dereference mTutorial.
    mTutorial.reset();
}

// ---- Widget ------------------------------------------------------------------------------------------------------

void TMBoard_Game3::KeyUp(int key)
{
    // The base class sees every key first; only Escape is handled further here.
    TMBoard_Game::KeyUp(key);
    if (key != static_cast<int>(Platform::VK_ESCAPE))
        return;
    // Escape toggles. With neither the menu nor the briefing card shown, it opens the menu;
    // otherwise it hides whichever is shown, so one press never both closes the card and opens the
    // menu.
    const bool menuShown = mEscapeMenu && mEscapeMenu->mVisible;
    const bool briefingShown = mBriefing && mBriefing->mVisible;
    if (!menuShown && !briefingShown) {
        if (mEscapeMenu)
            mEscapeMenu->Show();
        return;
    }
    if (menuShown)
        mEscapeMenu->Hide();
    // Only a shown card is hidden: hiding resumes the board, which a hidden card never paused.
    if (briefingShown)
        mBriefing->Hide();
}

void TMBoard_Game3::OpenEscapeMenu()
{
    if (mEscapeMenu)
        mEscapeMenu->Show();
}

void TMBoard_Game3::OnShow()
{
    TMBoard_Game::OnShow();
    // The same name that PrepareLevelSounds prepared while the level loaded, because both derive
    // the cafe from the level and mode.
    const std::string music = CafeMusic(GetCafeIndex());
    TMEngine* engine = TMEngine::GetEngine();
    if (music.empty() || !engine || !engine->GetMusicPlayer())
        return;
    engine->GetMusicPlayer()->Play(music);
}

void TMBoard_Game3::CollectLevelTextures(int level, bool survival, std::vector<TextureHandle>& atBegin)
{
    atBegin.push_back(TMBoard_Briefing::PictureFor(level, survival));
}

void TMBoard_Game3::PrepareLevelSounds(int level, bool survival)
{
    // The cafe comes from the arguments, the level being loaded, rather than from mLevel.
    const std::string music = CafeMusic(CafeIndexOf(level, survival));
    TMEngine* engine = TMEngine::GetEngine();
    if (!music.empty() && engine && engine->GetMusicPlayer())
        engine->GetMusicPlayer()->Prepare(music);
}

void TMBoard_Game3::CollectSharedTextures(std::vector<TextureHandle>& atBegin, std::vector<TextureHandle>& later)
{
    // The HUD and the briefing card show at every level's begin, with the children they show as made.
    mHud->CollectTextures(atBegin, later);
    // The card's textures as it is made: the pictures that later levels put on it are each shown by one level.
    if (!mBriefingTexturesCollected) {
        // The flag is set first, so the card's own textures are gathered once over the board's
        // life, not at every level.
        mBriefingTexturesCollected = true;
        mBriefing->CollectTextures(atBegin, later);
    }
}

// ---- The level's course ------------------------------------------------------------------------------------------

bool TMBoard_Game3::IsLevelOver()
{
    // Survival ends when the lives drop below 0, which LoseLife allows down to -1. A career day
    // ends only when no client is active and the event queue has finished.
    if (mSurvival)
        return mLives < 0;
    return !AnyClientActive() && mEvents.IsFinished();
}

void TMBoard_Game3::StartLevel()
{
    // The splash flags let OnMoneyChanged show each splash at most once per level, and the
    // dropped-event set lets each reason be logged again in the new level.
    mGoalSplashShown = false;
    mExpertSplashShown = false;
    mDroppedEventLogs.clear();
    mChainBonus.OnAction(0, nullptr);
    mHud->SetMode(mSurvival);
    mMiniGame->Clear();
    mHud->SetAchievementPos(TBoard_Hud::kFirstAchievementPos);

    TextVars* vars = ScreenControls::EngineTextVars();
    // Survival clears the earned upgrades, the stage cursor and the board's own owned flags, so
    // each run starts with no upgrades. Career instead zeroes the day's counters that DayOf
    // reports.
    if (mSurvival) {
        if (vars)
            vars->SetNumber("normal", mEvents.GetMoneyGoal());
        mPendingUpgrades.clear();
        mUpgradeStageCursor = 0;
        mSurvivalFlags.fill(0);
        mLives = kSurvivalLives;
        mHud->SetLives(kSurvivalLives);
    } else {
        if (vars) {
            vars->SetNumber("normal", mNormalGoal);
            vars->SetNumber("expert", mExpertGoal);
        }
        mTutorial->Start(mLevel);
        mAchCounters.fill(0);
        mTakings = 0;
        mLosses = 0;
        mGuestsLeft = 0;
        mLossesUntaken = 0;
    }
    if (vars)
        vars->SetNumber("cafe", GetCafeIndex());
    SetDayLabel();
    mHud->Show();
    mBriefing->Show();
}

void TMBoard_Game3::OnLevelFinished()
{
    const ProfileRecord* profile = CurrentProfile();
    // An upgrade is offered only in career, on a level with an upgrade kind, when the level is the
    // profile's furthest and the normal goal was reached. Replaying an earlier day, or finishing
    // below the goal, goes straight to FinishLevel.
    const bool offers = !mSurvival && mLevelUpgradeKind != kUpgradeNone && profile &&
                        mLevel == profile->furthestLevel && mMoney >= mNormalGoal;
    if (!offers) {
        FinishLevel();
        return;
    }
    // Announcing an offer that holds nothing would open an empty screen.
    if (CountCareerOffers() == 0) {
        EngineLog("level %d: every upgrade of its kind is owned; no offer", mLevel);
        FinishLevel();
        return;
    }
    // On this path FinishLevel is not called; the confirm dialog and the upgrade screen are opened
    // instead.
    ShowConfirmDialog1("upgrade");
    mUpgradeScreen->Show();
}

void TMBoard_Game3::ResetLevel()
{
    mHud->Hide();
    mHud->Reset();
    mTutorial->Clear();
    mPendingUpgrades.clear();
}

void TMBoard_Game3::ReleaseLevelActors()
{
    // Clears the global boss and bonus pointers, puts back the values the level's overrides
    // replaced, then drops the workers' bindings.
    gBoss = nullptr;
    gBonusItem = nullptr;
    RestoreOverrides();
    ClearWorkerBindings();
}

void TMBoard_Game3::OnObjectClicked(TMPickItem* item)
{
    // A click counts only when the tutorial allows the object's name and a boss is in play. The
    // tutorial is told only after the item became the boss's target.
    if (!item || !mTutorial->IsNameAllowed(item->GetName()))
        return;
    TMBoss* boss = GetBossInPlay();
    if (!boss)
        return;
    boss->AddTarget(item);
    mTutorial->OnEvent(TutorialScript::kEventAllowedClick);
}

void TMBoard_Game3::UpdateLevel()
{
    mChainBonus.Update();
    mTutorial->Update();
}

void TMBoard_Game3::OnMoneyChanged()
{
    // Survival has no goals. The expert splash is checked only once the goal splash was shown, so
    // a single jump past both goals shows the goal splash now and the expert splash on the next
    // money change.
    if (mSurvival)
        return;
    if (!mGoalSplashShown) {
        if (mMoney >= mNormalGoal) {
            mHud->ShowGoalSplash();
            mGoalSplashShown = true;
        }
    } else if (!mExpertSplashShown && mMoney >= mExpertGoal) {
        mHud->ShowExpertSplash();
        mExpertSplashShown = true;
    }
}

void TMBoard_Game3::UpdateDayLabel()
{
    mHud->ShowGoalSplash();
    SetDayLabel();
    // In survival, only the next stage in file order is compared with the stage counter. A match
    // queues its kind, shows the upgrade button and advances the cursor, one stage per call. The
    // stages must be listed in the order their numbers are reached, because a stage whose number
    // never comes up holds back all later ones.
    if (!mSurvival || mUpgradeStageCursor >= mUpgradeStages.size())
        return;
    const UpgradeStage& stage = mUpgradeStages[mUpgradeStageCursor];
    if (stage.num != GetStageCounter())
        return;
    mPendingUpgrades.push_back(stage.kind);
    mHud->ShowUpgradeButton(true);
    ++mUpgradeStageCursor;
}

bool TMBoard_Game3::TryDispatchEvent(TimePoint* point)
{
    if (!point)
        return false;
    // Time points no client can serve are taken and dropped: declined, they would stop the queue for good.
    if (point->event != "client") {
        // LogDroppedEvent writes each distinct reason once per level, however often it recurs.
        LogDroppedEvent(point->event.empty() ? "an empty time point" : "event \"" + point->event + "\"");
        return true;
    }
    if (!FindClientConfig(point->type)) {
        LogDroppedEvent("client kind \"" + point->type + "\" without configuration");
        return true;
    }
    if (point->params.empty()) {
        LogDroppedEvent("a client event without an order");
        return true;
    }
    // False leaves the point queued to be tried again, as while the tutorial locks client events
    // or SeatStandClient fails. True means the point was used.
    if (!mTutorial->IsIdAllowed(TutorialScript::kIdClientEvents) || !SeatStandClient(point, 0, 100.0f))
        return false;
    mTutorial->OnEvent(TutorialScript::kEventClientSeated);
    return true;
}

bool TMBoard_Game3::TutorialAllows(TutorialIds::LockId id) const
{
    return mTutorial->IsIdAllowed(id);
}

void TMBoard_Game3::TutorialEvent(TutorialIds::Event id)
{
    mTutorial->OnEvent(id);
}

void TMBoard_Game3::ReportBreakdown()
{
    IncrementBreakdownCounter();
    mHud->ShowAchievementIcon(Achievement::NoBroke, false);
}

void TMBoard_Game3::LeaveLevel()
{
    // Hides the board and shows the main menu before stopping the level, then silences the "game"
    // sound group.
    Hide();
    if (GameScreens* screens = Screens())
        screens->ShowScreen(ScreenId::MainMenu);
    StopLevel();
    if (TMEngine* engine = TMEngine::GetEngine(); engine && engine->GetSoundRegistry())
        engine->GetSoundRegistry()->StopGroup("game");
}

// Nothing board-specific happens on pause or on resume.
void TMBoard_Game3::OnPause() {}

void TMBoard_Game3::OnResume() {}

void TMBoard_Game3::OnLevelLoadFailed()
{
    GameScreens* screens = Screens();
    EngineLog("%s %d: the level could not be loaded; back to the %s", mSurvival ? "survival cafe" : "career day",
              mLevel, mSurvival ? "survival screen" : "career book");
    // Without game screens the failure is only logged.
    if (screens)
        screens->ShowLevelRefused(mLevel, mSurvival);
}

bool TMBoard_Game3::OrderNamesProducts(const std::string& order) const
{
    return MaskNamesProducts(order, LevelProducts());
}

void TMBoard_Game3::RecycleOrder(TimePoint* order)
{
    mEvents.Recycle(order);
}

void TMBoard_Game3::LoseLife()
{
    if (!mSurvival)
        return;
    // Lives may reach -1, which IsLevelOver reads as the end. The HUD keeps showing 0 rather than
    // a negative count.
    --mLives;
    if (mLives >= 0)
        mHud->SetLives(mLives);
}

void TMBoard_Game3::FinishLevel()
{
    // A survival cafe's closing is told over the cafe, before the list it goes back to: what it earned, how long it
    // stayed open and the day it reached.
    if (mSurvival && Screens()) {
        if (TextVars* vars = ScreenControls::EngineTextVars()) {
            // The level time is cut to whole seconds, so 125.7 s shows as "2:05" (125 / 60 = 2,
            // 125 % 60 = 5).
            const int seconds = static_cast<int>(mLevelTime);
            wchar_t clock[32];
            std::swprintf(clock, std::size(clock), L"%d:%02d", seconds / 60, seconds % 60);
            vars->SetNumber("closed_money", mMoney);
            vars->Set("closed_time", clock);
            vars->SetNumber("closed_stage", GetStageCounter());
        }
        ShowConfirmDialog1("survclosed");
    }
    Hide();
    GameScreens* screens = Screens();
    if (!screens) {
        EngineLog("level %d: no game application; the result is not recorded", mLevel);
        return;
    }
    TMPref& pref = screens->GetPref();
    if (mSurvival) {
        // InsertHiScore returns the place. A place below TMPref::kNotPlaced shows the high-score
        // screen; otherwise the survival screen.
        mLastPlace = pref.InsertHiScore(true, pref.GetProfile()->Name(), mMoney);
        TMCandyWidget* screen =
            screens->FindScreen(mLastPlace < TMPref::kNotPlaced ? ScreenId::HiScores : ScreenId::Survival);
        if (screen)
            screen->Show();
        else
            EngineLog("survival cafe %d: no screen to show the result on", mLevel);
    } else {
        // The day's result is kept in mLastDay and handed to the career book.
        mLastDay = DayOf();
        if (!screens->ShowCareerResult(*mLastDay))
            EngineLog("career day %d: no career book to show the result on", mLevel);
    }
    // Saved in both modes, after the result is recorded, even when no screen could show it.
    if (!pref.Save())
        EngineLog("level %d: the player file could not be saved", mLevel);
}

void TMBoard_Game3::OnChainBonus(int stage)
{
    // While the tutorial locks chain parts, nothing is added. A non-negative scripted kind is
    // added with the enabled flag the script set. A negative kind falls back to a random part for
    // the stage.
    if (!mTutorial->IsIdAllowed(TutorialScript::kIdChainParts))
        return;
    bool enabled = true;
    const int kind = mTutorial->NextScriptedPart(enabled);
    if (kind >= 0)
        mMiniGame->AddPart(kind, enabled, false);
    else
        mMiniGame->AddRandomPart(stage);
}

void TMBoard_Game3::ApplyMiniGameBonus(int kind, int amount)
{
    mTutorial->OnEvent(TutorialScript::kEventMiniGameReward);
    switch (kind) {
    case TMMiniGame::kRewardCoin: {
        // Pays amount times the per-coin cash, at the upgraded rate once the bonus money upgrade
        // is owned. For example, amount 3 at 20 pays 60, through EarnMoney so it counts as
        // takings.
        const int perAmount = IsUpgradeOwned("bonus", "money") ? mLevelBonus.bonusCashUpgrade : mLevelBonus.bonusCash;
        EarnMoney(amount * perAmount);
        PlaySound("minigame_coin");
        break;
    }
    case TMMiniGame::kRewardClean:
        // Each reward scales its level bonus parameter by amount.
        CleanAllWorkers(1, static_cast<float>(amount) * mLevelBonus.workerStamina);
        PlaySound("minigame_clean");
        mHud->ShowCleanEffect();
        AwardAchievement(Achievement::Clean, mAchParams.clean, amount);
        break;
    case TMMiniGame::kRewardIce: {
        // For example, amount 2 with iceTimeout 5 gives 10 seconds, the same length the freeze bar
        // is shown for.
        const float seconds = static_cast<float>(amount) * mLevelBonus.iceTimeout;
        mIceCountdown.Start(seconds);
        PlaySound("minigame_ice");
        mHud->ShowFreezeBar(seconds);
        AwardAchievement(Achievement::Freeze, mAchParams.freeze, amount);
        break;
    }
    case TMMiniGame::kRewardHappy:
        ApplyPatienceToAllClients(1, static_cast<float>(amount) * mLevelBonus.clientStamina);
        PlaySound("minigame_happy");
        AwardAchievement(Achievement::Candy, mAchParams.candy, amount);
        break;
    case TMMiniGame::kRewardSpeed:
        mSpeedCountdown.Start(static_cast<float>(amount) * mLevelBonus.speedTimeout);
        PlaySound("minigame_speed");
        break;
    default:
        break;
    }
}

void TMBoard_Game3::AwardAchievement(Achievement achievement, int target, int amount)
{
    // A target of 0 means the level sets no such achievement, so no count is kept and the HUD is
    // untouched.
    if (target == 0 || amount <= 0)
        return;
    // The row counts rewards, as the day's result does: its bar is full, and its medal shows, exactly when the
    // rewards have earned the achievement. Counting the run's length instead filled the bar (or emptied it again)
    // for a medal the day's page then did not award.
    int& counter = mAchCounters[IndexOf(achievement)];
    // The first reward of a kind places its row at the HUD's next free position and moves that
    // position on by 40, so rows line up in the order they were first earned.
    if (counter == 0) {
        const int x = mHud->GetAchievementPos();
        mHud->MoveAchievementRow(achievement, x);
        mHud->SetAchievementPos(x + 40);
    }
    ++counter;
    mHud->HideAchievementLevels(achievement);
    // The bar level is the count in fifths of the target, at least 1 and at most 5. With target 4,
    // rewards 1 to 4 give 1, 2, 3 and 5 (trunc of 1.25, 2.5, 3.75, 5.0).
    const int level = static_cast<int>(std::trunc(counter * 5.0 / target));
    mHud->ShowAchievementLevel(achievement, std::clamp(level, 1, 5));
    if (RewardsEarn(counter, target))
        mHud->ShowAchievementIcon(achievement, true);
}

void TMBoard_Game3::EarnMoney(int amount)
{
    const int before = mMoney;
    AddMoney(amount);
    // What actually moved: the money never drops below 0, so a loss takes at most what there was.
    const int moved = mMoney - before;
    if (moved > 0)
        mTakings += moved;
    else
        mLosses -= moved;
    // Only a guest who leaves costs money; with the till short, the rest of the cost is never taken.
    if (amount < 0) {
        ++mGuestsLeft;
        // In the same case this adds -30 - (-50) = 20, the part of the cost the till could not
        // cover.
        mLossesUntaken += moved - amount;
    }
}

DayResult TMBoard_Game3::DayOf() const
{
    DayResult day;
    // OutcomeOf grades the money against both goals; the rest copies the day's counters as they
    // stand.
    day.outcome = OutcomeOf(mMoney, mNormalGoal, mExpertGoal);
    day.money = mMoney;
    day.level = mLevel;
    DayAchievements achievements{mAchParams};
    achievements.counts = mAchCounters;
    day.achievements = achievements;
    day.takings = mTakings;
    day.losses = mLosses;
    day.guestsLeft = mGuestsLeft;
    day.lossesUntaken = mLossesUntaken;
    day.goal = mNormalGoal;
    day.expertGoal = mExpertGoal;
    return day;
}

int TMBoard_Game3::GetCafeIndex() const
{
    return CafeIndexOf(mLevel, mSurvival);
}

int TMBoard_Game3::CafeIndexOf(int level, bool survival)
{
    // Survival levels are numbered by cafe. A career level past the calendar's last gives cafe 0,
    // which plays no music.
    if (survival)
        return level;
    return level <= CareerCalendar::kLastLevel ? CareerCalendar::CafeOfLevel(level) : 0;
}

int TMBoard_Game3::GetDayOfLevel() const
{
    if (mSurvival)
        return GetStageCounter();
    return mLevel <= CareerCalendar::kLastLevel ? CareerCalendar::DayOfLevel(mLevel) : 0;
}

void TMBoard_Game3::SetDayLabel()
{
    if (TextVars* vars = ScreenControls::EngineTextVars())
        vars->SetNumber("day", GetDayOfLevel());
}

std::string TMBoard_Game3::LevelFileName() const
{
    char name[32];
    // The 32-byte buffer holds either pattern with any int level.
    std::snprintf(name, sizeof name, mSurvival ? "cfg\\e%d.xml" : "cfg\\l%d.xml", mLevel);
    return name;
}

void TMBoard_Game3::LogDroppedEvent(const std::string& reason)
{
    // insert reports false for a reason already in the set, so repeats stay silent until
    // StartLevel clears the set.
    if (mDroppedEventLogs.insert(reason).second)
        EngineContentWarning("level %d: %s cannot be served; dropped", mLevel, reason.c_str());
}

void TMBoard_Game3::PlaySound(const char* name) const
{
    TMEngine::PlaySound(name);
}

// ---- Actor configuration -----------------------------------------------------------------------------------------

void TMBoard_Game3::LoadActorConfigs(pugi::xml_node root)
{
    // The readers below still run with the empty node.
    if (!root)
        EngineContentWarning("cfg\\cfg.xml: no element \"root\"; the actors keep no configuration");
    TMMoveItem::LoadPerses(root);
    LoadWorkersConfig(root);
    LoadClientsConfig(root);
    LoadPeriodConfig(root);
    LoadPersConfig(root);
    ReadLevelBonusParams(root);
    ReadUpgradeCatalogue(root);
    mChainBonus.Load(root);
}

void TMBoard_Game3::ClearActorConfigs()
{
    TMMoveItem::ClearPerses();
    ClearWorkersConfig();
    ClearClientsConfig();
    ClearPeriodConfig();
    ClearPersConfig();
}

void TMBoard_Game3::ReadLevelBonusParams(pugi::xml_node root)
{
    const pugi::xml_node level = root.child("level");
    if (!level) {
        EngineContentWarning("cfg\\cfg.xml: no element \"level\"; the mini-game rewards stay 0");
        return;
    }
    static constexpr XmlRecordKey<LevelBonusParams> kKeys[] = {
        {"bonus_cash", &LevelBonusParams::bonusCash},
        {"bonus_cash_upgrade", &LevelBonusParams::bonusCashUpgrade},
        {"bonus_wstamina", &LevelBonusParams::workerStamina},
        {"bonus_cstamina", &LevelBonusParams::clientStamina},
        {"bonus_iceagetimeout", &LevelBonusParams::iceTimeout},
        {"bonus_iceagetimeout", &LevelBonusParams::speedTimeout},
        {"client_pause", &LevelBonusParams::clientPause},
    };
    XmlReadRecord(level, kKeys, mLevelBonus);
}

void TMBoard_Game3::ReadUpgradeCatalogue(pugi::xml_node root)
{
    mUpgrades.Read(root);
}

// ---- Level configuration -----------------------------------------------------------------------------------------

void TMBoard_Game3::ReadLevelConfig(pugi::xml_node root, pugi::xml_node level)
{
    // The survival flags are cleared before ReadUpgradeStages applies owned upgrades, so a new run
    // starts with none applied.
    if (mSurvival)
        mSurvivalFlags.fill(0);
    ReadSkinParams(root);
    ReadGoalParams(level);
    ReadUpgradeStages(level);
    ReadLevelOverrides(level);
    // Achievement parameters are read only in career; survival keeps what it had.
    if (!mSurvival)
        ReadAchParams(level);
    mMiniGame->LoadParts(level);
    // The lesson begins with the first client and waits for it: one that orders nothing never comes.
    if (!mSurvival && TutorialScript::FindRow(mLevel)) {
        const TimePoint* first = mEvents.FindFirstListed("client");
        if (first && first->params.empty())
            EngineLevelFault(LevelFileName(),
                             "%s: the tutorial's first client orders nothing; a day with it cannot be played",
                             LevelFileName().c_str());
    }
    // Told once here rather than at every click, which the board then ignores.
    if (!GetBossInPlay())
        EngineContentWarning("%s: no object \"boss\" in the level; clicks do nothing", LevelFileName().c_str());
}

void TMBoard_Game3::ReadSkinParams(pugi::xml_node sceneRoot)
{
    // A missing "param" child gives an empty node, which is passed on to XmlReadRecord as is.
    const pugi::xml_node param = sceneRoot.child("param");
    static constexpr XmlRecordKey<TMBoard_Game3> kKeys[] = {
        {"upgrade_skin", &TMBoard_Game3::mUpgradeSkin},
        {"default_skin", &TMBoard_Game3::mDefaultSkin},
    };
    XmlReadRecord(param, kKeys, *this);
}

void TMBoard_Game3::ReadGoalParams(pugi::xml_node level)
{
    const pugi::xml_node params = level.child("params");
    if (!params) {
        EngineContentWarning("%s: no element \"params\"; not supported, the goals stay %d and %d",
                             LevelFileName().c_str(), mNormalGoal, mExpertGoal);
        return;
    }
    static constexpr XmlRecordKey<TMBoard_Game3> kKeys[] = {
        {"normal", &TMBoard_Game3::mNormalGoal},
        {"expert", &TMBoard_Game3::mExpertGoal},
    };
    XmlReadRecord(params, kKeys, *this);
}

void TMBoard_Game3::ReadAchParams(pugi::xml_node level)
{
    // Reset first so that values absent from this level do not carry over from the last one.
    // Without "achparams", only bonusSuper is set, to 4.
    mAchParams = AchParams{};
    const pugi::xml_node ach = level.child("achparams");
    if (!ach) {
        mAchParams.bonusSuper = 4;
        return;
    }
    static constexpr XmlRecordKey<AchParams> kKeys[] = {
        {"freeze", &AchParams::freeze},
        {"candy", &AchParams::candy},
        {"clean", &AchParams::clean},
        {"no_broke", &AchParams::noBroke},
        {"bonus_cash", &AchParams::bonusCash},
        {"bonus_super", &AchParams::bonusSuper},
        {"bonus_super_cash", &AchParams::bonusSuperCash},
    };
    XmlReadRecord(ach, kKeys, mAchParams);
}

void TMBoard_Game3::ReadUpgradeStages(pugi::xml_node level)
{
    if (mSurvival) {
        // Stages whose upgrade text names no known kind are skipped. The rest keep file order,
        // which UpdateDayLabel walks with the cursor.
        mUpgradeStages.clear();
        mUpgradeStageCursor = 0;
        mLevelUpgradeKind = kUpgradeNone;
        for (const pugi::xpath_node& selected : XmlSelectNodes(level, "stages/stage")) {
            const int kind = UpgradeCatalogue::KindFromText(XmlReadString(selected.node(), "upgrade"));
            if (kind != kUpgradeNone)
                mUpgradeStages.push_back({XmlReadInt(selected.node(), "num"), kind});
        }
    } else {
        mLevelUpgradeKind = UpgradeCatalogue::KindFromText(XmlReadString(level, "upgrade"));
    }
    // Runs once the kind is known and, in survival, after ReadLevelConfig has cleared the board's
    // flags.
    ApplyLevelUpgrades();
}

void TMBoard_Game3::ReadLevelOverrides(pugi::xml_node level)
{
    mOverrides.Read(level, LevelFileName());
}

void TMBoard_Game3::RestoreOverrides()
{
    mOverrides.Restore();
}

// ---- Upgrades ----------------------------------------------------------------------------------------------------

uint8_t* TMBoard_Game3::OwnedFlags() const
{
    // Survival returns the board's own array. Career returns the profile's, or null without a
    // current profile, which the catalogue calls then receive.
    if (mSurvival)
        return const_cast<uint8_t*>(mSurvivalFlags.data());
    ProfileRecord* profile = CurrentProfile();
    return profile ? profile->upgrades.data() : nullptr;
}

bool TMBoard_Game3::IsUpgradeOwned(const std::string& object, const std::string& name) const
{
    return mUpgrades.IsOwned(object, name, OwnedFlags());
}

void TMBoard_Game3::ApplyLevelUpgrades()
{
    mUpgrades.ApplyOwned(GetCafeIndex(), OwnedFlags(), mUpgradeSkin);
}

void TMBoard_Game3::ApplyUpgradeEntry(UpgradeEntry& entry, bool owned)
{
    UpgradeCatalogue::Apply(entry, owned, OwnedFlags(), mUpgradeSkin, mDefaultSkin);
}

void TMBoard_Game3::OpenUpgradeScreen()
{
    if (mUpgradeScreen)
        mUpgradeScreen->Show();
}

int TMBoard_Game3::CountCareerOffers() const
{
    // Asks only for the indices, leaving mLevelUpgradeKind and the pending list untouched, unlike
    // OfferUpgrades in survival.
    return static_cast<int>(mUpgrades.OfferIndices(mLevelUpgradeKind, GetCafeIndex(), OwnedFlags()).size());
}

int TMBoard_Game3::OfferUpgrades(std::vector<UpgradeEntry*>& out)
{
    out.clear();
    if (mSurvival) {
        // With no earned upgrade left there is nothing to offer.
        if (mPendingUpgrades.empty())
            return 0;
        // The oldest pending kind becomes the level's upgrade kind. The HUD's button is hidden
        // once no kind is left to offer.
        mLevelUpgradeKind = mPendingUpgrades.front();
        mPendingUpgrades.pop_front();
        if (mPendingUpgrades.empty())
            mHud->ShowUpgradeButton(false);
    }
    // In career the kind read from the level file is used unchanged, so repeated calls give the
    // same offers while ownership stays the same.
    return mUpgrades.Offers(mLevelUpgradeKind, GetCafeIndex(), OwnedFlags(), out);
}

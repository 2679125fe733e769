/*
 * The café's workers and the configuration they share: LoadWorkersConfig fills gWorkerConfigs and
 * gWorkerTuning, and each worker's LoadLevelState binds it to the record named by its skin and to
 * its table ("table" plus the worker's trailing digits). Update drives a small state machine: idle
 * and finished workers regain tidiness, working ones count down and lose it, ending finished or
 * broken. The boss's Interact starts work, takes the finished product or washes the workplace.
 * SetState picks the animation from the old and new state and is kept from re-entering through one
 * flag shared by all workers. Tidiness shows as the alpha of the table's soiling parts.
 */
#include "game/TMWorker.h"

#include "engine/EngineLog.h"
#include "engine/EngineRandom.h"
#include "engine/GameClock.h"
#include "engine/TMEngine.h"
#include "engine/TMItemPart.h"
#include "engine/TMSoundChannel.h"
#include "engine/TMSoundManager.h"
#include "engine/XmlConfig.h"
#include "game/CafeRules.h"
#include "game/GameDefaults.h"
#include "game/NamedConfigs.h"
#include "game/ProductMasks.h"
#include "game/ReentryGuard.h"
#include "game/TIHands.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

/// Shared by every worker: the animations SetState plays may end at once and call back into it.
bool gWorkerSetStateRunning = false;

/// The digits that end the name ("worker12" gives "12").
std::string TrailingDigits(const std::string& name)
{
    // Walks back over the trailing digits: "worker12" stops at 6 and gives "12"; a name with no
    // digits gives "", so the table searched for is plain "table".
    size_t start = name.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])))
        --start;
    return name.substr(start);
}

} // namespace

NamedRegistry<TMWorker> gWorkersByName;
std::map<std::string, WorkerConfig> gWorkerConfigs;
WorkerTuning gWorkerTuning;

// ---- Configuration -----------------------------------------------------------------------------------------------

void WorkerConfig::Load(pugi::xml_node node)
{
    constexpr XmlKeyUse kOptional = XmlKeyUse::Optional;
    static constexpr XmlRecordKey<WorkerConfig> kKeys[] = {
        {"work_time", &WorkerConfig::workTime, kOptional, 0.0, kLongestTime},
        {"tidiness_up", &WorkerConfig::tidinessUp, kOptional, 0.0, kMostRate},
        {"tidiness_down", &WorkerConfig::tidinessDown, kOptional, 0.0, kMostRate},
        {"direct_character_break_frame", &WorkerConfig::breakFrame},
        {"direct_character_break_time", &WorkerConfig::breakTime, kOptional, 0.0, kLongestTime},
        {"upgrade_tidiness_down", &WorkerConfig::upgradeTidinessDown, kOptional, 0.0, kMostRate},
        {"upgrade_work_speed", &WorkerConfig::upgradeWorkSpeed, kOptional, 0.0, kMostRate},
        {"idle_rastart_time_min", &WorkerConfig::idleRestartMin, kOptional, 0.0, kLongestTime},
        {"idle_rastart_time_max", &WorkerConfig::idleRestartMax, kOptional, 0.0, kLongestTime},
        {"idle_stop_frame", &WorkerConfig::idleStopFrame},
        {"snd_worker_begin", &WorkerConfig::workSound},
        {"product", &WorkerConfig::product},
        {"product_type", &WorkerConfig::productType},
    };
    XmlReadRecord(node, kKeys, *this);
}

void LoadWorkersConfig(pugi::xml_node root)
{
    gWorkerConfigs.clear();
    const pugi::xml_node workers = root.child("workers");
    if (!workers) {
        EngineContentWarning("%s: no \"workers\" element; no worker type is configured", kConfigFile);
        return;
    }
    static constexpr XmlRecordKey<WorkerTuning> kTuningKeys[] = {
        {"tidiness_g_level", &WorkerTuning::tidinessGLevel}, {"tidiness_y_level", &WorkerTuning::tidinessYLevel},
        {"tidiness_r_level", &WorkerTuning::tidinessRLevel}, {"cleanser_effect", &WorkerTuning::cleanserEffect},
        {"brush_effect", &WorkerTuning::brushEffect},        {"worker_alpha_blend_time", &WorkerTuning::alphaBlendTime},
    };
    XmlReadRecord(workers, kTuningKeys, gWorkerTuning);
    // Numbers the records 1, 2, ... in the order LoadNamedConfigs hands them over.
    int32_t sequence = 0; // restarts with every load, so the worker numbers stay the same
    LoadNamedConfigs(workers, "worker", "worker", gWorkerConfigs,
                     [&sequence](WorkerConfig& config) { config.sequence = ++sequence; });
}

void ClearWorkersConfig()
{
    gWorkerConfigs.clear();
}

WorkerConfig* FindWorkerConfig(const std::string& name)
{
    return FindNamedRecord(gWorkerConfigs, name);
}

// One entry per configured type in the map's name order; two types with the same product give it
// twice.
std::vector<std::string> MakerProducts()
{
    std::vector<std::string> products;
    for (const auto& [name, config] : gWorkerConfigs)
        products.push_back(config.product);
    return products;
}

TMWorker* FindWorker(const std::string& name)
{
    return FindNamed(gWorkersByName, name);
}

// Drops the pointers LoadLevelState set, so no record points to a worker of a level that is gone.
void ClearWorkerBindings()
{
    for (auto& [name, config] : gWorkerConfigs)
        config.boundWorker = nullptr;
}

// Only mode 1 does anything; each present worker is made cleaner by amount and shows the cleaning
// animation, which also sets a broken one working again.
void CleanAllWorkers(int mode, float amount)
{
    if (mode != 1)
        return;
    for (auto& [name, worker] : gWorkersByName) {
        if (!worker->mPresent)
            continue;
        worker->AddTidiness(amount);
        worker->PlayCleaning();
    }
}

// ---- TMWorker ----------------------------------------------------------------------------------------------------

TMWorker::TMWorker() = default;

TMWorker::~TMWorker() = default;

void TMWorker::Activate(bool on)
{
    TMItem::Activate(on);
    if (!on) {
        // A day that ends in the middle of a run leaves no work sound behind it.
        if (mWorkSound)
            mWorkSound->Stop();
        return;
    }
    // A new day: upgrades are read again at the end, the product held is dropped and the worker
    // starts idle, at its type's start tidiness or fully clean (100).
    mTidinessUpgrade = false;
    mSpeedUpgrade = false;
    mValue.clear();
    mMouseOver = false;
    mState = kIdle;
    mTidiness = mConfig && mConfig->hasStartTidiness ? mConfig->startTidiness : 100.0f;
    ApplySoiling();
    SetState(kIdle);
    Show(true);
    ApplyUpgrade({});
}

void TMWorker::OnAnimationEnd(TMItemPart* part, const std::string& animation)
{
    TMItem::OnAnimationEnd(part, animation);
    if (!part || part->GetName() != "worker_up")
        return;
    // The greeting's first end only marks it ended; a second end, still idle, returns to the idle
    // animation.
    if (animation == "direct_character") {
        if (mState != kIdle)
            return;
        if (!mGreetingEnded)
            mGreetingEnded = true;
        else
            SetState(kIdle);
        return;
    }
    // These animations each lead to the next one: SetState with the unchanged state chooses it
    // from mCurrentAnimation and mState.
    static const char* const kRepeated[] = {"ready_green_begin",  "ready_green_end",   "switch_work",
                                            "switch_idle",        "cooking_idle",      "cooking_process_01",
                                            "cooking_process_02", "cooking_process_03"};
    if (std::find_if(std::begin(kRepeated), std::end(kRepeated), [&](const char* name) { return animation == name; }) !=
        std::end(kRepeated))
        SetState(mState);
}

void TMWorker::SetMouseOver(Pyxo::Point point, bool over)
{
    const bool changed = over != mMouseOver;
    TMItem::SetMouseOver(point, over);
    // Only an actual change of hover matters: repeated calls with the same value do nothing beyond
    // the base class.
    if (!changed || !mConfig)
        return;
    if (mState == kIdle) {
        // Hovering an idle worker plays the greeting up to breakFrame; leaving lifts that pause,
        // and resumes it when it had already reached it.
        if (over && mCurrentAnimation != "direct_character") {
            SetAnimation("direct_character", false);
            PlayToFrame(mConfig->breakFrame);
            mGreetingEnded = false;
        } else if (!over && mCurrentAnimation == "direct_character") {
            RemoveAnimationPause("direct_character");
            if (mGreetingEnded)
                PauseAnimation(false);
            else
                mGreetingEnded = true;
        }
    } else if (mState == kFinished && over) {
        SetAnimation("ready_green_action", false);
    }
}

void TMWorker::LoadLevelState(pugi::xml_node node)
{
    TMItem::LoadLevelState(node);
    mConfig = FindWorkerConfig(mSkin);
    // Any channel of the previous level is dropped before a new one is made for this level's type.
    mWorkSound.reset();
    if (!mConfig) {
        EngineContentWarning("worker \"%s\": type \"%s\" has no \"worker\" in %s; it stays idle", mName.c_str(),
                             mSkin.c_str(), kConfigFile);
    } else {
        // A worker whose product names no slot of the trays makes what no one can take or want: its part of the
        // day never comes, and there is no product to put in its place.
        if (!MaskNamesProducts(mConfig->product, LevelProducts()))
            EngineLevelFault(kConfigFile,
                             "%s: worker \"%s\": product=\"%s\" names no product; a day with it cannot be played",
                             kConfigFile, mSkin.c_str(), mConfig->product.c_str());
        mConfig->boundWorker = this;
        TMEngine* engine = TMEngine::GetEngine();
        if (engine && engine->GetSoundRegistry() && !mConfig->workSound.empty())
            mWorkSound.reset(engine->GetSoundRegistry()->CreateChannel(mConfig->workSound));
        for (const char* idle : {"idle_green", "idle_red"})
            SetAnimationPause(idle, mConfig->idleStopFrame, mConfig->idleRestartMin, mConfig->idleRestartMax);
    }

    const std::string digits = TrailingDigits(mName);
    mTable = TMItem::FindByName("table" + digits);
    mSoilParts = {};
    mCleaningPart = nullptr;
    if (!mTable) {
        EngineContentWarning("worker \"%s\": no item \"table%s\"; its workplace shows no dirt", mName.c_str(),
                             digits.c_str());
    } else {
        // Takes the first name when the table has that part, else the second; mSoilParts holds the
        // table's own part, then the floor's, then the front's.
        const auto either = [&](const char* a, const char* b) {
            TMItemPart* part = mTable->FindPart(a);
            return part ? part : mTable->FindPart(b);
        };
        mSoilParts = {mTable->FindPart("soiling_table" + digits), either("soiling_floor01", "soiling_floor02"),
                      either("soiling_front01", "soiling_front02")};
        mCleaningPart = mTable->FindPart("cleaning");
        // A missing front part draws no warning; ApplySoiling skips every null part.
        if (!mSoilParts[0] || !mSoilParts[1] || !mCleaningPart)
            EngineContentWarning(
                "worker \"%s\": table \"%s\" lacks a soiling or \"cleaning\" part; it works without it", mName.c_str(),
                mTable->GetName().c_str());
        // The cleaning part stays hidden until PlayCleaning shows it.
        if (mCleaningPart) {
            mCleaningPart->AcquireSkinImages();
            mCleaningPart->Show(false);
        }
    }
    // Slot 0 shows the speed upgrade, slot 1 the tidiness upgrade (see ApplyUpgrade).
    mUpgradeParts = {FindPart("worker_upgrade_1"), FindPart("worker_upgrade_2")};
}

void TMWorker::ReleaseLevelState(DeferredImageReleases* deferred)
{
    TMItem::ReleaseLevelState(deferred);
    mWorkSound.reset();
}
void TMWorker::Load(pugi::xml_node node)
{
    TMItem::Load(node);
    RegisterNamed(gWorkersByName, mName, this);
}

void TMWorker::Unload()
{
    TMItem::Unload();
    UnregisterNamed(gWorkersByName, mName, this);
}

void TMWorker::Update()
{
    TMItem::Update();
    if (!mPresent || !mConfig)
        return;
    switch (mState) {
    case kIdle:
    case kFinished:
        if (mTidiness < 100.0f && !TutorialAllows(TutorialIds::kIdIdleTidiness)) {
            const float before = mTidiness;
            const float after = AddTidiness(mConfig->tidinessUp * gFrameDelta);
            // Only an upward crossing counts: before 49.9 and after 50.1 cross a level of 50; the
            // state is set again so the animation can follow the new tidiness.
            const auto crossed = [&](float level) { return before <= level && after > level; };
            if (crossed(gWorkerTuning.tidinessRLevel) || crossed(gWorkerTuning.tidinessYLevel) ||
                crossed(gWorkerTuning.tidinessGLevel) || after == 100.0f)
                SetState(mState);
        }
        break;
    case kBroken:
        // A broken worker's countdown gets each frame's delta through Extend, as a working one
        // does while the tutorial holds kIdWorkTimer.
        mWorkCountdown.Extend(gFrameDelta);
        break;
    case kWorking:
        if (!TutorialAllows(TutorialIds::kIdWorkTimer))
            mWorkCountdown.Extend(gFrameDelta);
        // The end of the countdown wins over wear: a worker whose time ran out finishes even when
        // it would have broken this frame.
        if (!mWorkCountdown.IsRunning()) {
            SetState(kFinished);
        } else if (TutorialAllows(TutorialIds::kIdWorkWear)) {
            const float factor = mTidinessUpgrade ? mConfig->upgradeTidinessDown : 1.0f;
            // Breaks once AddTidiness returns 0; the upgrade's factor scales the wear, e.g.
            // tidinessDown 2, delta 0.5 and factor 0.5 take 0.5.
            if (AddTidiness(-(mConfig->tidinessDown * gFrameDelta * factor)) <= 0.0f)
                SetState(kBroken);
        }
        break;
    default:
        break;
    }
}

bool TMWorker::Interact(TMItem* by, bool checkOnly, int32_t* /*extra*/)
{
    if (!by || by != gBoss || !mConfig)
        return false;
    const TIHands* boss = HandsOf(by);
    // A boss holding "wash" in the second hand cleans in any state; the call still returns false
    // after acting.
    if (boss && boss->GetSecondHand() == "wash") {
        if (checkOnly)
            return true;
        AddTidiness(100.0f);
        PlayCleaning();
        TMEngine::PlaySound("worker_clean");
        return false;
    }
    // The check answers true; the act starts work and answers false, as every act here does.
    if (mState == kIdle) {
        if (!checkOnly)
            SetState(kWorking);
        return checkOnly;
    }
    if (mState == kFinished) {
        const std::string first = by->mValue;
        const std::string second = boss ? boss->GetSecondHand() : std::string();
        // The product is offered to the boss's hands with mValue; when it cannot be taken the
        // worker stays finished.
        if (!TakeIntoHands(first, second, mValue).taken)
            return false;
        if (!checkOnly)
            SetState(kIdle);
        return checkOnly;
    }
    return false;
}

bool TMWorker::ApplyUpgrade(const std::string& /*skin*/)
{
    // The upgrades show through the two parts only; the skin stays the worker's type.
    mTidinessUpgrade = mRules && mRules->IsUpgradeOwned(mSkin, "tidiness");
    mSpeedUpgrade = mRules && mRules->IsUpgradeOwned(mSkin, "speed");
    // Part 0 shows the speed upgrade and part 1 the tidiness upgrade; missing parts are skipped.
    if (mUpgradeParts[0])
        mUpgradeParts[0]->Show(mSpeedUpgrade);
    if (mUpgradeParts[1])
        mUpgradeParts[1]->Show(mTidinessUpgrade);
    return true;
}

bool TMWorker::GetStatValue(float& value)
{
    if (!mPresent || !mConfig)
        return false;
    value = mTidiness;
    return true;
}

bool TMWorker::GetStatAnimName(std::string& name)
{
    if (!mConfig)
        return false;
    // Idle gives no animation; finished gives the type's productType.
    switch (mState) {
    case kBroken:
        name = "broken";
        return true;
    case kFinished:
        name = mConfig->productType;
        return true;
    case kWorking:
        name = "working";
        return true;
    default:
        return false;
    }
}

bool TMWorker::GetStatIconName(std::string& name)
{
    if (!mConfig || mState == kIdle)
        return false;
    name = mState == kBroken ? "broken" : "worker";
    return true;
}

bool TMWorker::GetStatText(std::string& text)
{
    if (!mConfig)
        return false;
    text = mConfig->product;
    return true;
}

void TMWorker::SetState(int state)
{
    // Animations started below may end at once and call back into SetState through OnAnimationEnd;
    // that nested call is dropped, so only the outer one sets mState.
    if (gWorkerSetStateRunning)
        return;
    const ReentryGuard guard(gWorkerSetStateRunning);
    // mState is written only after the switch, so each case compares against the state being left;
    // a pair with no case, such as idle to broken, just records the new state.
    const int from = mState;
    switch (state) {
    case kIdle:
        if (from == kIdle)
            SetAnimation("idle_green", false);
        else if (from == kFinished)
            SetAnimation("ready_green_end", false);
        break;
    case kBroken:
        // A breakdown costs the no-broke achievement.
        if (mRules)
            mRules->ReportBreakdown();
        if (from == kBroken) {
            SetAnimation("idle_broken_workplace", false);
        } else if (from == kWorking) {
            SetAnimation("switch_idle", false);
            TMEngine::PlaySound("worker_broke");
            if (mWorkSound)
                mWorkSound->Pause();
        }
        break;
    case kFinished:
        if (from == kFinished) {
            SetAnimation("ready_green_action", false);
        } else if (from == kWorking) {
            // The type's product is merged into what the worker already holds.
            mValue = MergeMasks(mValue, mConfig ? mConfig->product : std::string());
            // The work sound loops while the worker works; left on, it would go on through every idle.
            if (mWorkSound)
                mWorkSound->Stop();
            TMEngine::PlaySound("worker_finish");
            SetAnimation("switch_idle", false);
            TutorialEvent(TutorialIds::kEventWorkerFinished);
        }
        break;
    case kWorking:
        if (from == kIdle) {
            // The countdown starts from the work time with the speed upgrade applied.
            mWorkCountdown.Start(GetWorkTime());
            // Played, not resumed: a resume without its pause would leave the count below zero, and a breakdown
            // would then no longer pause the sound.
            if (mWorkSound)
                mWorkSound->Play();
            TutorialEvent(TutorialIds::kEventWorkerStarted);
            SetAnimation("switch_work", false);
        } else if (from == kBroken) {
            if (mWorkSound)
                mWorkSound->Resume();
            SetAnimation("switch_work", false);
        } else if (from == kFinished) {
            SetAnimation("ready_green_end", false);
            mWorkCountdown.Start(GetWorkTime());
        } else if (from == kWorking) {
            // After the finish's closing animation the worker switches to work; otherwise each
            // repeat picks a cooking animation at random.
            if (mCurrentAnimation == "ready_green_end") {
                SetAnimation("switch_work", false);
            } else {
                SetAnimation(kCookingAnimations[RandInt(0, 3)], false);
            }
        }
        break;
    default:
        break;
    }
    mState = state;
}

float TMWorker::AddTidiness(float delta)
{
    // Gains always apply, capped at 100; losses apply only when not iced and the tutorial allows
    // wear, floored at 0. A zero delta changes nothing but still refreshes the dirt.
    if (delta > 0.0f)
        mTidiness = std::min(mTidiness + delta, 100.0f);
    else if (!IsFrozen() && TutorialAllows(TutorialIds::kIdWorkWear))
        mTidiness = std::max(mTidiness + delta, 0.0f);
    ApplySoiling();
    return mTidiness;
}

void TMWorker::ApplySoiling()
{
    // Integer arithmetic so that a clean workplace (100) shows exactly no dirt.
    const auto alpha = static_cast<uint32_t>(255 - static_cast<int>(std::trunc(mTidiness * 255.0f / 100.0f)));
    for (TMItemPart* part : mSoilParts)
        if (part)
            part->mTint = (alpha << 24) | 0x00FFFFFFu;
}

float TMWorker::GetWorkTime() const
{
    if (!mConfig)
        return 0.0f;
    // With the speed upgrade the time is scaled: workTime 10 and upgradeWorkSpeed 0.8 give 8.
    return mSpeedUpgrade ? mConfig->workTime * mConfig->upgradeWorkSpeed : mConfig->workTime;
}

void TMWorker::PlayCleaning()
{
    if (mCleaningPart) {
        mCleaningPart->Show(true);
        mCleaningPart->PlayAnimation("activation", false);
    }
    // Cleaning a broken worker puts it back to work; the kBroken to kWorking path resumes its
    // paused sound.
    if (mState == kBroken)
        SetState(kWorking);
}

float TMWorker::GetWorkProgress() const
{
    // -1 means not working; otherwise the share of time still left, 1 at the start falling to 0,
    // e.g. 2 of 8 seconds left gives 0.25.
    if (mState != kWorking)
        return -1.0f;
    const float full = GetWorkTime();
    // A zero or negative work time gives 0 rather than dividing by it.
    if (full <= 0.0f)
        return 0.0f;
    return std::clamp(mWorkCountdown.GetRemaining() / full, 0.0f, 1.0f);
}

bool TMWorker::IsFrozen() const
{
    return mRules && mRules->IsIced();
}

void TMWorker::SetBoard(TMBoard_Game* board)
{
    TMItem::SetBoard(board);
    mRules = CafeRules::Of(board);
}

bool TMWorker::TutorialAllows(TutorialIds::LockId id) const
{
    // With no rules every tutorial lock allows.
    return !mRules || mRules->TutorialAllows(id);
}

void TMWorker::TutorialEvent(TutorialIds::Event id) const
{
    if (mRules)
        mRules->TutorialEvent(id);
}

/*
 * Drives the player's character and keeps the registry of character tunings. LoadPersConfig fills
 * gPersConfigs, which BindPers reads by item name; Activate then sets the idle holds and the
 * standing animation. Interact runs first as a check and then for real. InteractWith and
 * InteractWithWorker move products between the two hands and the cafe's objects, and report each
 * success or failure to the chain bonus. SetMoveState picks the animation for what the hands hold,
 * and UpdateVisual draws the held trays and products on four bound parts linked to the body in the
 * drawing order.
 */
#include "game/TMBoss.h"

#include "engine/EngineLog.h"
#include "engine/EngineRandom.h"
#include "engine/ItemFactory.h"
#include "engine/NamedRegistry.h"
#include "engine/TMEngine.h"
#include "engine/TMItemPart.h"
#include "engine/TMSoundChannel.h"
#include "engine/TMSoundManager.h"
#include "engine/XmlConfig.h"
#include "engine/ZOrder.h"
#include "game/CafeRules.h"
#include "game/NamedConfigs.h"
#include "game/ProductMasks.h"
#include "game/TMBonus.h"
#include "game/TMClient.h"
#include "game/TMWorker.h"

// Keyed by character item name; LoadPersConfig empties and refills it.
std::map<std::string, PersConfig> gPersConfigs;

void PersConfig::Load(pugi::xml_node node)
{
    static constexpr XmlRecordKey<PersConfig> kKeys[] = {
        {"wash_time", &PersConfig::washTime},
        {"speed_bonus", &PersConfig::speedBonus},
        {"idle_rastart_time_min", &PersConfig::idleRestartMin},
        {"idle_rastart_time_max", &PersConfig::idleRestartMax},
        {"idle_stop_frame", &PersConfig::idleStopFrame},
    };
    XmlReadRecord(node, kKeys, *this);
}

void LoadPersConfig(pugi::xml_node root)
{
    gPersConfigs.clear();
    const pugi::xml_node perses = root.child("perses");
    // Without the element the registry stays empty, so BindPers warns and the boss runs without
    // wash time, speed bonus or idle holds.
    if (!perses) {
        EngineContentWarning("%s: no \"perses\" element; no character is configured", kConfigFile);
        return;
    }
    LoadNamedConfigs(perses, "pers", "character", gPersConfigs);
}

void ClearPersConfig()
{
    gPersConfigs.clear();
}

PersConfig* FindPersConfig(const std::string& name)
{
    return FindNamedRecord(gPersConfigs, name);
}

namespace {

/// The worker's state at the check of a wash, read by the real call that follows it.
int gWashedWorkerState = 0;

} // namespace

TMBoss* GetBoss()
{
    return dynamic_cast<TMBoss*>(gBoss);
}

TMBoss* GetBossInPlay()
{
    TMBoss* boss = GetBoss();
    // Only a boss marked present counts as in play.
    return boss && boss->mPresent ? boss : nullptr;
}

TMBoss::TMBoss()
{
    TMEngine* engine = TMEngine::GetEngine();
    // Without an engine or a sound registry mSteps stays null, and every steps call checks for
    // that.
    if (engine && engine->GetSoundRegistry())
        mSteps.reset(engine->GetSoundRegistry()->CreateChannel("boss_steps"));
}

TMBoss::~TMBoss()
{
    mSecondHand.clear();
}

void TMBoss::Activate(bool on)
{
    if (on) {
        Show(true);
        BindPers();
        mMovingSeen = false;
        if (mPersConfig) {
            // The same stop frame and restart range apply to all five idle animations.
            for (const char* idle : {"boss_idle_empty1", "boss_idle_empty2", "boss_idle_full", "boss_idle_second",
                                     "boss_idle_full_second"})
                SetAnimationPause(idle, mPersConfig->idleStopFrame, mPersConfig->idleRestartMin,
                                  mPersConfig->idleRestartMax);
        }
        // Activation empties the first hand only; the second hand keeps what it held.
        mValue.clear();
        ApplyAnimation("", nullptr);
        SetMoveState(0);
    } else if (mSteps) {
        mSteps->Stop();
    }
    TMMoveItem::Activate(on);
}

void TMBoss::OnDelayedEvent(int code)
{
    TMMoveItem::OnDelayedEvent(code);
    // Event 3 returns the boss to standing. Event 4, posted after a wash, clears mMovingSeen so
    // the next Update reads the walk again.
    if (code == 3)
        SetMoveState(0);
    else if (code == 4)
        mMovingSeen = false;
}

void TMBoss::ReleaseLevelState(DeferredImageReleases* deferred)
{
    TMMoveItem::ReleaseLevelState(deferred);
    mValue.clear();
}

void TMBoss::Update()
{
    TMMoveItem::Update();
    // Only the start of a walk is handled here, and not while a delayed event is pending; standing
    // comes from SetMoveState(0) calls such as event 3.
    if (!IsDelayPending() && IsMoving() != mMovingSeen) {
        mMovingSeen = IsMoving();
        if (mMovingSeen)
            SetMoveState(1);
    }
    // The speed reward's trail wins over the upgrade's: 600 against 500.
    if (mRules && mRules->IsSpeeded())
        SetTrail(true, 600.0f, 0.01f);
    else if (mRules && mRules->IsUpgradeOwned("boss", "speed"))
        SetTrail(true, 500.0f, 0.01f);
    else
        SetTrail(false, 0.0f, 0.0f);
}

void TMBoss::SetMoveState(int state)
{
    const bool first = !mValue.empty();
    const bool second = !mSecondHand.empty();
    std::string animation;
    if (state == 0) {
        if (mOrientation != "b")
            SetOrientation("b", false);
        // The standing idle depends on what the hands hold; with empty hands, each call picks one
        // of two idles at random.
        if (first && second)
            animation = "boss_idle_full_second";
        else if (first)
            animation = "boss_idle_full";
        else if (second)
            animation = "boss_idle_second";
        else
            animation = RandInt(0, 1) == 0 ? "boss_idle_empty1" : "boss_idle_empty2";
        if (mSteps)
            mSteps->Stop();
    } else {
        animation = first && second ? "boss_move_full_second"
                    : first         ? "boss_move_full"
                    : second        ? "boss_move_second"
                                    : "boss_move_empty";
        if (mSteps)
            mSteps->Play();
    }
    SetAnimation(animation, true);
    mMoveState = state;
}

bool TMBoss::Interact(TMItem* object, bool checkOnly, int32_t* /*extra*/)
{
    if (!object)
        return false;
    const bool result = InteractWith(*object, checkOnly);
    // The real call re-applies the current move state so the animation follows the hands' new
    // contents.
    if (!checkOnly)
        SetMoveState(mMoveState);
    // Only a check can answer true; the real call always returns false.
    return checkOnly && result;
}

void TMBoss::ReportChain(bool success, TMItem* object) const
{
    if (mRules)
        mRules->GetChainBonus().OnAction(success ? 1 : 0, object);
}

void TMBoss::SetBoard(TMBoard_Game* board)
{
    TMMoveItem::SetBoard(board);
    mRules = CafeRules::Of(board);
}

bool TMBoss::InteractWith(TMItem& object, bool checkOnly)
{
    const std::string& name = object.GetName();
    const auto startsWith = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };

    if (name == "coffeemachine" || name == "super_material" || startsWith("material")) {
        // With both hands full the pick-up is refused and the chain breaks.
        if (!mValue.empty() && !mSecondHand.empty()) {
            ReportChain(false, &object);
            return false;
        }
        // A check only asks. The real call fills the first free hand: the first hand when it is
        // empty, else the second.
        if (checkOnly)
            return true;
        (mValue.empty() ? mValue : mSecondHand) = object.mValue;
        ReportChain(true, &object);
        TMEngine::PlaySound("boss_take_item");
        return false;
    }
    if (name == "wash_stand") {
        if (checkOnly)
            return true;
        // Using the stand breaks the chain even though it is allowed, and a full second hand takes
        // nothing.
        ReportChain(false, &object);
        if (mSecondHand.empty()) {
            mSecondHand = object.mValue;
            TMEngine::PlaySound("boss_take_item");
        }
        return false;
    }
    if (startsWith("trash_bin")) {
        // The trash empties the second hand before the first; with both hands empty even the check
        // is refused.
        std::string* hand = !mSecondHand.empty() ? &mSecondHand : !mValue.empty() ? &mValue : nullptr;
        if (!hand)
            return false;
        if (checkOnly)
            return true;
        hand->clear();
        ReportChain(false, &object);
        TMEngine::PlaySound("make_trash");
        return false;
    }
    if (startsWith("tray"))
        return false;
    if (startsWith("table"))
        return InteractWithWorker(object, checkOnly);
    if (startsWith("client_place") || startsWith("client_sit_place")) {
        auto* client = dynamic_cast<TMClient*>(FindPlaceOccupant(&object));
        if (!client)
            return false;
        // The client's own call has served it before this one and it may have moved on or left: the real call
        // only reports the serve, which both checks allowed.
        if (!checkOnly) {
            ReportChain(true, &object);
            return false;
        }
        if (!client->IsVisible()) {
            ReportChain(false, &object);
            return false;
        }
        // A client that wants a product accepts the boss only when a hand holds it or "super".
        if (!client->GetWantedProduct().empty() && !client->WantsProduct(mValue, mSecondHand))
            return false;
        return true;
    }
    return false;
}

bool TMBoss::InteractWithWorker(TMItem& table, bool checkOnly)
{
    auto* worker = dynamic_cast<TMWorker*>(FindPlaceOccupant(&table));
    if (!worker || !worker->mPresent)
        return false;
    if (mSecondHand == "wash") {
        if (checkOnly) {
            // The real call that follows reads this saved state instead of asking the worker
            // again.
            gWashedWorkerState = worker->GetState();
            return true;
        }
        // Only a worker whose checked state was 1 posts event 4 after washTime seconds.
        if (gWashedWorkerState == 1 && mPersConfig)
            PostDelayedEvent(mPersConfig->washTime, 4);
        ReportChain(false, &table);
        mSecondHand.clear();
        return false;
    }
    const WorkerConfig* config = worker->GetConfig();
    const std::string product = config ? config->product : std::string();
    // An empty table shares no slot with anything.
    const bool finished = !worker->mValue.empty() && !MasksCompatible(worker->mValue, product);
    // A table whose work is not finished gets the value "0000" and counts as a success.
    if (!finished) {
        if (checkOnly)
            return true;
        ReportChain(true, &table);
        worker->mValue = "0000";
        return false;
    }
    if (checkOnly)
        return true;
    // TakeIntoHands decides where the finished product goes; when no hand can take it, the chain
    // breaks and the hands stay as they were.
    const HandsAfterTake after = TakeIntoHands(mValue, mSecondHand, worker->mValue);
    if (!after.taken) {
        ReportChain(false, &table);
        return false;
    }
    mValue = after.first;
    mSecondHand = after.second;
    worker->mValue.clear();
    ReportChain(true, &table);
    TMEngine::PlaySound("boss_take_item");
    return false;
}

void TMBoss::BindPers()
{
    // Cleared before rebinding so parts from an earlier binding are not kept.
    mHandParts = {};
    mBodyPart = nullptr;
    TMMoveItem::BindPers();
    size_t next = 0;
    for (const auto& part : mParts) {
        if (part->GetName() == "held_items") {
            // A fifth part replaces the second hand's product.
            mHandParts[std::min(next, mHandParts.size() - 1)] = part.get();
            ++next;
            // Hand parts stay hidden until UpdateVisual shows them for a held product.
            part->AcquireSkinImages();
            part->Show(false);
        } else if (part->GetName() == "boss") {
            mBodyPart = part.get();
        }
    }
    // With fewer than four parts the later hands stay null, and UpdateVisual skips null parts.
    if (next < mHandParts.size())
        EngineContentWarning("boss \"%s\": %zu \"held_items\" parts of four; the missing hands are not shown",
                             mName.c_str(), next);
    // Looked up by item name; when no "pers" matches, the config is null and each use falls back.
    mPersConfig = FindPersConfig(mName);
    if (!mPersConfig)
        EngineContentWarning("boss \"%s\": no \"pers\" of that name in %s; no wash time, speed bonus or idle holds",
                             mName.c_str(), kConfigFile);
}

void TMBoss::UpdateVisual()
{
    TMMoveItem::UpdateVisual();
    const std::string* hands[2] = {&mValue, &mSecondHand};
    for (size_t hand = 0; hand < 2; ++hand) {
        // Parts 0 and 1 are the first hand's tray and product; parts 2 and 3 are the second
        // hand's.
        TMItemPart* tray = mHandParts[hand * 2];
        TMItemPart* product = mHandParts[hand * 2 + 1];
        const std::string& held = *hands[hand];
        if (held.empty()) {
            if (tray)
                tray->Show(false);
            if (product)
                product->Show(false);
            continue;
        }
        // Two-hand animations are split per hand: with "boss_move_full_second", hand 0 plays
        // "boss_move_full" and hand 1 plays "boss_move_second".
        std::string suffix = mCurrentAnimation;
        if (suffix == "boss_idle_full_second")
            suffix = hand == 0 ? "boss_idle_full" : "boss_idle_second";
        else if (suffix == "boss_move_full_second")
            suffix = hand == 0 ? "boss_move_full" : "boss_move_second";
        if (tray) {
            tray->SetSkin("");
            tray->SetOrientation(mOrientation, false);
            // A held "wash" shows no tray, only its product part.
            tray->Show(held != "wash");
            tray->PlayAnimation("0000" + suffix, true);
        }
        if (product) {
            product->SetSkin("");
            product->SetOrientation(mOrientation, false);
            product->Show(true);
            // A product animation is named by the held value followed by the body animation's
            // name.
            product->PlayAnimation(held + suffix, true);
        }
    }
    if (mBodyPart && gZOrder) {
        // Every bound hand part is linked to the body part, and the rules' drawing order is marked
        // for rebuilding.
        for (TMItemPart* part : mHandParts)
            if (part)
                gZOrder->AddPartLink(mBodyPart, part);
        if (mRules)
            mRules->MarkOrderDirty();
    }
}

float TMBoss::GetMoveSpeed() const
{
    const float speed = TMMoveItem::GetMoveSpeed();
    if (!mRules || !mRules->IsUpgradeOwned("boss", "speed"))
        return speed;
    // A factor of 0 or less would stop every walk: it counts as no bonus.
    const float bonus = mPersConfig ? mPersConfig->speedBonus : 1.0f;
    // With a base speed of 100 and a bonus of 1.5 the boss walks at 150; without a pers config the
    // factor is 1.
    return bonus > 0.0f ? speed * bonus : speed;
}

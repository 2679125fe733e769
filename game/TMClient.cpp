/*
 * Runs the cafe's customers: standing clients at bar places and seated clients at tables. Each
 * client follows an order whose entries are either products or "sit". Free clients wait in
 * per-kind pools. SeatStandClient and SeatSitClient take the front client of a pool, bind the
 * order to it (counted by refCount, which stays shared during a hand-off) and start it; gClients
 * lists the seated clients for patience effects. A standing client goes from away to ready, is
 * busy while thinking, turns ready again with a product, and asks for a seat at a "sit" entry; a
 * seated client alternates eating and ready. Patience drains while a client is ready, sets off
 * scandals and chooses the mood animation and the pay.
 */
#include "game/TMClient.h"

#include "engine/EngineLog.h"
#include "engine/EventQueue.h"
#include "engine/GameClock.h"
#include "engine/TMEngine.h"
#include "engine/TMItemPart.h"
#include "engine/TMSoundManager.h"
#include "engine/XmlConfig.h"
#include "game/CafeRules.h"
#include "game/NamedConfigs.h"
#include "game/ReentryGuard.h"
#include "game/TIHands.h"
#include "game/TMItemBonus.h"

#include <algorithm>
#include <cctype>
#include <vector>

std::list<TMClient*> gClients;
std::list<TMClientStand*> gStandClientPool;
std::list<TMClientSit*> gSitClientPool;
NamedRegistry<TMClient> gClientsByName;
NamedRegistry<TMClientStand> gStandClientsByName;
NamedRegistry<TMClientSit> gSitClientsByName;
std::map<std::string, ClientConfig> gClientConfigs;
ClientTuning gClientTuning;

namespace {

constexpr size_t kClientNameSize = 128;

/// The re-entry flags of the three SetState levels, shared by every client of the level.
bool gClientSetStateRunning = false;
bool gStandSetStateRunning = false;
bool gSitSetStateRunning = false;

bool FellThrough(float before, float after, float level)
{
    // With a level of 30, a change from 31 to 29 falls through it; a change from 30 to 29 does
    // not.
    return before > level && after <= level;
}

bool RoseThrough(float before, float after, float level)
{
    return before <= level && after > level;
}

/// The first of the red, yellow and green levels that the change crossed downwards (or upwards).
bool CrossedAnyLevel(float before, float after, bool (*crossed)(float, float, float))
{
    // Any of the three levels counts: a change from 75 to 25 crosses a green level of 70 and a
    // yellow level of 30, and is reported once.
    return crossed(before, after, gClientTuning.patienceRLevel) ||
           crossed(before, after, gClientTuning.patienceYLevel) || crossed(before, after, gClientTuning.patienceGLevel);
}

/// The order's kind has a record; logged when not.
bool CanSeat(const TimePoint* order, const char* kind)
{
    // Seat sets the skin to order->type, and the clients later look up their config by that skin,
    // so a kind without a record is refused here.
    if (!order)
        return false;
    if (FindClientConfig(order->type))
        return true;
    EngineContentWarning("%s client: kind \"%s\" has no configuration in %s; not seated", kind, order->type.c_str(),
                         kConfigFile);
    return false;
}

} // namespace

// ---- Configuration -----------------------------------------------------------------------------------------------

void ClientConfig::Load(pugi::xml_node node)
{
    static constexpr XmlRecordKey<ClientConfig> kKeys[] = {
        {"idle_stop_frame", &ClientConfig::idleStopFrame},
        {"idle_restart_time_min", &ClientConfig::idleRestartMin},
        {"idle_restart_time_max", &ClientConfig::idleRestartMax},
        {"client_patience_speed", &ClientConfig::patienceSpeed},
        {"client_decision_timeout", &ClientConfig::decisionTimeout},
        {"client_eating_time", &ClientConfig::eatingTime},
        {"client_money01_g", &ClientConfig::money01G},
        {"client_money01_y", &ClientConfig::money01Y},
        {"client_money01_r", &ClientConfig::money01R},
        {"client_money02_g", &ClientConfig::money02G},
        {"client_money02_y", &ClientConfig::money02Y},
        {"client_money02_r", &ClientConfig::money02R},
        {"client_losses_money", &ClientConfig::lossesMoney},
        {"client_scandal_level", &ClientConfig::scandalLevel},
        {"client_scandal_timeout", &ClientConfig::scandalTimeout},
        {"client_bonus_timeout", &ClientConfig::bonusTimeout},
        {"client_bonus_time_effect", &ClientConfig::bonusTimeEffect},
    };
    // The client's name goes into the location string passed to XmlReadRecord.
    const std::string where =
        std::string(kConfigFile) + ": client \"" + XmlReadString(node, "name", kClientNameSize) + "\"";
    XmlReadRecord(node, kKeys, *this, where);
}

void LoadClientsConfig(pugi::xml_node root)
{
    gClientConfigs.clear();
    const pugi::xml_node clients = root.child("clients");
    // Without the element, the configs stay empty and gClientTuning keeps its previous values.
    if (!clients) {
        EngineContentWarning("%s: no \"clients\" element; no client kind is configured", kConfigFile);
        return;
    }
    static constexpr XmlRecordKey<ClientTuning> kTuningKeys[] = {
        {"patience_g_level", &ClientTuning::patienceGLevel},
        {"patience_y_level", &ClientTuning::patienceYLevel},
        {"patience_r_level", &ClientTuning::patienceRLevel},
        {"patience_critical", &ClientTuning::patienceCritical},
        {"scandal_effect", &ClientTuning::scandalEffect},
        {"client_juke_box_effect", &ClientTuning::jukeBoxEffect},
        {"client_reminder_timeout", &ClientTuning::reminderTimeout},
        {"client_alpha_blend_time", &ClientTuning::alphaBlendTime},
        {"juice_cup_effect", &ClientTuning::juiceCupEffect},
        {"client_scandal_bubble_present", &ClientTuning::scandalBubblePresent},
    };
    // The shared tuning is read from the "clients" element itself, before its per-kind children.
    XmlReadRecord(clients, kTuningKeys, gClientTuning, std::string(kConfigFile) + ": \"clients\"");
    LoadNamedConfigs(clients, "client", "client", gClientConfigs);
}

void ClearClientsConfig()
{
    gClientConfigs.clear();
}

ClientConfig* FindClientConfig(const std::string& name)
{
    return FindNamedRecord(gClientConfigs, name);
}

// ---- Registries ---------------------------------------------------------------------------------------------------

bool AnyClientActive()
{
    return !gClients.empty();
}

// Mode 1 raises, and mode 2 lowers, the patience of every client with active stats by amount;
// other modes do nothing.
void ApplyPatienceToAllClients(int mode, float amount)
{
    if (mode != 1 && mode != 2)
        return;
    // A client's change of mood must not disturb the walk over the list.
    const std::vector<TMClient*> clients(gClients.begin(), gClients.end());
    for (TMClient* client : clients) {
        if (client->IsStatActive())
            client->ChangePatience(mode == 1 ? amount : -amount);
    }
}

bool SeatStandClient(TimePoint* order, size_t cursor, float patience)
{
    if (!CanSeat(order, "standing") || gStandClientPool.empty())
        return false;
    TMClientStand* client = gStandClientPool.front();
    // A standing client still in its reuse pause is not taken, and no other member of the pool is
    // tried on this call.
    if (client->IsReuseRunning() || !client->Seat(order, cursor, patience))
        return false;
    // Going from away to ready spawns the standing client at its bar place.
    client->SetState(TMClient::kReady);
    return true;
}

bool SeatSitClient(TimePoint* order, size_t cursor, float patience)
{
    if (!CanSeat(order, "seated") || gSitClientPool.empty())
        return false;
    TMClientSit* client = gSitClientPool.front();
    if (!client->Seat(order, cursor, patience))
        return false;
    // A seated client starts busy: it appears and eats before it asks for its first product.
    client->SetState(TMClient::kBusy);
    return true;
}

void ReleaseClientOrder(TimePoint* order, CafeRules* rules)
{
    // Each client holding the order owns one count, and the last release resets the order and
    // hands it back to the rules. During a seat hand-off the count is 2; the standing client's
    // release leaves 1.
    if (!order || --order->refCount > 0)
        return;
    order->refCount = 0;
    order->Reset();
    if (rules)
        rules->RecycleOrder(order);
}

namespace {

/// The digits after the prefix when the name is the prefix followed by digits only.
bool DigitsAfter(const std::string& name, const std::string& prefix, std::string& digits)
{
    // At least one character must follow the prefix: "table" alone fails, "table12" gives "12" and
    // "table1a" fails.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    digits = name.substr(prefix.size());
    for (const char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

} // namespace

TMItem* FindGamePlaceOccupant(TMItem* place)
{
    if (!place)
        return nullptr;
    const std::string& name = place->GetName();
    std::string digits;
    // "table3" maps to "worker3" only while that worker is present. Client places map to
    // "client_sit3" or "client3" whether or not that client is in play.
    if (DigitsAfter(name, "table", digits)) {
        TMItem* worker = TMItem::FindByName("worker" + digits);
        return worker && worker->IsPresent() ? worker : nullptr;
    }
    if (DigitsAfter(name, "client_sit_place", digits))
        return TMItem::FindByName("client_sit" + digits);
    if (DigitsAfter(name, "client_place", digits))
        return TMItem::FindByName("client" + digits);
    return nullptr;
}

// ---- TMClient ----------------------------------------------------------------------------------------------------

TMClient::TMClient() = default;

TMClient::~TMClient()
{
    if (mRegistered)
        gClients.remove(this);
    ReleaseOrder();
    UnregisterNamed(gClientsByName, mName, this);
}

void TMClient::SetVisible(bool visible)
{
    if (!visible && mPresent)
        Unregister();
    TMItem::SetVisible(visible);
}

void TMClient::Activate(bool on)
{
    // Deactivating takes the client out of gClients and drops its order and its pool place.
    if (!on) {
        Unregister();
        ReleaseOrder();
        LeavePool();
        return;
    }
    // Hiding a present client unregisters it, which puts it into its pool, ready to be seated.
    SetVisible(false);
    mState = kAway;
    // A client that left at a loss must not come back out of patience.
    mPatient = true;
    BindPlace();
}

void TMClient::BindPlace()
{
    mPlace = GetPlace();
    mMoneyPart = mPlace ? mPlace->FindPart("client_money") : nullptr;
    if (!mPlace) {
        EngineContentWarning("client %s: no place item; it is served without one", mName.c_str());
        return;
    }
    if (mMoneyPart)
        mMoneyPart->AcquireSkinImages();
    else
        EngineContentWarning("client %s: its place %s has no part \"client_money\"", mName.c_str(),
                             mPlace->GetName().c_str());
}

void TMClient::OnAnimationEnd(TMItemPart* part, const std::string& animation)
{
    TMItem::OnAnimationEnd(part, animation);
    if (!part)
        return;
    const std::string& partName = part->GetName();
    const bool body = partName == "client_stand_up" || partName == "client_sitting_up";
    // When a hover or scandal animation on the body part ends, SetState with the same state lets
    // the subclass replay the mood animation.
    if (body && (animation == "direct_green" || animation == "scandal" || animation == "direct_yellow"))
        SetState(mState);
}

void TMClient::SetMouseOver(Pyxo::Point point, bool over)
{
    // Plays once, on entering the hover of a ready client: green above the yellow level, yellow
    // otherwise.
    if (over && !mMouseOver && mState == kReady && mCurrentAnimation != "direct_green" &&
        mCurrentAnimation != "direct_yellow")
        SetAnimation(mPatience > gClientTuning.patienceYLevel ? "direct_green" : "direct_yellow", true);
    TMItem::SetMouseOver(point, over);
}

void TMClient::Load(pugi::xml_node node)
{
    TMItem::Load(node);
    RegisterNamed(gClientsByName, mName, this);
}

void TMClient::Unload()
{
    TMItem::Unload();
    UnregisterNamed(gClientsByName, mName, this);
}

void TMClient::Update()
{
    if (mState == kReady) {
        if (mPatient && mConfig) {
            const float before = mPatience;
            // A patience speed of 2 and a 0.5 s frame take 1 point off.
            const float after = ChangePatience(-mConfig->patienceSpeed * gFrameDelta);
            if (CrossedAnyLevel(before, after, &FellThrough))
                SetState(kReady);
            // The running scandal countdown allows one scandal per scandalTimeout. Each scandal
            // lowers every active client's patience by scandalEffect, this client's included.
            if (mPatience <= mConfig->scandalLevel && !mScandalCountdown.IsRunning()) {
                mScandalCountdown.Start(mConfig->scandalTimeout);
                ApplyPatienceToAllClients(2, gClientTuning.scandalEffect);
                mScandalBubbleCountdown.Start(gClientTuning.scandalBubblePresent);
                if (mState == kReady && mCurrentAnimation != "scandal") {
                    SetAnimation("scandal", true);
                    TMEngine::PlaySound("client_scandal");
                }
            }
        }
        // A client out of patience (ChangePatience clears mPatient at 0) pays its loss and leaves.
        if (!mPatient) {
            Pay();
            SetState(kAway);
        }
    }
    TMItem::Update();
}

bool TMClient::Interact(TMItem* by, bool checkOnly, int32_t* /*extra*/)
{
    TIHands* boss = HandsOf(by);
    // Only the global boss with hands can act, and only on a ready client.
    if (!boss || by != gBoss || mState != kReady)
        return false;
    // An empty mValue marks a standing client whose order has not been taken yet.
    if (mValue.empty()) {
        if (checkOnly)
            return true;
        // The boss takes the order: a standing client starts to think.
        SetState(kBusy);
        return false;
    }
    // "super" serves any order; the first hand is tried before the second.
    const auto serves = [this](const std::string& hand) { return hand == "super" || (hand == mValue); };
    const bool first = serves(boss->GetFirstHand());
    const bool second = !first && serves(boss->GetSecondHand());
    if (!first && !second)
        return false;
    if (checkOnly)
        return true;
    if (first)
        boss->SetFirstHand("");
    else
        boss->SetSecondHand("");
    // A remaining product moves to the first hand, so a single held product is always in the first
    // hand.
    if (boss->GetFirstHand().empty() && !boss->GetSecondHand().empty()) {
        boss->SetFirstHand(boss->GetSecondHand());
        boss->SetSecondHand("");
    }
    Pay();
    // Peek reads the next entry without advancing; the state change that follows advances it.
    switch (NextOrderEntry(true)) {
    case kEntryNone:
        SetState(kAway);
        break;
    case kEntryProduct:
        SetState(kBusy);
        break;
    // At a "sit" entry the standing client waits for a seat in kWantsSeat.
    default:
        SetState(kWantsSeat);
        break;
    }
    return false;
}

bool TMClient::GetStatValue(float& value)
{
    if (mState == kAway)
        return false;
    value = mPatience;
    return true;
}

bool TMClient::GetStatAnimName(std::string& name)
{
    if (mState == kAway)
        return false;
    // While the scandal bubble runs, it replaces every other stat animation.
    if (mScandalBubbleCountdown.IsRunning()) {
        name = "scandal";
        return true;
    }
    if (mState == kReady) {
        name = mValue.empty() ? "ready" : mValue;
        return true;
    }
    return false;
}

bool TMClient::GetStatIconName(std::string& name)
{
    name = mScandalBubbleCountdown.IsRunning() ? "aggro" : "client";
    return true;
}

void TMClient::SetState(int state)
{
    // A call made while any client's base SetState is running is dropped. Subclasses guard their
    // own level with their own flag, so their call into this one still runs.
    if (gClientSetStateRunning)
        return;
    const ReentryGuard guard(gClientSetStateRunning);
    const int old = mState;
    if (state == kAway) {
        if (old == kReady || old == kBusy) {
            // A client leaving with patience left plays the happy exit; one that ran out plays the
            // unhappy exit.
            SetAnimation(mPatient ? "go_happy" : "go_unhappy", false);
            ReleaseOrder();
        } else if (old == kWantsSeat) {
            SetAnimation("go_sitting", false);
            ReleaseOrder();
        }
    } else if (state == kReady) {
        if (old == kAway || old == kBusy) {
            // Arriving, or finishing a wait, starts the bonus countdown.
            if (mConfig)
                mBonusCountdown.Start(mConfig->bonusTimeout);
            TMEngine::PlaySound("client_ready");
            TutorialEvent(TutorialIds::kEventClientReady);
        }
    } else if (state == kBusy && old == kAway) {
        if (mConfig)
            mScandalCountdown.Start(mConfig->scandalTimeout);
        // Restarts the scandal bubble countdown at zero.
        mScandalBubbleCountdown.Start(0.0f);
        mPatient = true;
    }
    mState = state;
}

void TMClient::Register()
{
    // Registering a second time does not add the client twice.
    if (!mRegistered) {
        gClients.push_back(this);
        mRegistered = true;
    }
    LeavePool();
}

void TMClient::Unregister()
{
    if (mRegistered) {
        gClients.remove(this);
        mRegistered = false;
    }
    // The client always goes back to its pool; JoinPool ignores duplicates.
    JoinPool();
}

TMItem* TMClient::GetPlace() const
{
    // The base client has no place; subclasses derive the place from their name.
    return nullptr;
}

bool TMClient::Seat(TimePoint* order, size_t cursor, float patience)
{
    if (!CanSeat(order, "a"))
        return false;
    Register();
    mPatience = patience;
    mPatient = true;
    // The order's type becomes the skin, which the clients later use to look up their config.
    SetSkin(order->type, true);
    // Any order held before is released first, so its count stays right.
    ReleaseOrder();
    mOrder = order;
    ++mOrder->refCount;
    mOrderCursor = cursor;
    return true;
}

int TMClient::NextOrderEntry(bool peek)
{
    // kEntryNone covers both no order and an order read to its end.
    if (!mOrder || mOrderCursor >= mOrder->params.size())
        return kEntryNone;
    int result = kEntrySit;
    // Without peek, a product entry becomes mValue and the cursor moves on; a "sit" entry only
    // moves the cursor.
    if (!EntryIsSit(mOrderCursor)) {
        result = kEntryProduct;
        if (!peek)
            mValue = mOrder->params[mOrderCursor];
    }
    if (!peek)
        ++mOrderCursor;
    return result;
}

void TMClient::Pay()
{
    int amount = 0;
    if (mPatient) {
        if (mConfig) {
            // With a green level of 70 and a yellow level of 30, patience 50 pays money01Y and
            // patience 20 pays money01R; the bonus time effect then raises patience.
            amount = mPatience > gClientTuning.patienceGLevel   ? mConfig->money01G
                     : mPatience > gClientTuning.patienceYLevel ? mConfig->money01Y
                                                                : mConfig->money01R;
            ChangePatience(mConfig->bonusTimeEffect);
        }
        if (mMoneyPart) {
            mMoneyPart->Show(true);
            mMoneyPart->PlayAnimation("activation", false);
        }
        TMEngine::PlaySound("client_positiv");
    } else {
        // A client out of patience earns the player minus its losses money and costs a life.
        if (mConfig)
            amount = -mConfig->lossesMoney;
        TMEngine::PlaySound("client_negativ");
        if (mRules)
            mRules->LoseLife();
    }
    if (TMItemBonus* bonus = GetBonusItem())
        bonus->ShowAmount(TMItemBonus::kCash, this, amount, std::wstring());
    if (mRules)
        mRules->EarnMoney(amount);
    TutorialEvent(TutorialIds::kEventClientPaid);
}

bool TMClient::WantsProduct(const std::string& a, const std::string& b) const
{
    if (a == "super" || b == "super")
        return true;
    return !mValue.empty() && (mValue == a || mValue == b);
}

float TMClient::ChangePatience(float delta)
{
    const float before = mPatience;
    // A tutorial lock on patience stops any drain but still lets patience rise.
    if (delta < 0.0f && !TutorialAllows(TutorialIds::kIdPatience))
        delta = 0.0f;
    if (IceRunning()) {
        // The ice reward holds the mood: nothing drains, and the scandal pause does not run down.
        if (delta > 0.0f)
            mPatience += delta;
        if (mScandalCountdown.IsRunning())
            mScandalCountdown.Extend(gFrameDelta);
    } else {
        mPatience += delta;
    }
    // Patience stays within 0..100. A drop below 0 clamps it to 0 and marks the client out of
    // patience, which Update turns into leaving at a loss.
    if (mPatience > 100.0f)
        mPatience = 100.0f;
    if (mPatience < 0.0f) {
        mPatience = 0.0f;
        mPatient = false;
    }
    // Rising through a level replays the mood animation through SetState with the same state.
    if (CrossedAnyLevel(before, mPatience, &RoseThrough))
        SetState(mState);
    return mPatience;
}

void TMClient::ReleaseOrder()
{
    // mOrder is cleared before the release so the client never points at a recycled order.
    TimePoint* order = mOrder;
    mOrder = nullptr;
    ReleaseClientOrder(order, mRules);
}

void TMClient::SetBoard(TMBoard_Game* board)
{
    TMItem::SetBoard(board);
    mRules = CafeRules::Of(board);
}

bool TMClient::IceRunning() const
{
    return mRules && mRules->IsIced();
}

bool TMClient::TutorialAllows(TutorialIds::LockId id) const
{
    return !mRules || mRules->TutorialAllows(id);
}

void TMClient::TutorialEvent(TutorialIds::Event id) const
{
    if (mRules)
        mRules->TutorialEvent(id);
}

void TMClient::PlayMoodAnimation()
{
    // Above the green level the client plays idle_green, above yellow idle_yellow, otherwise
    // discontent.
    const char* mood = mPatience > gClientTuning.patienceGLevel   ? "idle_green"
                       : mPatience > gClientTuning.patienceYLevel ? "idle_yellow"
                                                                  : "discontent";
    SetAnimation(mood, false);
}

void TMClient::SetMoodHolds()
{
    if (!mConfig)
        return;
    for (const char* animation : {"idle_green", "idle_yellow", "discontent"})
        SetAnimationPause(animation, mConfig->idleStopFrame, mConfig->idleRestartMin, mConfig->idleRestartMax);
}

bool TMClient::EntryIsSit(size_t index) const
{
    return mOrder && index < mOrder->params.size() && mOrder->params[index] == "sit";
}

bool TMClient::SitAhead() const
{
    if (!mOrder)
        return false;
    // Only entries from the cursor on count; entries already passed do not.
    for (size_t i = mOrderCursor; i < mOrder->params.size(); ++i) {
        if (EntryIsSit(i))
            return true;
    }
    return false;
}

// ---- TMClientStand -----------------------------------------------------------------------------------------------

TMClientStand::~TMClientStand()
{
    gStandClientPool.remove(this);
    UnregisterNamed(gStandClientsByName, mName, this);
}

void TMClientStand::Activate(bool on)
{
    TMClient::Activate(on);
    if (!on)
        return;
    SetState(kAway);
    if (mBarPart)
        mBarPart->SetVisible(false);
    // Restarts the reuse pause at zero, replacing any clientPause that JoinPool started while the
    // client was hidden during activation.
    mReuseCountdown.Start(0.0f);
}

void TMClientStand::BindPlace()
{
    TMClient::BindPlace();
    mBarPart = mPlace ? mPlace->FindPart("bar") : nullptr;
    if (mPlace && !mBarPart)
        EngineContentWarning("client %s: its place %s has no part \"bar\"", mName.c_str(), mPlace->GetName().c_str());
}

void TMClientStand::Load(pugi::xml_node node)
{
    TMClient::Load(node);
    RegisterNamed(gStandClientsByName, mName, this);
}

void TMClientStand::Unload()
{
    UnregisterNamed(gStandClientsByName, mName, this);
    TMClient::Unload();
}

void TMClientStand::Update()
{
    if (mState == kBusy) {
        // Once the decision countdown ends, the thinking client turns ready and takes its next
        // entry.
        if (!mActionCountdown.IsRunning())
            SetState(kReady);
    } else if (mState == kWantsSeat) {
        // Each frame the client tries to hand its order, cursor already past the "sit" entry, to a
        // free seated client; it leaves only once that succeeds.
        if (SeatSitClient(mOrder, mOrderCursor, mPatience))
            SetState(kAway);
    }
    TMClient::Update();
}

bool TMClientStand::GetStatAnimName(std::string& name)
{
    if (TMClient::GetStatAnimName(name))
        return true;
    if (mState != kBusy)
        return false;
    name = "think";
    return true;
}

bool TMClientStand::GetStatIconName(std::string& name)
{
    if (mScandalBubbleCountdown.IsRunning()) {
        name = "aggro";
    } else if (mOrder && mOrderCursor < mOrder->params.size() && !mValue.empty()) {
        // A pending product with a "sit" entry at the cursor shows "client"; otherwise it shows
        // "multi_client".
        name = EntryIsSit(mOrderCursor) ? "client" : "multi_client";
    } else {
        name = "client";
    }
    return true;
}

void TMClientStand::SetState(int state)
{
    if (gStandSetStateRunning)
        return;
    const ReentryGuard guard(gStandSetStateRunning);
    const int old = mState;
    if (state == kAway) {
        // Leaving from ready or from waiting for a seat clears the wish, hides the client and its
        // bar, drops the config and releases the order.
        if (old == kReady || old == kWantsSeat) {
            mValue.clear();
            Show(false);
            if (mBarPart)
                mBarPart->Show(false);
            mConfig = nullptr;
            ReleaseOrder();
        }
    } else if (state == kBusy) {
        if (old == kReady) {
            if (mConfig)
                mActionCountdown.Start(mConfig->decisionTimeout);
            SetAnimation("idle_thinking", false);
        }
    } else if (state == kReady || state == kWantsSeat) {
        if (old == kAway) {
            Show(true);
            mConfig = FindClientConfig(mSkin);
            // A configured start patience overrides the patience passed to Seat.
            if (mConfig && mConfig->hasStartPatience)
                mPatience = mConfig->startPatience;
            SetMoodHolds();
            if (mBarPart)
                mBarPart->Show(true);
            // The place shows "tray" when a "sit" entry lies ahead, and "pack" otherwise.
            if (mPlace)
                mPlace->SetAnimation(SitAhead() ? "tray" : "pack", true);
            SetAnimation("direct_green", true);
            TMEngine::PlaySound("client_spawn");
        } else {
            // Leaving busy reads the next product into mValue; going from ready to waiting for a
            // seat steps past the "sit" entry.
            if (old == kBusy || (old == kReady && state == kWantsSeat))
                NextOrderEntry(false);
            PlayMoodAnimation();
        }
    }
    // The base SetState runs last: it compares against the old mState and stores the new one.
    TMClient::SetState(state);
}

void TMClientStand::JoinPool()
{
    // A client already in the pool keeps its running reuse pause.
    if (std::find(gStandClientPool.begin(), gStandClientPool.end(), this) != gStandClientPool.end())
        return;
    gStandClientPool.push_back(this);
    // The pause between reuses comes from the level bonus, or zero without rules.
    mReuseCountdown.Start(mRules ? mRules->GetLevelBonus().clientPause : 0.0f);
}

void TMClientStand::LeavePool()
{
    gStandClientPool.remove(this);
}

TMItem* TMClientStand::GetPlace() const
{
    // "client3" gives "client_place3".
    constexpr size_t kPrefix = sizeof("client") - 1;
    if (mName.size() < kPrefix)
        return nullptr;
    return TMItem::FindByName("client_place" + mName.substr(kPrefix));
}

// ---- TMClientSit -------------------------------------------------------------------------------------------------

TMClientSit::~TMClientSit()
{
    gSitClientPool.remove(this);
    UnregisterNamed(gSitClientsByName, mName, this);
}

void TMClientSit::Activate(bool on)
{
    TMClient::Activate(on);
    if (on)
        SetState(kAway);
}

void TMClientSit::Load(pugi::xml_node node)
{
    TMClient::Load(node);
    RegisterNamed(gSitClientsByName, mName, this);
}

void TMClientSit::Unload()
{
    UnregisterNamed(gSitClientsByName, mName, this);
    TMClient::Unload();
}

void TMClientSit::Update()
{
    TMClient::Update();
    // Only a busy client whose eating has ended moves on.
    if (mState != kBusy || mActionCountdown.IsRunning())
        return;
    switch (NextOrderEntry(true)) {
    case kEntryNone:
        SetState(kAway);
        break;
    case kEntryProduct:
        // SetState's NextOrderEntry(false) makes the next product mValue.
        SetState(kReady);
        break;
    // A "sit" entry never reaches here, because this class's NextOrderEntry skips such entries.
    default:
        break;
    }
}

bool TMClientSit::GetStatIconName(std::string& name)
{
    name = mScandalBubbleCountdown.IsRunning() ? "aggro" : "small";
    return true;
}

void TMClientSit::SetState(int state)
{
    if (gSitSetStateRunning)
        return;
    const ReentryGuard guard(gSitSetStateRunning);
    const int old = mState;
    if (state == kAway) {
        if (old == kReady || old == kBusy) {
            mValue.clear();
            Show(false);
            mConfig = nullptr;
            ReleaseOrder();
        }
    } else if (state == kReady) {
        // Finishing eating reads the next product.
        if (old == kBusy)
            NextOrderEntry(false);
        if (old == kReady || old == kBusy)
            PlayMoodAnimation();
    } else if (state == kBusy && (old == kAway || old == kReady)) {
        // Busy from away seats the client: it appears, looks up its config and sets its mood
        // holds. Busy from ready only starts another eating.
        if (old == kAway) {
            Show(true);
            mConfig = FindClientConfig(mSkin);
            SetMoodHolds();
        }
        if (mConfig)
            mActionCountdown.Start(mConfig->eatingTime);
        SetAnimation("eating_process", true);
    }
    TMClient::SetState(state);
}

int TMClientSit::NextOrderEntry(bool peek)
{
    // A client already at a table passes over a wish to sit down, or it would wait for nothing for ever.
    while (EntryIsSit(mOrderCursor))
        ++mOrderCursor;
    return TMClient::NextOrderEntry(peek);
}

void TMClientSit::JoinPool()
{
    // Seated clients have no reuse pause, and a duplicate join is ignored.
    if (std::find(gSitClientPool.begin(), gSitClientPool.end(), this) == gSitClientPool.end())
        gSitClientPool.push_back(this);
}

void TMClientSit::LeavePool()
{
    gSitClientPool.remove(this);
}

TMItem* TMClientSit::GetPlace() const
{
    // "client_sit2" gives "client_sit_place2".
    constexpr size_t kPrefix = sizeof("client_sit") - 1;
    if (mName.size() < kPrefix)
        return nullptr;
    return TMItem::FindByName("client_sit_place" + mName.substr(kPrefix));
}

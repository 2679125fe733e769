#include "game/TMPeriodItem.h"

#include "engine/EngineLog.h"
#include "engine/EngineRandom.h"
#include "engine/NamedRegistry.h"
#include "engine/XmlConfig.h"
#include "game/NamedConfigs.h"
#include "game/ReentryGuard.h"
#include "game/TIHands.h"

namespace {

constexpr size_t kProductSize = 260;

/// Shared by every period item: SetState plays animations that may end at once and call back into it.
bool gPeriodSetStateRunning = false;
bool gPeriodAnimationEndRunning = false;

/// The character has a hand free; an item that is no boss has only its first hand.
bool HasFreeHand(const TMItem* by)
{
    if (by->mValue.empty())
        return true;
    const auto* hands = dynamic_cast<const TIHands*>(by);
    return hands && hands->GetSecondHand().empty();
}

} // namespace

std::map<std::string, PeriodConfig> gPeriodConfigs;

void PeriodConfig::Load(pugi::xml_node node)
{
    XmlGetAttrFloat(node, "timeout_min", timeoutMin);
    XmlGetAttrFloat(node, "timeout_max", timeoutMax);
}

void LoadPeriodConfig(pugi::xml_node root)
{
    gPeriodConfigs.clear();
    const pugi::xml_node items = root.child("period_items");
    if (!items) {
        EngineContentWarning("%s: no \"period_items\" element; no period item is configured", kConfigFile);
        return;
    }
    LoadNamedConfigs(items, "period_item", "period item", gPeriodConfigs);
}

void ClearPeriodConfig()
{
    gPeriodConfigs.clear();
}

PeriodConfig* FindPeriodConfig(const std::string& name)
{
    return FindNamedRecord(gPeriodConfigs, name);
}

void TMPeriodItem::Activate(bool on)
{
    TMPickItem::Activate(on);
    if (!on)
        return;
    mState = kWaiting;
    SetState(kWaiting);
    StartPause();
}

void TMPeriodItem::StartPause()
{
    // Without its pause range the item would become ready at once and again after every pick: it stays waiting.
    if (!mConfig) {
        EngineContentWarning("period item \"%s\": no \"period_item\" of that name in %s; it stays waiting",
                             mName.c_str(), kConfigFile);
        return;
    }
    mPause.Start(RandFloatRange(mConfig->timeoutMin, mConfig->timeoutMax));
}

void TMPeriodItem::OnAnimationEnd(TMItemPart* part, const std::string& animation)
{
    TMPickItem::OnAnimationEnd(part, animation);
    if (gPeriodAnimationEndRunning)
        return;
    const ReentryGuard guard(gPeriodAnimationEndRunning);
    if (animation == "activation" || animation == "deactivation")
        SetState(mState);
}

void TMPeriodItem::Load(pugi::xml_node node)
{
    TMPickItem::Load(node);
    if (!XmlGetAttrString(node, "thing", mValue, kProductSize) || mValue.empty())
        EngineContentWarning("period item \"%s\": no \"thing\"; it offers no product", mName.c_str());
    mConfig = FindPeriodConfig(mName);
}

void TMPeriodItem::Update()
{
    TMPickItem::Update();
    if (!mVisible || mState != kWaiting || !mConfig || mPause.IsRunning() || gPeriodSetStateRunning)
        return;
    const ReentryGuard guard(gPeriodSetStateRunning);
    SetAnimation("activation", false);
    mState = kReady;
}

bool TMPeriodItem::Interact(TMItem* by, bool checkOnly, int32_t* /*extra*/)
{
    // The boss takes the product itself; the item only confirms and starts its next pause.
    if (!by || by->GetName() != "boss" || !HasFreeHand(by) || mState != kReady)
        return false;
    if (checkOnly)
        return true;
    SetState(kWaiting);
    return false;
}

void TMPeriodItem::SetState(int state)
{
    if (gPeriodSetStateRunning)
        return;
    const ReentryGuard guard(gPeriodSetStateRunning);
    if (state == kWaiting) {
        if (mState == kWaiting) {
            SetAnimation("idle", false);
        } else {
            SetAnimation("deactivation", false);
            StartPause();
        }
    } else if (state == kReady) {
        SetAnimation(mState == kWaiting ? "activation" : "ready", false);
    }
    mState = state;
}

/*
 * Implements the three status indicators. Each binds by name to an actor with a TIStatSrc when its
 * level state loads, then on every Update polls that interface and turns the answers into part
 * animations, tints and effect messages. The bubble keeps shown, shaking and highlighted flags and
 * resends its icon and product whenever one of them flips. The two bars map the stat value onto
 * frames and colour bands from the global tuning, and send blink messages when the value crosses
 * the red level. The mLast fields hold the previous frame, mood and value, so that an animation is
 * replayed only on a change.
 */
#include "game/StatusIndicators.h"

#include "engine/EngineLog.h"
#include "engine/TMItemPart.h"
#include "game/CafeRules.h"
#include "game/TIStatSrc.h"
#include "game/TMBoss.h"
#include "game/TMClient.h"
#include "game/TMWorker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The bar tints: one for each patience or tidiness band, and one for an iced board.
constexpr uint32_t kGreen = 0xFF70F044;
constexpr uint32_t kYellow = 0xFFF9EF4D;
constexpr uint32_t kRed = 0xFFFB2626;
constexpr uint32_t kIce = 0xFF47D6FF;

/// The actor an indicator of this name floats over: the name with the indicator's prefix replaced by the actor's.
TMItem* FindSource(const std::string& name, const char* prefix, const char* actorPrefix)
{
    const std::string lead = prefix;
    // A name without the prefix gives null, so the bubble can try the worker prefix and then the
    // client prefix. Example: "status_bubble_worker2" with the prefix "status_bubble_worker" looks
    // up "worker2".
    if (name.compare(0, lead.size(), lead) != 0)
        return nullptr;
    return TMItem::FindByName(actorPrefix + name.substr(lead.size()));
}

/// Binds the source and places the indicator on it; logs an indicator that leads to no actor.
TIStatSrc* BindSource(TMItem& indicator, TMItem* source, TMItem*& bound)
{
    bound = source;
    // An actor counts only when it implements TIStatSrc. Otherwise bound is cleared as well, so
    // GetSource reports null for an actor that cannot be shown.
    TIStatSrc* stat = source ? dynamic_cast<TIStatSrc*>(source) : nullptr;
    if (!stat) {
        bound = nullptr;
        EngineContentWarning("status indicator \"%s\" shows no actor: it stays hidden", indicator.GetName().c_str());
        indicator.SetVisible(false);
        return nullptr;
    }
    // This is the only place in this file where an indicator's position is set.
    indicator.mPosX = source->mPosX;
    indicator.mPosY = source->mPosY;
    return stat;
}

bool BoardIsIced(const CafeRules* rules)
{
    return rules && rules->IsIced();
}

void Play(TMItemPart* part, const std::string& animation)
{
    if (part)
        part->PlayAnimation(animation, false);
}

void SetColor(TMItemPart* part, uint32_t color)
{
    if (part)
        part->mTint = color;
}

} // namespace

// ---- Bubble ------------------------------------------------------------------------------------------------------

void TMStatus_Bubble::Activate(bool on)
{
    // Only switching on resets the flags; switching off leaves them as they were.
    if (!on)
        return;
    mShown = false;
    mShaking = false;
    mHighlighted = false;
    SetVisible(false);
}

void TMStatus_Bubble::LoadLevelState(pugi::xml_node node)
{
    TMItem::LoadLevelState(node);
    mIconPart = FindPart("status_bubble");
    mProductPart = FindPart("status_production");
    TMItem* source = FindSource(mName, "status_bubble_worker", "worker");
    if (!source)
        source = FindSource(mName, "status_bubble_client", "client");
    mStat = BindSource(*this, source, mSource);
    mWorker = dynamic_cast<const TMWorker*>(mSource);
}

void TMStatus_Bubble::ShowStatus(const std::string& wish)
{
    // A scandal changes what is drawn but not the remembered wish, so Update can still compare
    // later wishes against the wish from before the scandal.
    if (wish != "scandal")
        mLastWish = wish;
    if (!mStat)
        return;
    std::string icon;
    mStat->GetStatIconName(icon);
    // The highlighted icon is the same sequence name with "_active" appended, so calling
    // ShowStatus again after the flag changes swaps the icon.
    if (mHighlighted)
        icon += "_active";
    mShownIcon = icon;
    mShownProduct = wish;
    Play(mIconPart, icon);
    Play(mProductPart, wish);
}

void TMStatus_Bubble::HideBubble()
{
    mShown = false;
    mShaking = false;
    mHighlighted = false;
    SendEffectMessage("hide_product_highlight");
    SendEffectMessage("shake_stop");
    SetVisible(false);
}

void TMStatus_Bubble::Update()
{
    TMItem::Update();
    if (!mPresent)
        return;
    if (!mStat)
        return;

    std::string wish;
    const bool answered = mStat->GetStatAnimName(wish);
    // When the source gives no answer, the wish is cleared and the bubble counts as inactive.
    if (!answered)
        wish.clear();
    const bool active = answered && mStat->IsStatActive();

    // A hidden bubble appears only when its source turns active. ShowStatus then records the first
    // wish, unless that wish is a scandal.
    if (!mVisible) {
        if (active) {
            mShown = true;
            SetVisible(true);
            ShowStatus(wish);
        }
        return;
    }
    if (!mShown)
        return;

    // The bubble closes when the source turns inactive or wants something else. It can reopen with
    // the new wish through the hidden branch above on a later Update.
    if (!active || (wish != mLastWish && wish != "scandal")) {
        HideBubble();
        return;
    }

    if (mWorker && mProductPart) {
        const float progress = mWorker->GetWorkProgress();
        // A progress of exactly -1 turns the fill off. Otherwise the fill shows what remains: a
        // progress of 0.25 fills 0.75.
        mProductPart->mFillEnabled = progress != -1.0f;
        if (mProductPart->mFillEnabled)
            mProductPart->mFillLevel = 1.0f - progress;
    }

    // During a scandal the bubble shakes and drops any highlight. Each flip is followed by
    // ShowStatus, so the icon matches the flags.
    if (wish == "scandal") {
        if (!mShaking) {
            SendEffectMessage("shake_start");
            mShaking = true;
            ShowStatus(wish);
        }
        if (mHighlighted) {
            SendEffectMessage("hide_product_highlight");
            mHighlighted = false;
            ShowStatus(wish);
        }
        return;
    }

    if (mShaking) {
        SendEffectMessage("shake_stop");
        mShaking = false;
        ShowStatus(wish);
    }
    // An empty wish matches no hand: empty hands hold nothing to highlight.
    const TMBoss* boss = GetBoss();
    // The remembered wish is compared with each of the boss's hands as a whole mask, not with the
    // current wish.
    const bool held =
        boss && !mLastWish.empty() && (mLastWish == boss->GetFirstHand() || mLastWish == boss->GetSecondHand());
    if (held && !mHighlighted) {
        SendEffectMessage("product_highlight");
        mHighlighted = true;
        ShowStatus(wish);
    } else if (!held && mHighlighted) {
        SendEffectMessage("hide_product_highlight");
        mHighlighted = false;
        ShowStatus(wish);
    }
}

// ---- Client bar --------------------------------------------------------------------------------------------------

void TMStatus_HP_Client::SetBoard(TMBoard_Game* board)
{
    TMItem::SetBoard(board);
    mRules = CafeRules::Of(board);
}

void TMStatus_HP_Client::Activate(bool on)
{
    if (!on)
        return;
    // The bar shows at once only if the client is already active; Update tracks it after that.
    // Resetting mLastValue to 100 lets a client who starts below a red level under 100 send
    // on_blink_hp on the first Update.
    mShowing = mStat && mStat->IsStatActive();
    SetVisible(mShowing);
    Play(mBack, "idle");
    mLastValue = 100.0f;
    mLastFrame = -1;
    mLastMood.clear();
}

void TMStatus_HP_Client::LoadLevelState(pugi::xml_node node)
{
    TMItem::LoadLevelState(node);
    mBar = FindPart("status_hp_client");
    mBack = FindPart("status_hp_client_back");
    mSmile = FindPart("status_hp_client_smile");
    for (TMItemPart* part : {mBar, mBack, mSmile}) {
        if (part)
            part->AcquireSkinImages();
    }
    mStat = BindSource(*this, FindSource(mName, "status_hp_client", "client"), mSource);
}

uint32_t TMStatus_HP_Client::GetBarColor() const
{
    return mBar ? mBar->mTint : 0;
}

void TMStatus_HP_Client::Update()
{
    TMItem::Update();
    if (!mPresent)
        return;
    if (!mStat)
        return;

    float p = 0.0f;
    if (!mStat->IsStatActive() || !mStat->GetStatValue(p)) {
        if (mShowing) {
            mShowing = false;
            SetVisible(false);
        }
        return;
    }
    if (!mShowing) {
        mShowing = true;
        SetVisible(true);
    }

    const float g = gClientTuning.patienceGLevel;
    const float y = gClientTuning.patienceYLevel;
    const float r = gClientTuning.patienceRLevel;
    // The green band is split into three frames and the yellow band into two. Example with green
    // 60, yellow 30 and red 10: g1 is 73.3, g2 is 86.7 and y1 is 45. Then p 80 gives frame 5, p 40
    // gives frame 2 and p 5 gives frame 0.
    const float g2 = g + 2.0f * (100.0f - g) / 3.0f;
    const float g1 = g + (100.0f - g) / 3.0f;
    const float y1 = y + (g - y) / 2.0f;

    uint32_t color;
    std::string mood;
    int32_t frame;
    if (p >= g) {
        color = kGreen;
        mood = "greenidle";
        frame = p >= g2 ? 6 : p >= g1 ? 5 : 4;
    } else if (p >= y) {
        color = kYellow;
        mood = "yellowidle";
        frame = p >= y1 ? 3 : 2;
    } else {
        color = kRed;
        mood = "redidle";
        frame = p >= r ? 1 : 0;
    }
    // Ice replaces only the colour and the face; the frame still follows patience.
    if (BoardIsIced(mRules)) {
        mood = "freezeidle";
        color = kIce;
    }
    SetColor(mBar, color);

    // Blink messages go out only when the value crosses the red level, not on every frame. A value
    // exactly at r sends neither message.
    if (mLastValue > r && p < r)
        SendEffectMessage("on_blink_hp");
    else if (mLastValue < r && p > r)
        SendEffectMessage("off_blink_hp");

    if (frame != mLastFrame) {
        mLastFrame = frame;
        char name[32];
        // Frames 0 to 6 give the names "point00idle" to "point06idle".
        std::snprintf(name, sizeof(name), "point0%didle", frame);
        Play(mBar, name);
    }
    if (mood != mLastMood) {
        mLastMood = mood;
        Play(mSmile, mood);
    }
    mLastValue = p;
}

// ---- Worker bar --------------------------------------------------------------------------------------------------

void TMStatus_HP_Worker::SetBoard(TMBoard_Game* board)
{
    TMItem::SetBoard(board);
    mRules = CafeRules::Of(board);
}

void TMStatus_HP_Worker::Activate(bool on)
{
    // Reading the current value into mLastValue keeps the first Update from sending a blink
    // message for a value that is already low.
    if (!on || !mStat)
        return;
    SetVisible(true);
    mStat->GetStatValue(mLastValue);
    mLastFrame = -1;
}

void TMStatus_HP_Worker::LoadLevelState(pugi::xml_node node)
{
    TMItem::LoadLevelState(node);
    mBar = FindPart("status_hp_worker");
    mBack = FindPart("status_hp_worker_back");
    for (TMItemPart* part : {mBar, mBack}) {
        if (part)
            part->AcquireSkinImages();
    }
    mStat = BindSource(*this, FindSource(mName, "status_hp_worker", "worker"), mSource);
}

uint32_t TMStatus_HP_Worker::GetBarColor() const
{
    return mBar ? mBar->mTint : 0;
}

void TMStatus_HP_Worker::Update()
{
    TMItem::Update();
    if (!mPresent)
        return;
    float t = 0.0f;
    // The worker bar never hides itself when the stat gives no value; it only stops updating.
    if (!mStat || !mStat->GetStatValue(t))
        return;

    if (mBack)
        mBack->PlayAnimation("idle", true);

    // The bands use strict comparisons, so a tidiness exactly at the green level is shown as
    // yellow.
    const float r = gWorkerTuning.tidinessRLevel;
    if (BoardIsIced(mRules))
        SetColor(mBar, kIce);
    else if (t > gWorkerTuning.tidinessGLevel)
        SetColor(mBar, kGreen);
    else if (t > gWorkerTuning.tidinessYLevel)
        SetColor(mBar, kYellow);
    else
        SetColor(mBar, kRed);

    // Unlike the client bar, these tests include r: falling to exactly r starts the blink, and
    // rising to exactly r stops it.
    if (mLastValue > r && t <= r)
        SendEffectMessage("on_blink_hp");
    else if (mLastValue < r && t >= r)
        SendEffectMessage("off_blink_hp");

    // A tidiness below 0 (never set by the workers) still shows the empty bar.
    const int32_t frame = std::clamp(static_cast<int32_t>(std::ceil(t / 8.333333f)), 0, 12);
    // Each frame covers a twelfth of 100, rounded up. Example: t 4 gives frame 1, t 51 gives frame
    // 7, and t 100 is clamped to 12. "point%02didle" names the frames "point00idle" to
    // "point12idle".
    if (frame != mLastFrame) {
        mLastFrame = frame;
        char name[32];
        std::snprintf(name, sizeof(name), "point%02didle", frame);
        Play(mBar, name);
    }
    mLastValue = t;
}

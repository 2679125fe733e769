/*
 * An item holds its parts, passes skin, orientation, animation and show calls on to each of them
 * in load order, and steps its effect, its parts, its idle hold and its delayed event once per
 * frame in Update. Load reads the description and builds the parts. LoadLevelState then applies
 * the level's entry. ApplyAnimation pushes skin and orientation to the parts and fetches their
 * sheets before it plays. Holds go through three steps: SetAnimationPause records one, ArmPause
 * runs the parts to its frame and starts a random timer, and Update counts that timer down before
 * resuming the parts.
 */
#include "engine/TMItem.h"

#include "engine/EffectLibrary.h"
#include "engine/EngineLog.h"
#include "engine/EngineRandom.h"
#include "engine/GameClock.h"
#include "engine/ItemFactory.h"
#include "engine/TMEffect.h"
#include "engine/TMItemPart.h"
#include "engine/XmlConfig.h"

std::list<TMItem*> gItems;
NamedRegistry<TMItem> gItemsByName;
TMItem* gBoss = nullptr;
TMItem* gBonusItem = nullptr;

TMItem::TMItem()
{
    // The target list's present flag points at this item's mPresent, so the effect sees whether
    // the item is on the scene.
    mTargets.present = &mPresent;
}

TMItem::~TMItem() = default;

void TMItem::SetVisible(bool visible)
{
    mVisible = visible;
    // Showing or hiding always drops the mouse-over highlight; the pointer has to enter again to
    // set it.
    mMouseOver = false;
}

bool TMItem::ApplyUpgrade(const std::string& skin)
{
    SetSkin(skin, true);
    // Restarts the current animation so that the sequences of the new skin play; the result is
    // true only when some part started.
    return ApplyAnimation(mCurrentAnimation, nullptr);
}

void TMItem::Activate(bool on)
{
    // In the base class Activate(false) does nothing.
    if (on)
        Show(true);
}

const TMItem::AnimationPause* TMItem::FindPause(const std::string& animation) const
{
    for (const AnimationPause& pause : mPauses) {
        if (pause.animation == animation)
            return &pause;
    }
    return nullptr;
}

void TMItem::OnAnimationEnd(TMItemPart* /*part*/, const std::string& animation)
{
    if (const AnimationPause* pause = FindPause(animation)) {
        mPauseActive = true;
        // The hold lasts a random time between the record's minimum and maximum.
        mPauseTime = RandFloatRange(pause->minHold, pause->maxHold);
        mPauseAnimation = pause->animation;
    }
}

void TMItem::ArmPause(const std::string& animation)
{
    const AnimationPause* pause = FindPause(animation);
    if (!pause)
        return;
    mPauseActive = true;
    mPauseTime = RandFloatRange(pause->minHold, pause->maxHold);
    mPauseAnimation = pause->animation;
    // The timer counts down in Update from now on, while the parts run toward the hold frame.
    for (const auto& part : mParts)
        part->PlayToFrame(pause->frame);
}

void TMItem::SetMouseOver(Pyxo::Point /*point*/, bool over)
{
    mMouseOver = over;
}

void TMItem::LoadLevelState(pugi::xml_node node)
{
    const std::string skin = XmlReadString(node, "skin");
    const std::string animation = XmlReadString(node, "anim");
    SetSkin(skin, true);
    // An empty animation starts no part, so this call only refreshes skin and orientation on every
    // part and fetches their sheets.
    ApplyAnimation("", nullptr);
    if (!animation.empty())
        SetAnimation(animation, false);
    bool stop = false;
    // "stop" set to true hides the item and marks it absent; when "stop" is missing or false, the
    // item is present.
    if (XmlGetAttrBool(node, "stop", stop) && stop) {
        SetVisible(false);
        mPresent = false;
    } else {
        mPresent = true;
    }
}

void TMItem::ReleaseLevelState(DeferredImageReleases* deferred)
{
    for (const auto& part : mParts)
        part->ReleaseImages(deferred);
}

void TMItem::Load(pugi::xml_node node)
{
    mName = XmlReadString(node, "name");
    std::string orientation;
    // Orientation is replaced only when the attribute exists, so an earlier value survives a
    // description without "orient".
    if (XmlGetAttrString(node, "orient", orientation))
        mOrientation = orientation;
    mPosX = XmlReadInt(node, "pos_x");
    mPosY = XmlReadInt(node, "pos_y");
    mOffsX = XmlReadInt(node, "offs_x");
    mOffsY = XmlReadInt(node, "offs_y");

    // Any earlier effect is dropped before a new one is bound to this item's targets.
    mEffect.reset();
    const std::string effect = XmlReadString(node, "effect");
    if (!effect.empty())
        mEffect =
            CreateBoundEffect(effect, this, {{kEffectParamTargetList, &mTargets}, {kEffectParamVisible, &mVisible}});
    // MirrorStepping keeps mEffectSteps current, so Update checks a flag instead of asking the
    // effect each frame.
    if (mEffect)
        mEffect->MirrorStepping(&mEffectSteps);

    int parts = 0;
    for (pugi::xml_node child = node.child("part"); child; child = child.next_sibling("part")) {
        // Each part holds its own player and sheets: a scene repeating a part without end would take the
        // machine's memory and every frame's time.
        if (++parts > kMaxParts) {
            EngineContentWarning("%s: more than %d parts; the others are left out", XmlElementPath(node).c_str(),
                                 kMaxParts);
            break;
        }
        auto part = std::make_unique<TMItemPart>(this);
        part->Load(child);
        mParts.push_back(std::move(part));
    }
}

void TMItem::Unload()
{
    mParts.clear();
    // The entries pointed into the parts just deleted.
    mTargets.count = 0;
    mEffect.reset();
}

void TMItem::Update()
{
    // The effect steps even while the item is hidden or absent; parts, hold and delay do not.
    if (mEffect && mEffectSteps)
        mEffect->Update(gFrameDelta);
    if (!mPresent || !mVisible)
        return;
    for (const auto& part : mParts)
        part->Update();

    if (mPauseActive) {
        mPauseTime -= gFrameDelta;
        // When the timer runs out, the hold's animation restarts, runs to the recorded frame and
        // resumes; only then is the hold disarmed.
        if (mPauseTime <= 0.0f) {
            // A hold whose record went away stays armed and does nothing until a record of its name returns.
            if (const AnimationPause* pause = FindPause(mPauseAnimation)) {
                const int32_t frame = pause->frame;
                SwitchAnimation(mPauseAnimation);
                PlayToFrame(frame);
                for (const auto& part : mParts)
                    part->Resume();
                mPauseActive = false;
            }
        }
    }

    if (mDelay > 0.0f) {
        mDelay -= gFrameDelta;
        // The event fires once. Zeroing mDelay also makes IsDelayPending false.
        if (mDelay <= 0.0f) {
            mDelay = 0.0f;
            OnDelayedEvent(mDelayCode);
        }
    }
}

bool TMItem::Interact(TMItem* by, bool checkOnly, int32_t* extra)
{
    TMItem* occupant = FindPlaceOccupant(this);
    // An occupant that is the place itself would forward to itself without end.
    if (!occupant || occupant == this)
        return false;
    return occupant->Interact(by, checkOnly, extra);
}

void TMItem::SwitchAnimation(const std::string& animation)
{
    for (const auto& part : mParts)
        part->SwitchAnimation(animation);
}

void TMItem::Show(bool show)
{
    // An effect that takes the message handles showing on its own, and the item and its parts are
    // left as they are.
    if (mEffect && mEffect->SendMessage(show ? "onshow" : "onhide"))
        return;
    SetVisible(show);
    for (const auto& part : mParts)
        part->Show(show);
}

void TMItem::SendEffectMessage(const std::string& message)
{
    if (mEffect)
        mEffect->SendMessage(message.c_str());
    for (const auto& part : mParts)
        part->SendEffectMessage(message);
}

void TMItem::SetSkin(const std::string& skin, bool toParts)
{
    if (toParts) {
        for (const auto& part : mParts)
            part->SetSkin(skin);
    }
    mSkin = skin;
}

void TMItem::SetOrientation(const std::string& orientation, bool toParts)
{
    mOrientation = orientation;
    if (toParts) {
        for (const auto& part : mParts)
            part->SetOrientation(orientation, true);
    }
}

bool TMItem::ApplyAnimation(const std::string& animation, float* longest)
{
    // With no parts, longest stays at -1 and the result is false.
    if (longest)
        *longest = -1.0f;
    bool started = false;
    for (const auto& part : mParts) {
        part->SetSkin(mSkin);
        part->SetOrientation(mOrientation, false);
        part->AcquireSkinImages();
        // The |= makes every part try to start, even after an earlier part has started.
        started |= part->PlayAnimation(animation, false);
        if (longest && part->GetDuration() > *longest)
            *longest = part->GetDuration();
    }
    if (started) {
        mCurrentAnimation = animation;
        // Any old hold is disarmed first. The new animation's hold is then armed only when it has
        // a record.
        mPauseActive = false;
        ArmPause(animation);
    }
    return started;
}

void TMItem::SetAnimation(const std::string& animation, bool reorient)
{
    for (const auto& part : mParts) {
        if (reorient)
            part->SetOrientation(mOrientation, false);
        // Every part that starts re-arms the hold, so with several parts the hold timer is drawn
        // again for each one.
        if (part->PlayAnimation(animation, false)) {
            mCurrentAnimation = animation;
            mPauseActive = false;
            ArmPause(animation);
        }
    }
}

void TMItem::PlayToFrame(int frame)
{
    for (const auto& part : mParts)
        part->PlayToFrame(frame);
}

void TMItem::PauseAnimation(bool pause)
{
    for (const auto& part : mParts) {
        if (pause)
            part->Pause();
        else
            part->Resume();
    }
}

void TMItem::SetAnimationPause(const std::string& animation, int frame, float minHold, float maxHold)
{
    // Each animation name keeps at most one record; a second call updates it in place.
    for (AnimationPause& pause : mPauses) {
        if (pause.animation == animation) {
            pause.frame = frame;
            pause.minHold = minHold;
            pause.maxHold = maxHold;
            return;
        }
    }
    mPauses.push_back({animation, frame, minHold, maxHold});
}

void TMItem::RemoveAnimationPause(const std::string& animation)
{
    std::erase_if(mPauses, [&](const AnimationPause& pause) { return pause.animation == animation; });
    // Parts now playing a sequence whose name contains this animation stop running to the hold
    // frame and play on.
    for (const auto& part : mParts)
        part->RunOnIfPlaying(animation);
    mPauseActive = true;
}

void TMItem::PostDelayedEvent(float seconds, int code)
{
    // A new post replaces any pending one. Zero seconds leaves nothing that fires.
    mDelay = seconds;
    mDelayCode = code;
}

TMItemPart* TMItem::FindPart(const std::string& name, int n) const
{
    for (const auto& part : mParts) {
        // n counts down only on parts with a matching name, so n = 1 returns the second part
        // called name.
        if (part->GetName() == name && n-- == 0)
            return part.get();
    }
    return nullptr;
}

bool TMItem::NameStartsWith(const std::string& prefix) const
{
    // An empty prefix always matches. A prefix longer than the name never does.
    return mName.compare(0, prefix.size(), prefix) == 0;
}

TMItem* TMItem::FindByName(const std::string& name)
{
    return FindNamed(gItemsByName, name);
}

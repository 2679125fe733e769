/*
 * Runs the frames of an animation player through timer kTimer of its own effect. The constructor
 * builds that timer with three controls and binds mFrame and mEnded into effect slots, and
 * SetSequence resets the timer's duration, direction, type and controls from the chosen sequence's
 * frame block. Play, PlayVariant, Stop, Pause and Resume move mState and start or halt the timer.
 * Update steps the effect, which runs the controls that write the frame and the ended flag, then
 * hands that flag to the caller. Load must succeed first: without data, Play, PlayVariant and
 * SetSequence do nothing.
 */
#include "engine/AnimPlayer.h"

#include "engine/AnimEndListener.h"
#include "engine/AnimationEffectFunctions.h"
#include "engine/EngineRandom.h"
#include "engine/GameClock.h"
#include "engine/PooledImages.h"
#include "engine/TMEffect.h"
#include "engine/TMItemPart.h"
#include "engine/TMTimer.h"

#include <cstdio>

namespace {

// The id of the one timer the player adds to its effect.
constexpr int32_t kTimer = 1;

TimerControlRecord MakeTimerControl(uint32_t kind, int32_t id, float start, float end, EffectFunction function,
                                    TMEffect* owner, bool active)
{
    TimerControlRecord control;
    // kHasFunction is OR-ed onto every kind, since each control built here calls a function.
    control.kind = kind | TimerControlRecord::kHasFunction;
    control.id = id;
    control.startTime = start;
    control.endTime = end;
    control.function = function;
    control.owner = owner;
    control.active = active;
    return control;
}

} // namespace

AnimPlayer::AnimPlayer(TMItemPart* owner, AnimEndListener* listener) : mOwner(owner), mListener(listener)
{
    // Timer 1: forward, runs once, no duration, stopped; its three controls start switched off.
    TimerSetupRecord setup;
    setup.flags = TimerSetupRecord::kDuration | TimerSetupRecord::kDirection | TimerSetupRecord::kType;
    setup.duration = 0.0f;
    setup.direction = TMTimer::Forward;
    setup.type = TMTimer::Usual;
    setup.running = false;
    const TimerTableSpec specs[] = {{kTimer, setup}};
    const int controlCounts[] = {3};
    TMEffect* effect = &mEffect;
    const TimerControlRecord controls[] = {
        MakeTimerControl(TimerControlRecord::kRange, FrameControl, 0.0f, 1.0f, AnimFrameFromProgress, effect, false),
        MakeTimerControl(TimerControlRecord::kPoint, EndControl, 0.0f, 0.0f, AnimSetEnded, effect, false),
        MakeTimerControl(TimerControlRecord::kPoint, TargetControl, 0.0f, 0.0f, AnimEndAndSetFrame, effect, false),
    };
    SetupEffectTimersFromTables(mEffect, specs, controlCounts, controls);
    // Kept so each step reaches the timer without a lookup; every method that uses mTimer checks
    // it for null first.
    mTimer = mEffect.GetTimer(kTimer);
    // The control functions write mFrame and mEnded through these slots while mEffect runs the
    // timer; the timing slot is bound only by SetSequence.
    mEffect.Bind(kEffectParamAnimFrame, &mFrame);
    mEffect.Bind(kEffectParamAnimEnded, &mEnded);
}

AnimPlayer::~AnimPlayer() = default;

bool AnimPlayer::Load(const std::string& name)
{
    mFrame = 0;
    std::shared_ptr<const AnmFile> data = AnmFile::Load("anm\\" + name + ".anm");
    // Indices of the old file mean nothing in a new one.
    mVariants.clear();
    // mTiming describes a sequence of the old file, so its slot is unbound until a sequence of the
    // new file is set.
    mEffect.Unbind(kEffectParamAnimTiming);
    mData = std::move(data);
    mSheets.clear();
    if (!mData) {
        mSequence = -1;
        return false;
    }
    // One unrequested sheet per sequence; SetSequence fetches a sheet the first time its sequence
    // is chosen.
    mSheets.resize(static_cast<size_t>(mData->Count()));
    CancelPlayToFrame();
    // A previous index survives the reload only if the new file has that many sequences, and then
    // restarts from frame 0: index 3 with a 2-sequence file becomes -1.
    if (mSequence >= mData->Count())
        mSequence = -1;
    if (mSequence >= 0)
        SetSequence(mSequence, false);
    return true;
}

int AnimPlayer::FindSequence(const std::string& name) const
{
    return mData ? mData->Find(name) : -1;
}

const AnmFrameBlock* AnimPlayer::CurrentBlock() const
{
    if (!mData)
        return nullptr;
    const AnmSequence* sequence = mData->Sequence(mSequence);
    return sequence ? sequence->block : nullptr;
}

bool AnimPlayer::IsRunningTimer() const
{
    const TMTimer* timer = mTimer;
    return timer && timer->IsRunning();
}

void AnimPlayer::SetSequence(int index, bool keepTime)
{
    if (index < 0 || !mData)
        return;
    const AnmSequence* sequence = mData->Sequence(index);
    if (!sequence)
        return;
    TMTimer* timer = mTimer;

    double start = 0.0;
    if (!keepTime)
        mFrame = 0;
    else if (timer)
        start = timer->GetClock();

    // The index is valid here: Sequence returned non-null and mSheets holds one entry per
    // sequence.
    if (Sheet& sheet = mSheets[static_cast<size_t>(index)]; !sheet.requested) {
        sheet.requested = true;
        sheet.image = GetPooledImageLater(sequence->fileName);
    }

    const AnmFrameBlock& block = *sequence->block;
    // 12 frames at 24 fps give 0.5 s; a single frame or 0 fps gives 0, a still sequence whose
    // timer does not run.
    const float duration =
        block.fps != 0 && block.count > 1 ? static_cast<float>(block.count) / static_cast<float>(block.fps) : 0.0f;
    // A kept clock past the new duration restarts: 0.7 s against a 0.5 s sequence starts at 0.
    if (keepTime && duration < start)
        start = 0.0;

    if (timer) {
        TimerSetupRecord setup;
        setup.flags = TimerSetupRecord::kDuration | TimerSetupRecord::kDirection | TimerSetupRecord::kType;
        setup.duration = duration;
        setup.direction = block.mode == AnmFrameBlock::OnceBackward ? TMTimer::Backward : TMTimer::Forward;
        setup.type = block.mode == AnmFrameBlock::Loop ? TMTimer::Cycle : TMTimer::Usual;
        setup.running = duration > 0.0f;
        timer->Setup(setup);
        if (keepTime)
            timer->SetClock(start);
        else
            timer->Restart();
        timer->SetRunning(duration > 0.0f);

        const bool once = block.mode == AnmFrameBlock::OnceForward || block.mode == AnmFrameBlock::OnceBackward;
        TMEffect* effect = &mEffect;
        // The range control spans the whole duration and is off at duration 0, so a still sequence
        // keeps its current mFrame.
        timer->ReplaceControl(MakeTimerControl(TimerControlRecord::kRange, FrameControl, 0.0f, duration,
                                               AnimFrameFromProgress, effect, duration > 0.0f));
        // The end point sits at the last instant and is armed only for once-played sequences that
        // actually run, so a Loop sequence never flags an end through it.
        timer->ReplaceControl(MakeTimerControl(TimerControlRecord::kPoint, EndControl, duration, duration, AnimSetEnded,
                                               effect, once && block.count > 1 && duration > 0.0f));
    }
    mTiming = {block.fps, block.count};
    // Rebound after mTiming is rewritten, so the frame functions read the new block's fps and
    // count.
    mEffect.Bind(kEffectParamAnimTiming, &mTiming);
    mSequence = index;
}

int AnimPlayer::PickVariant(const std::string& name)
{
    auto found = mVariants.find(name);
    if (found == mVariants.end()) {
        // Looked up once per name: name01, name02, ... up to the first that is missing.
        std::vector<int> variants;
        for (int n = 1;; ++n) {
            char suffix[16];
            // n = 1 gives "01", n = 10 gives "10"; above 99 the suffix grows to three digits.
            std::snprintf(suffix, sizeof(suffix), "%02d", n);
            const int variant = FindSequence(name + suffix);
            if (variant < 0)
                break;
            variants.push_back(variant);
        }
        // The list is cached even when empty, so a name without variants is not searched again
        // until Load clears the cache.
        found = mVariants.emplace(name, std::move(variants)).first;
    }
    const std::vector<int>& variants = found->second;
    if (variants.empty())
        return -1;
    if (variants.size() == 1)
        return variants[0];
    // One entry drawn with RandInt over the indices 0 to size minus 1.
    return variants[static_cast<size_t>(RandInt(0, static_cast<int>(variants.size()) - 1))];
}

bool AnimPlayer::Play(const std::string& name, bool keepTime)
{
    if (!mData || name.empty())
        return false;
    int index = FindSequence(name);
    // An exact name wins: with walk and walk01 both present, Play("walk") plays walk.
    if (index < 0)
        index = PickVariant(name);
    if (index < 0)
        return false;
    // Stop first reports a running sequence's end to the listener; with keepTime the switch is
    // silent and the clock carries over.
    if (!keepTime)
        Stop();
    SetSequence(index, keepTime);
    mState = Playing;
    return true;
}

bool AnimPlayer::PlayVariant(const std::string& name)
{
    if (!mData || name.empty())
        return false;
    // Unlike Play, the exact name is never tried and the old sequence is never stopped.
    const int index = PickVariant(name);
    if (index < 0)
        return false;
    SetSequence(index, true);
    mState = Playing;
    return true;
}

void AnimPlayer::Stop()
{
    // A new or stopped player has nothing to stop and notifies nobody.
    if (mState != Playing && mState != Paused)
        return;
    mState = Stopped;
    TMTimer* timer = mTimer;
    if (!timer)
        return;
    const bool wasRunning = timer->IsRunning();
    timer->SetRunning(false);
    timer->Restart();
    for (const int32_t control : {FrameControl, EndControl, TargetControl})
        timer->SetControlActive(control, false);
    mTargetFrame = -1;
    // Only a running timer counts as an end, so stopping a paused player or a still sequence stays
    // silent.
    if (wasRunning && mOwner && mListener)
        mListener->OnAnimationEnd(mOwner, mOwner->GetCurrentAnimation());
}

bool AnimPlayer::Pause()
{
    if (mState != Playing)
        return false;
    mState = Paused;
    if (TMTimer* timer = mTimer)
        timer->SetRunning(false);
    return true;
}

bool AnimPlayer::Resume()
{
    if (mState != Paused)
        return false;
    mState = Playing;
    if (TMTimer* timer = mTimer)
        timer->SetRunning(true);
    return true;
}

void AnimPlayer::Update(bool& ended)
{
    ended = false;
    if (mState != Playing)
        return;
    TMTimer* timer = mTimer;
    float step = gFrameDelta;
    // With mSync the step carries the clock to mSyncFactor of the duration, wrapping once:
    // duration 2 s, factor 0.25 and clock 1.5 give 0.5 - 1.5 = -1, plus 2, so a 1 s step.
    if (mSync && timer) {
        const float duration = GetDuration();
        step = mSyncFactor * duration - static_cast<float>(timer->GetClock());
        if (step < 0.0f)
            step += duration;
    }
    mEffect.Update(step);

    // An armed target with the ended flag set, whether by the target control or by the end
    // control, puts the clock at the start of the following frame and pauses: target 4 at 10 fps
    // sets 0.5 s.
    if (mTargetFrame >= 0 && mEnded) {
        const AnmFrameBlock* block = CurrentBlock();
        if (timer && block && block->fps != 0)
            timer->SetClock(static_cast<double>(mTargetFrame + 1) / block->fps);
        if (timer)
            timer->SetControlActive(TargetControl, false);
        mTargetFrame = -1;
        if (mState == Playing) {
            mState = Paused;
            if (timer)
                timer->SetRunning(false);
        }
    }
    ended = mEnded;
    // Cleared after being handed out, so each flagged end is reported once.
    mEnded = false;
}

void AnimPlayer::CancelPlayToFrame()
{
    if (TMTimer* timer = mTimer)
        timer->SetControlActive(TargetControl, false);
    mTargetFrame = -1;
}

bool AnimPlayer::PlayToFrame(int frame)
{
    const AnmFrameBlock* block = CurrentBlock();
    // The frame must lie inside the current block; with no current sequence nothing is armed.
    if (!block || frame < 0 || frame >= block->count)
        return false;
    TMTimer* timer = mTimer;
    if (block->fps == 0) {
        // No time to run through: stand on the frame now.
        CancelPlayToFrame();
        mFrame = frame;
        if (mState == Playing) {
            mState = Paused;
            if (timer)
                timer->SetRunning(false);
        }
        return true;
    }
    if (!timer)
        return false;
    // The target point sits at frame / fps seconds: frame 6 at 12 fps fires at 0.5 s. When
    // ReplaceControl returns false the control is added instead.
    const float at = static_cast<float>(frame) / static_cast<float>(block->fps);
    TimerControlRecord control =
        MakeTimerControl(TimerControlRecord::kPoint, TargetControl, at, at, AnimEndAndSetFrame, &mEffect, true);
    if (!timer->ReplaceControl(control))
        timer->AddControl(control);
    mTargetFrame = frame;
    return true;
}

float AnimPlayer::GetDuration() const
{
    const AnmFrameBlock* block = CurrentBlock();
    if (!block || block->fps == 0)
        return 0.0f;
    // count / fps as in SetSequence, so a file's clamped rates already keep this above a
    // millisecond per frame.
    return static_cast<float>(block->count) / static_cast<float>(block->fps);
}

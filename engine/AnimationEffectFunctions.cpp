/*
 * Supplies the functions the animation player's timer controls call, and a helper that builds an
 * effect's timers from compiled-in tables. Each function reaches the player's frame, ended and
 * timing slots through the calling record's owner effect and writes its result back there.
 */
#include "engine/AnimationEffectFunctions.h"

#include "engine/TMEffect.h"

#include <algorithm>

namespace {

template <class T>
T* Param(EffectCallRecord* call, EffectSlot<T> slot)
{
    // Null without a call or an owner, so each function then skips its write.
    return call && call->owner ? call->owner->Get(slot) : nullptr;
}

} // namespace

int AnimFrameFromProgress(EffectCallRecord* call)
{
    auto* frame = Param(call, kEffectParamAnimFrame);
    const auto* timing = Param(call, kEffectParamAnimTiming);
    if (frame && timing && timing->frameCount >= 1)
        *frame = static_cast<int32_t>(static_cast<float>(timing->frameCount - 1) * call->t);
    return 1;
}

int AnimSetEnded(EffectCallRecord* call)
{
    if (auto* ended = Param(call, kEffectParamAnimEnded))
        *ended = true;
    return 1;
}

int AnimEndAndSetFrame(EffectCallRecord* call)
{
    if (auto* ended = Param(call, kEffectParamAnimEnded))
        *ended = true;
    auto* frame = Param(call, kEffectParamAnimFrame);
    const auto* timing = Param(call, kEffectParamAnimTiming);
    if (frame && timing)
        *frame = static_cast<int32_t>(static_cast<float>(timing->fps) * call->t);
    return 1;
}

void SetupEffectTimersFromTables(TMEffect& effect, std::span<const TimerTableSpec> specs,
                                 std::span<const int> controlCounts, std::span<const TimerControlRecord> controls)
{
    size_t next = 0;
    for (size_t i = 0; i < specs.size(); ++i) {
        effect.AddTimer(specs[i].id);
        TMTimer* timer = effect.GetTimer(specs[i].id);
        timer->Setup(specs[i].setup);
        const int wanted = i < controlCounts.size() ? controlCounts[i] : 0;
        // Negative counts read as 0 and counts past the table's remaining records are cut: a count
        // of 3 with 2 records left adds 2.
        const size_t count = std::min(static_cast<size_t>(std::max(wanted, 0)), controls.size() - next);
        for (size_t c = 0; c < count; ++c) {
            TimerControlRecord control = controls[next++];
            // The table's owner is replaced by this effect, so the functions read this effect's
            // slots.
            control.owner = &effect;
            timer->AddControl(control);
        }
    }
}

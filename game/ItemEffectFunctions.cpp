/*
 * Implements and registers the item effect functions. Every function reaches its host's entries
 * through Targets. Targets yields an empty span for a null record, a record without an owner, a
 * host without a target list, or a count below 1; in each of these cases the writer does nothing
 * and still returns 1. Writers skip any entry whose pointer for the written property is null.
 * Progress-driven functions recompute their value from t on each call and keep no state between
 * frames.
 */
#include "game/ItemEffectFunctions.h"

#include "engine/EffectFunctionRegistry.h"
#include "engine/EffectTargetList.h"
#include "engine/EngineRandom.h"
#include "engine/TMEffect.h"
#include "engine/TMTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

namespace {

std::span<EffectTarget> Targets(EffectCallRecord* call)
{
    if (!call || !call->owner)
        return {};
    EffectTargetList* list = call->owner->Get(kEffectParamTargetList);
    if (!list || list->count < 1)
        return {};
    // The count is clamped to the list's capacity, so a count above kCapacity reads only the fixed
    // entries.
    const auto count = static_cast<size_t>(std::min(list->count, EffectTargetList::kCapacity));
    return std::span<EffectTarget>(list->entries.data(), count);
}

// The entry at that index, when the host has it: hosts with fewer entries than a setter writes are left alone.
EffectTarget* TargetAt(EffectCallRecord* call, size_t index)
{
    const std::span<EffectTarget> targets = Targets(call);
    return index < targets.size() ? &targets[index] : nullptr;
}

// Writes the value through the pointer-to-member of every entry that has that property bound;
// entries without it are skipped.
template <class Field, class Value>
int WriteEach(EffectCallRecord* call, Field EffectTarget::*field, Value value)
{
    for (EffectTarget& target : Targets(call)) {
        if (target.*field)
            *(target.*field) = value;
    }
    return 1;
}

int WriteAlpha(EffectCallRecord* call, float alpha)
{
    return WriteEach(call, &EffectTarget::alpha, alpha);
}

int WriteScale(EffectCallRecord* call, float scale)
{
    return WriteEach(call, &EffectTarget::scale, scale);
}

int WriteOffsetY(EffectCallRecord* call, int32_t y)
{
    for (EffectTarget& target : Targets(call)) {
        if (target.offset)
            target.offset->y = y;
    }
    return 1;
}

// Only the first entry is coloured. Its alpha is forced to 1 so the new colours show whatever
// alpha an earlier fade left.
int WriteColors(EffectCallRecord* call, uint32_t color, uint32_t secondColor)
{
    if (EffectTarget* target = TargetAt(call, 0)) {
        if (target->color)
            *target->color = color;
        if (target->secondColor)
            *target->secondColor = secondColor;
        if (target->alpha)
            *target->alpha = 1.0f;
    }
    return 1;
}

} // namespace

int EffectFadeOne(EffectCallRecord* call)
{
    return WriteAlpha(call, 1.0f);
}

int EffectFadeZero(EffectCallRecord* call)
{
    return WriteAlpha(call, 0.0f);
}

int EffectFadeIn(EffectCallRecord* call)
{
    return WriteAlpha(call, EffectProgress(call));
}

int EffectFadeOut(EffectCallRecord* call)
{
    return WriteAlpha(call, 1.0f - EffectProgress(call));
}

int EffectScaleZero(EffectCallRecord* call)
{
    return WriteScale(call, 0.0f);
}

int EffectScaleUpRecoil(EffectCallRecord* call)
{
    // The parabola through (0, 0), (0.9, 1.1) and (1, 1): grows past full size, then settles.
    const float x0 = 0.0f, y0 = 0.0f, x1 = 0.9f, y1 = 1.1f, x2 = 1.0f, y2 = 1.0f;
    // The coefficients work out to a ≈ -2.22, b ≈ 3.22 and c = 0. So t = 0.5 gives about 1.06, the
    // curve tops out near t ≈ 0.73 at about 1.17, and t = 1 gives exactly 1.
    const float denominator = (x0 - x1) * (x0 - x2) * (x1 - x2);
    const float a = (x2 * (y1 - y0) + x1 * (y0 - y2) + x0 * (y2 - y1)) / denominator;
    const float b = (x2 * x2 * (y0 - y1) + x1 * x1 * (y2 - y0) + x0 * x0 * (y1 - y2)) / denominator;
    const float c = (x1 * x2 * (x1 - x2) * y0 + x2 * x0 * (x2 - x0) * y1 + x0 * x1 * (x0 - x1) * y2) / denominator;
    const float t = EffectProgress(call);
    return WriteScale(call, a * t * t + b * t + c);
}

int EffectScaleDownToOne(EffectCallRecord* call)
{
    // The scale starts at 2.5 at t = 0 and shrinks linearly to 1; for example, t = 0.5 gives 1.75.
    return WriteScale(call, 1.0f + 1.5f * (1.0f - EffectProgress(call)));
}

int EffectScaleDown(EffectCallRecord* call)
{
    return WriteScale(call, 1.0f - EffectProgress(call));
}

int EffectScalePulse(EffectCallRecord* call)
{
    // Peaks at 1.2 at t = 0.5 and is 1 at both ends.
    return WriteScale(call, 1.0f + 0.2f * std::sin(std::numbers::pi_v<float> * EffectProgress(call)));
}

int EffectSlideUpAccel(EffectCallRecord* call)
{
    const float t = EffectProgress(call);
    // The cast truncates toward zero. For example, t = 0.5 gives -5, and the full -20 is reached
    // only at t = 1.
    return WriteOffsetY(call, static_cast<int32_t>(-20.0f * t * t));
}

int EffectSlideFromBottomDecel(EffectCallRecord* call)
{
    const float rest = 1.0f - EffectProgress(call);
    // Starts 20 below and eases to 0; for example, t = 0.5 gives 5.
    return WriteOffsetY(call, static_cast<int32_t>(20.0f * rest * rest));
}

int EffectJumpUp(EffectCallRecord* call)
{
    // A hop of at most 5 up, reached at t = 0.5. Truncation turns values between -1 and 0 into 0,
    // so the item stays in place for the first and last stretch.
    return WriteOffsetY(call, static_cast<int32_t>(-5.0f * std::sin(std::numbers::pi_v<float> * EffectProgress(call))));
}

int EffectShake(EffectCallRecord* call)
{
    for (EffectTarget& target : Targets(call)) {
        if (!target.offset)
            continue;
        // Each call draws a new jitter. Truncation toward zero maps every draw between -1 and 1 to
        // 0.
        target.offset->x = static_cast<int32_t>(RandFloatRange(-2.0f, 2.0f));
        target.offset->y = static_cast<int32_t>(RandFloatRange(-2.0f, 2.0f));
    }
    return 1;
}

int EffectSetCashPenaltyOffset(EffectCallRecord* call)
{
    return WriteOffsetY(call, 50);
}

int EffectSetCheckmarkScalepoint(EffectCallRecord* call)
{
    // Writes only when the host has at least one entry and that entry exposes a scale point.
    if (EffectTarget* target = TargetAt(call, 0); target && target->scalePoint)
        *target->scalePoint = {13, 15};
    return 1;
}

int EffectSetCashBonusColor(EffectCallRecord* call)
{
    return WriteColors(call, 0x5aff00ff, 0x000000ff);
}

int EffectSetCashPenaltyColor(EffectCallRecord* call)
{
    return WriteColors(call, 0xff0000ff, 0xffffffff);
}

int EffectSetChainColor(EffectCallRecord* call)
{
    return WriteColors(call, 0xfff7c2ff, 0x4c1900ff);
}

int EffectBlinkHP(EffectCallRecord* call)
{
    // Alpha is 0.5 at both ends and 1 at t = 0.5. Hosts with fewer than two entries are left
    // alone.
    if (EffectTarget* target = TargetAt(call, 1); target && target->alpha)
        *target->alpha = 0.5f + 0.5f * std::sin(std::numbers::pi_v<float> * EffectProgress(call));
    return 1;
}

int UpgradeEffectBlink(EffectCallRecord* call)
{
    // Ten short flashes: the item brightens a little ahead of t for the later part of each tenth.
    const float t = EffectProgress(call);
    // Example: t = 0.25 gives u = 2.5 and f = 0.5, which is above 0.3, so alpha is 0.55. t = 0.22
    // gives f ≈ 0.2, so alpha is 0.22. The min caps the boost at 1 near the end.
    const float u = 10.0f * t;
    const float f = u - std::floor(u);
    return WriteAlpha(call, f <= 0.3f ? t : std::min(t + 0.3f, 1.0f));
}

void RegisterItemEffectFunctions()
{
    // EffectFadeOne appears under two names, so both content names set full alpha.
    const struct {
        const char* name;
        EffectFunction function;
    } functions[] = {
        {"EffectFadeOne", EffectFadeOne},
        {"EffectBlinkHPOff", EffectFadeOne},
        {"EffectFadeZero", EffectFadeZero},
        {"EffectFadeIn", EffectFadeIn},
        {"EffectFadeOut", EffectFadeOut},
        {"EffectScaleZero", EffectScaleZero},
        {"EffectScaleUpRecoil", EffectScaleUpRecoil},
        {"EffectScaleDownToOne", EffectScaleDownToOne},
        {"EffectScaleDown", EffectScaleDown},
        {"EffectScalePulse", EffectScalePulse},
        {"EffectSlideUpAccel", EffectSlideUpAccel},
        {"EffectSlideFromBottomDecel", EffectSlideFromBottomDecel},
        {"EffectJumpUp", EffectJumpUp},
        {"EffectShake", EffectShake},
        {"EffectSetCashPenaltyOffset", EffectSetCashPenaltyOffset},
        {"EffectSetCheckmarkScalepoint", EffectSetCheckmarkScalepoint},
        {"EffectSetCashBonusColor", EffectSetCashBonusColor},
        {"EffectSetCashPenaltyColor", EffectSetCashPenaltyColor},
        {"EffectSetChainColor", EffectSetChainColor},
        {"EffectBlinkHP", EffectBlinkHP},
        {"UpgradeEffectBlink", UpgradeEffectBlink},
    };
    for (const auto& entry : functions)
        RegisterEffectFunction(entry.name, entry.function);
}

/*
 * Effect callbacks that effect scripts call by name to animate dialogs and widgets. Each one reads
 * the effect's progress t from EffectProgress and writes alpha, scale, visibility, offset,
 * rotation or a text's visible length. It writes either to the effect's target (Target) or to the
 * host widget bound in kEffectParamWidget (HostWidget). The window effects instead walk the target
 * list in kEffectParamTargetList. Every callback returns 1, and a missing call, owner, target or
 * widget makes it do nothing. RegisterDialogEffectFunctions adds them all under their script
 * names.
 */
#include "game/DialogEffectFunctions.h"

#include "engine/EffectFunctionRegistry.h"
#include "engine/EffectTargetList.h"
#include "engine/TMCandyWidget.h"
#include "engine/TMEffect.h"
#include "engine/TMEngine.h"
#include "engine/TMText.h"
#include "engine/TMTimer.h"
#include "graphics/TruncToInt.h"
#include "shell/MersenneTwister.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

namespace {

// The screen size that SparklingStar keeps its random widget position within.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// This is the object that the alpha, scale, visibility and reset effects act on. It is null
// without a call or owner.
TMIEffect* Target(const EffectCallRecord* call)
{
    return call && call->owner ? call->owner->GetTarget() : nullptr;
}

// The host widget, which widgets bind in kEffectParamWidget; null for any other host (a scene item, an
// animation player), whose parameter slots hold other things.
TMCandyWidget* HostWidget(const EffectCallRecord* call)
{
    return call && call->owner ? call->owner->Get(kEffectParamWidget) : nullptr;
}

// These three setters do nothing without a target, but they still return 1.
int SetAlpha(const EffectCallRecord* call, float alpha)
{
    if (TMIEffect* target = Target(call))
        target->SetAlpha(alpha);
    return 1;
}

int SetScale(const EffectCallRecord* call, float scale)
{
    if (TMIEffect* target = Target(call))
        target->SetScale(scale);
    return 1;
}

int SetVisible(const EffectCallRecord* call, bool visible)
{
    if (TMIEffect* target = Target(call))
        target->SetVisible(visible);
    return 1;
}

float LayoutWidth(const TMCandyWidget& widget)
{
    return static_cast<float>(widget.mLayoutRect.mWidth);
}

float LayoutHeight(const TMCandyWidget& widget)
{
    return static_cast<float>(widget.mLayoutRect.mHeight);
}

/// Writes offset x = value(widget, t) into the host widget.
template <class Value>
int SetOffsetX(const EffectCallRecord* call, Value value)
{
    if (TMCandyWidget* widget = HostWidget(call))
        widget->mOffsetX = value(*widget, EffectProgress(call));
    return 1;
}

// This is the vertical counterpart of SetOffsetX, writing mOffsetY from value(widget, t).
template <class Value>
int SetOffsetY(const EffectCallRecord* call, Value value)
{
    if (TMCandyWidget* widget = HostWidget(call))
        widget->mOffsetY = value(*widget, EffectProgress(call));
    return 1;
}

/// The quadratic a t^2 + b t + c through three points, in single precision.
float Parabola(float t, float x0, float y0, float x1, float y1, float x2, float y2)
{
    // The denominator is zero when two of x0, x1 and x2 coincide. Every caller here passes three
    // distinct x values.
    const float denominator = (x0 - x1) * (x0 - x2) * (x1 - x2);
    const float a = (x2 * (y1 - y0) + x1 * (y0 - y2) + x0 * (y2 - y1)) / denominator;
    const float b = (x2 * x2 * (y0 - y1) + x1 * x1 * (y2 - y0) + x0 * x0 * (y1 - y2)) / denominator;
    const float c = (x1 * x2 * (x1 - x2) * y0 + x2 * x0 * (x2 - x0) * y1 + x0 * x1 * (x0 - x1) * y2) / denominator;
    // Example with DlgScaleUpRecoil's points (0,0), (0.85,1.05), (1,1): t = 0 gives 0, t = 0.85
    // gives 1.05 and t = 1 gives 1.
    return a * t * t + b * t + c;
}

/// The dialog moves to x while its child "girl_front" is moved back by as much, so the girl stays in place.
int SlideKeepingGirl(const EffectCallRecord* call, int (*position)(const TMCandyWidget&, float))
{
    TMCandyWidget* widget = HostWidget(call);
    TMCandyWidget* girl = widget ? widget->FindChild("girl_front") : nullptr;
    // Without a "girl_front" child the dialog itself is not moved either.
    if (!girl)
        return 1;
    const int x = position(*widget, EffectProgress(call));
    widget->mOffsetX = x;
    girl->mOffsetX = -x;
    // The girl is forced to full alpha on every step, whatever an earlier effect left there.
    girl->SetAlpha(1.0f);
    return 1;
}

// A span over the list's entries. It is empty without a list or with a count below 1, and never
// longer than kCapacity even when count says more. The callers write through it into the targets.
std::span<EffectTarget> TargetList(const EffectCallRecord* call)
{
    if (!call || !call->owner)
        return {};
    EffectTargetList* list = call->owner->Get(kEffectParamTargetList);
    if (!list || list->count < 1)
        return {};
    const auto count = static_cast<size_t>(std::min(list->count, EffectTargetList::kCapacity));
    return std::span<EffectTarget>(list->entries.data(), count);
}

} // namespace

// "EffectItemShow" and "EffectItemHide" are registered to these same two functions.
int DlgShow(EffectCallRecord* call)
{
    return SetVisible(call, true);
}

int DlgHide(EffectCallRecord* call)
{
    return SetVisible(call, false);
}

// Puts the target back at full alpha, scale 1 and zero offsets, undoing the fades, scalings and
// slides below.
int DlgReset(EffectCallRecord* call)
{
    if (TMIEffect* target = Target(call)) {
        target->SetAlpha(1.0f);
        target->SetScale(1.0f);
        target->SetOffsetX(0);
        target->SetOffsetY(0);
    }
    return 1;
}

int DlgFadeIn(EffectCallRecord* call)
{
    return SetAlpha(call, EffectProgress(call));
}

int DlgFadeOut(EffectCallRecord* call)
{
    return SetAlpha(call, 1.0f - EffectProgress(call));
}

int DlgScaleUpRecoil(EffectCallRecord* call)
{
    // Grows past full size to 1.05 at 0.85, then settles at 1.
    return SetScale(call, Parabola(EffectProgress(call), 0.0f, 0.0f, 0.85f, 1.05f, 1.0f, 1.0f));
}

int DlgScaleUpEaseOut(EffectCallRecord* call)
{
    // Through (0,1), (0.5,1.8) and (1,2): it starts at full size and rises fast, peaks near 2.01
    // around t = 0.92, and ends at 2.
    return SetScale(call, Parabola(EffectProgress(call), 0.0f, 1.0f, 0.5f, 1.8f, 1.0f, 2.0f));
}

// Scale is 1.1 at t = 0 and 1 at t = 1, the change quickening with t squared; t = 0.5 gives 1.075.
int DlgSmallScaleUpAccel(EffectCallRecord* call)
{
    const float t = EffectProgress(call);
    return SetScale(call, 1.1f - 0.1f * t * t);
}

// Scale goes from 1 to 0.9 the same way; t = 0.5 gives 0.975.
int DlgSmallScaleDownAccel(EffectCallRecord* call)
{
    const float t = EffectProgress(call);
    return SetScale(call, 1.0f - 0.1f * t * t);
}

// Scale goes from 4 at t = 0 down to 1 at t = 1; t = 0.5 gives 1 + 3 × 0.75 = 3.25.
int DlgBigScaleDownAccel(EffectCallRecord* call)
{
    const float t = EffectProgress(call);
    return SetScale(call, 1.0f + 3.0f * (1.0f - t * t));
}

int DlgStampSplash(EffectCallRecord* call)
{
    // Falls from four times its size while fading in, as a stamp comes down; at rest from 0.5 of the way.
    const float u = 0.7f * EffectProgress(call);
    float alpha = 1.0f;
    float scale = 1.0f;
    // With u = 0.7 t: up to u = 0.4 alpha rises 0 to 0.4 while scale falls 4 to 1.6. Up to u = 0.5
    // (t ≈ 0.714) alpha reaches 0.46 and scale reaches 1. After that, alpha jumps to 1 and scale
    // stays at 1.
    if (u < 0.4f) {
        alpha = u;
        scale = 4.0f - 6.0f * u;
    } else if (u < 0.5f) {
        alpha = 0.4f + 0.6f * (u - 0.4f);
        scale = 4.0f - 6.0f * u;
    }
    SetAlpha(call, alpha);
    return SetScale(call, scale);
}

int DlgTypeIn(EffectCallRecord* call)
{
    // The cast gives null for a host that is not a TMText, so other widgets are left alone.
    auto* text = dynamic_cast<TMText*>(HostWidget(call));
    if (!text)
        return 1;
    text->SetAlpha(1.0f);
    // Rounded up, so the first character shows as soon as typing starts and the last exactly at the end.
    const float length = static_cast<float>(text->GetExpandedText().size());
    // Example: for 10 characters, t = 0.05 gives ceil(0.5) = 1 shown, t = 0 gives 0 and t = 1
    // gives all 10.
    text->SetVisibleLength(Pyxo::TruncToInt(std::ceil(length * EffectProgress(call))));
    return 1;
}

int DlgSetCenterScalePoint(EffectCallRecord* call)
{
    if (TMCandyWidget* widget = HostWidget(call)) {
        const Pyxo::Rect& layout = widget->mLayoutRect;
        // The scale point is the layout rect's centre in the rect's own coordinates, its x and y
        // included.
        widget->mScalePointX = layout.mX + layout.mWidth / 2;
        widget->mScalePointY = layout.mY + layout.mHeight / 2;
    }
    return 1;
}

// Moves down linearly by a fifth of the layout height: a height of 300 gives 30 at t = 0.5 and 60
// at t = 1.
int DlgShiftDown(EffectCallRecord* call)
{
    return SetOffsetY(call,
                      [](const TMCandyWidget& w, float t) { return Pyxo::TruncToInt(LayoutHeight(w) * t * 0.2f); });
}

// This has the same end point with t squared, so a height of 300 gives only 15 at t = 0.5.
int DlgShiftDownAccel(EffectCallRecord* call)
{
    return SetOffsetY(call,
                      [](const TMCandyWidget& w, float t) { return Pyxo::TruncToInt(t * t * 0.2f * LayoutHeight(w)); });
}

int DlgShiftToRight(EffectCallRecord* call)
{
    // Runs from 200 left of its place to 200 right of it, crossing its place at t = 0.5.
    return SetOffsetX(call, [](const TMCandyWidget&, float t) { return Pyxo::TruncToInt(t * 400.0f - 200.0f); });
}

// Moves down by the whole layout height, quickening with t squared: a height of 600 gives 150 at t
// = 0.5.
int DlgSlideDownAccel(EffectCallRecord* call)
{
    return SetOffsetY(call, [](const TMCandyWidget& w, float t) { return Pyxo::TruncToInt(t * t * LayoutHeight(w)); });
}

int DlgSlideRightAccel(EffectCallRecord* call)
{
    // This is the horizontal form, to the right by the layout width; DlgSlideLeftAccel mirrors it
    // to the left.
    return SetOffsetX(call, [](const TMCandyWidget& w, float t) { return Pyxo::TruncToInt(t * t * LayoutWidth(w)); });
}

int DlgSlideLeftAccel(EffectCallRecord* call)
{
    return SetOffsetX(call, [](const TMCandyWidget& w, float t) { return -Pyxo::TruncToInt(t * t * LayoutWidth(w)); });
}

// Rises linearly to 20 above its place; DlgSlideDown20 runs the other way, from 20 above back to
// its place.
int DlgSlideUp20(EffectCallRecord* call)
{
    return SetOffsetY(call, [](const TMCandyWidget&, float t) { return Pyxo::TruncToInt(-20.0f * t); });
}

int DlgSlideDown20(EffectCallRecord* call)
{
    return SetOffsetY(call, [](const TMCandyWidget&, float t) { return Pyxo::TruncToInt(-20.0f * (1.0f - t)); });
}

int DlgSlideLeftAccel400(EffectCallRecord* call)
{
    // Goes from 400 right of its place to the place itself; t = 0.5 gives 400 − 100 = 300.
    return SetOffsetX(call, [](const TMCandyWidget&, float t) { return 400 - Pyxo::TruncToInt(400.0f * t * t); });
}

int DlgSlideLeftAccel400M(EffectCallRecord* call)
{
    // Goes from its place to 400 left of it; t = 0.5 gives −100.
    return SetOffsetX(call, [](const TMCandyWidget&, float t) { return Pyxo::TruncToInt(-400.0f * t * t); });
}

int DlgSlideFromRightAccel(EffectCallRecord* call)
{
    // In from W to the right of its place, fast at first and slowing to rest.
    return SetOffsetX(call, [](const TMCandyWidget& w, float t) {
        const float s = (1.0f - t) * (1.0f - t);
        // Example: width 400 at t = 0.5 gives 400 × 0.25 = 100 still to go.
        return Pyxo::TruncToInt(LayoutWidth(w) * s);
    });
}

int DlgSlideFromBottomAccel(EffectCallRecord* call)
{
    // Comes in from one layout height below its place and slows to rest there; height 200 at t =
    // 0.5 gives 50.
    return SetOffsetY(call, [](const TMCandyWidget& w, float t) {
        const float s = (1.0f - t) * (1.0f - t);
        return Pyxo::TruncToInt(LayoutHeight(w) * s);
    });
}

int DlgSlideFromLeftAccel(EffectCallRecord* call)
{
    return SetOffsetX(call, [](const TMCandyWidget& w, float t) {
        // Comes in from one layout width to the left and speeds up to reach its place: width 300
        // at t = 0.5 gives 75 − 300 = −225.
        return Pyxo::TruncToInt(t * t * LayoutWidth(w)) - w.mLayoutRect.mWidth;
    });
}

int DlgSlideFromLeftAccel400(EffectCallRecord* call)
{
    // Moves from its place to 400 right of it; t = 0.5 gives 100.
    return SetOffsetX(call, [](const TMCandyWidget&, float t) { return Pyxo::TruncToInt(400.0f * t * t); });
}

int DlgSlideFromLeftAccel400M(EffectCallRecord* call)
{
    // Runs from 400 left of its place back to its place; t = 0.5 gives −400 − (−100) = −300.
    return SetOffsetX(call, [](const TMCandyWidget&, float t) { return -400 - Pyxo::TruncToInt(-400.0f * t * t); });
}

int DlgSlideDownAccel485(EffectCallRecord* call)
{
    // From 242 above its place, swinging about it with a shrinking swing, to rest.
    return SetOffsetY(call, [](const TMCandyWidget&, float t) {
        const float rest = (1.0f - t) * (1.0f - t);
        // At t = 0.5 the cosine is 0, so it sits at its place. At t ≈ 0.707 the cosine is −1, so
        // it is 242 × 0.086 ≈ 20 below.
        return Pyxo::TruncToInt(-std::cos(2.0f * std::numbers::pi_v<float> * t * t) * 242.0f * rest);
    });
}

int DlgSlideFromBottomAccel485(EffectCallRecord* call)
{
    return SetOffsetY(call, [](const TMCandyWidget&, float t) {
        const float rest = (1.0f - t) * (1.0f - t);
        // This starts at its place (0 at t = 0) and ends 242 above it (−242 at t = 1). At t = 0.5
        // the sine reaches 1, which also gives −242.
        return Pyxo::TruncToInt(242.0f * (1.0f - std::sin(2.0f * std::numbers::pi_v<float> * t * t)) * rest - 242.0f);
    });
}

int DlgSlideRightAccelGirl(EffectCallRecord* call)
{
    // The dialog slides right by its layout width, quickening, while the girl stays where she was
    // on the screen.
    return SlideKeepingGirl(call,
                            [](const TMCandyWidget& w, float t) { return Pyxo::TruncToInt(t * t * LayoutWidth(w)); });
}

int DlgSlideFromRightAccelGirl(EffectCallRecord* call)
{
    // The dialog comes in from one layout width to the right and slows to rest, while the girl
    // stays in place.
    return SlideKeepingGirl(call, [](const TMCandyWidget& w, float t) {
        const float s = (1.0f - t) * (1.0f - t);
        return Pyxo::TruncToInt(LayoutWidth(w) * s);
    });
}

int DlgUpgradeBtnBlink(EffectCallRecord* call)
{
    TMCandyWidget* widget = HostWidget(call);
    if (!widget)
        return 1;
    // Two dips while the pointer is away; steady under the pointer.
    const float t = EffectProgress(call);
    float alpha = 1.0f;
    if (!widget->mIsOver) {
        // Example: t = 0.1 gives alpha 0.5 and t = 0.2 gives 0. Between 0.2 and 0.3, and after
        // 0.5, alpha is back at 1.
        if (t > 0.0f && t <= 0.2f)
            alpha = 1.0f - t / 0.2f;
        else if (t > 0.3f && t <= 0.5f)
            alpha = 1.0f - (t - 0.3f) / 0.2f;
    }
    widget->SetAlpha(alpha);
    return 1;
}

int Rotate360(EffectCallRecord* call)
{
    if (TMCandyWidget* widget = HostWidget(call))
        widget->mRotation = 360.0f * EffectProgress(call);
    return 1;
}

int SparklingStar(EffectCallRecord* call)
{
    TMCandyWidget* widget = HostWidget(call);
    if (!widget)
        return 1;
    // A widget larger than the screen has no room to move: it goes to the corner instead of a negative range.
    const float rangeX = static_cast<float>(std::max(0, kScreenWidth - widget->mWidth));
    const float rangeY = static_cast<float>(std::max(0, kScreenHeight - widget->mHeight));
    widget->mOffsetX = Pyxo::TruncToInt(Pyxo::RandFloat(rangeX));
    widget->mOffsetY = Pyxo::TruncToInt(Pyxo::RandFloat(rangeY));
    widget->mScalePointX = widget->mOffsetX + widget->mWidth / 2;
    widget->mScalePointY = widget->mOffsetY + widget->mHeight / 2;
    return 1;
}

int WidgetsLock(EffectCallRecord* /*call*/)
{
    // There are two forms of the lock and the unlock. These call-record forms are in the table,
    // and the TMEffect forms below are registered under the same names afterwards.
    TMEngine::LockWidgets();
    return 1;
}

int WidgetsUnlock(EffectCallRecord* /*call*/)
{
    TMEngine::UnlockWidgets();
    return 1;
}

int WidgetsLockMessage(TMEffect* /*effect*/)
{
    TMEngine::LockWidgets();
    return 1;
}

int WidgetsUnlockMessage(TMEffect* /*effect*/)
{
    TMEngine::UnlockWidgets();
    return 1;
}

int WindowFadeOut(EffectCallRecord* call)
{
    const std::span<EffectTarget> targets = TargetList(call);
    if (targets.empty())
        return 1;
    // Every listed target's alpha falls from 1 to 0. Only at exactly t = 1 is it also hidden. Null
    // alpha or visibility pointers are skipped.
    const float t = EffectProgress(call);
    for (EffectTarget& target : targets) {
        if (target.alpha)
            *target.alpha = 1.0f - t;
        if (t == 1.0f && target.visible)
            *target.visible = false;
    }
    return 1;
}

int WindowReset(EffectCallRecord* call)
{
    if (!call || !call->owner)
        return 1;
    // The owner's own visibility flag is restored even when the target list is empty.
    if (bool* visible = call->owner->Get(kEffectParamVisible))
        *visible = true;
    // Each listed target is made visible again at full alpha, undoing WindowFadeOut.
    for (EffectTarget& target : TargetList(call)) {
        if (target.visible)
            *target.visible = true;
        if (target.alpha)
            *target.alpha = 1.0f;
    }
    return 1;
}

void RegisterDialogEffectFunctions()
{
    const struct {
        const char* name;
        EffectFunction function;
    } functions[] = {
        {"DlgShow", DlgShow},
        {"EffectItemShow", DlgShow},
        {"DlgHide", DlgHide},
        {"EffectItemHide", DlgHide},
        {"DlgReset", DlgReset},
        {"DlgFadeIn", DlgFadeIn},
        {"DlgFadeOut", DlgFadeOut},
        {"DlgScaleUpRecoil", DlgScaleUpRecoil},
        {"DlgScaleUpEaseOut", DlgScaleUpEaseOut},
        {"DlgSmallScaleUpAccel", DlgSmallScaleUpAccel},
        {"DlgSmallScaleDownAccel", DlgSmallScaleDownAccel},
        {"DlgBigScaleDownAccel", DlgBigScaleDownAccel},
        {"DlgStampSplash", DlgStampSplash},
        {"DlgTypeIn", DlgTypeIn},
        {"DlgSetCenterScalePoint", DlgSetCenterScalePoint},
        {"DlgShiftDown", DlgShiftDown},
        {"DlgShiftDownAccel", DlgShiftDownAccel},
        {"DlgShiftToRight", DlgShiftToRight},
        {"DlgSlideDownAccel", DlgSlideDownAccel},
        {"DlgSlideRightAccel", DlgSlideRightAccel},
        {"DlgSlideLeftAccel", DlgSlideLeftAccel},
        {"DlgSlideUp20", DlgSlideUp20},
        {"DlgSlideDown20", DlgSlideDown20},
        {"DlgSlideLeftAccel400", DlgSlideLeftAccel400},
        {"DlgSlideLeftAccel400M", DlgSlideLeftAccel400M},
        {"DlgSlideFromRightAccel", DlgSlideFromRightAccel},
        {"DlgSlideFromBottomAccel", DlgSlideFromBottomAccel},
        {"DlgSlideFromLeftAccel", DlgSlideFromLeftAccel},
        {"DlgSlideFromLeftAccel400", DlgSlideFromLeftAccel400},
        {"DlgSlideFromLeftAccel400M", DlgSlideFromLeftAccel400M},
        {"DlgSlideDownAccel485", DlgSlideDownAccel485},
        {"DlgSlideFromBottomAccel485", DlgSlideFromBottomAccel485},
        {"DlgSlideRightAccelGirl", DlgSlideRightAccelGirl},
        {"DlgSlideFromRightAccelGirl", DlgSlideFromRightAccelGirl},
        {"DlgUpgradeBtnBlink", DlgUpgradeBtnBlink},
        {"Rotate360", Rotate360},
        {"SparklingStar", SparklingStar},
        {"WidgetsLock", WidgetsLock},
        {"WidgetsUnlock", WidgetsUnlock},
        {"WindowFadeOut", WindowFadeOut},
        {"WindowReset", WindowReset},
    };
    // Every table entry is registered under its script name.
    for (const auto& entry : functions)
        RegisterEffectFunction(entry.name, entry.function);
    // The TMEffect forms of the lock and the unlock are registered under the names the table
    // already used.
    RegisterEffectFunction("WidgetsLock", WidgetsLockMessage);
    RegisterEffectFunction("WidgetsUnlock", WidgetsUnlockMessage);
}

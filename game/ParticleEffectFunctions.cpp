/*
 * Builds and drives particle systems held in an effect's particle slots. The per-frame functions
 * create a system on first use from a fixed description and switch it to emitting. RenderPSFunc
 * draws, and StopPSFunc stops emission of, whatever systems the slots hold, both only when the
 * effect has graphics bound. Systems are made with new and bound to the effect, so each slot gets
 * one system and later calls reuse it.
 */
#include "game/ParticleEffectFunctions.h"

#include "engine/EffectFunctionRegistry.h"
#include "engine/TMEffect.h"
#include "engine/TMParticleSystem.h"
#include "engine/TMTimer.h"

#include <cstdint>
#include <string>

namespace {

ParticleColorKey Key(float age, uint32_t argb)
{
    // Splits a 0xAARRGGBB value and passes red, green, blue and then alpha after the age. For
    // example, 0x01ffffff gives white with alpha 1, and 0xffffffff gives white with alpha 255.
    return {age, static_cast<int32_t>((argb >> 16) & 0xFF), static_cast<int32_t>((argb >> 8) & 0xFF),
            static_cast<int32_t>(argb & 0xFF), static_cast<int32_t>(argb >> 24)};
}

ParticleDescription Stars(const char* texture, float speed, float life, double gravityY)
{
    ParticleDescription d;
    d.texture = texture;
    d.rate = 30.0f;
    d.speed = speed;
    d.startScale = 0.3f;
    d.endScale = 1.2f;
    d.life = life;
    d.x = 400.0f;
    d.y = 300.0f;
    d.gravityY = gravityY;
    d.angle = 0.0f;
    d.spread = 360.0f;
    d.slowDownTime = 1.3f;
    d.variation = 0.5f;
    d.varyFlags = 15;
    d.keyCount = 3;
    d.keys[0] = Key(0.0f, 0x01ffffff);
    d.keys[1] = Key(0.1f, 0xffffffff);
    d.keys[2] = Key(1.01f, 0x01ffffff);
    return d;
}

ParticleDescription Smoke(float x, float y, float angle)
{
    ParticleDescription d;
    d.texture = "fx_work_smoke";
    d.rate = 5.0f;
    d.speed = 30.0f;
    d.startScale = 0.5f;
    d.endScale = 1.0f;
    d.life = 1.5f;
    d.x = x;
    d.y = y;
    d.angle = angle;
    d.spread = 180.0f;
    d.slowDownTime = 1.5f;
    d.variation = 0.5f;
    d.varyFlags = ParticleDescription::kVaryEndScale | ParticleDescription::kVaryLife;
    d.keyCount = 4;
    d.keys[0] = Key(0.0f, 0x01ffffff);
    d.keys[1] = Key(0.2f, 0xffffffff);
    d.keys[2] = Key(0.8f, 0xffffffff);
    d.keys[3] = Key(1.01f, 0x01ffffff);
    return d;
}

TMParticleSystem* System(TMEffect* effect, EffectSlot<TMParticleSystem> slot)
{
    return effect->Get(slot);
}

/// The system in the slot, made from the description when the slot is empty.
TMParticleSystem* SystemOrNew(TMEffect* effect, EffectSlot<TMParticleSystem> slot,
                              const ParticleDescription& description)
{
    TMParticleSystem* system = System(effect, slot);
    // A slot that already holds a system keeps it, and the description passed on later calls is
    // ignored. So a moved anchor does not move an existing smoke emitter.
    if (!system) {
        system = new TMParticleSystem(description, effect);
        effect->Bind(slot, system);
    }
    return system;
}

} // namespace

int RenderPSFunc(TMEffect* effect)
{
    Pyxo::Graphics* g = effect ? effect->Get(kEffectParamGraphics) : nullptr;
    // Without graphics nothing is drawn and 0 is returned, while the record-driven functions below
    // always return 1.
    if (!g)
        return 0;
    for (const EffectSlot<TMParticleSystem> slot : kEffectParamParticles) {
        if (TMParticleSystem* system = System(effect, slot))
            system->Draw(g);
    }
    return 1;
}

int StopPSFunc(TMEffect* effect)
{
    // The graphics of the last draw may be gone by now: its presence is all that is asked.
    if (!effect || !effect->Get(kEffectParamGraphics))
        return 0;
    for (const EffectSlot<TMParticleSystem> slot : kEffectParamParticles) {
        if (TMParticleSystem* system = System(effect, slot))
            system->StopEmission();
    }
    return 1;
}

int FuncOnGoalExpertPSEffect(EffectCallRecord* call)
{
    TMEffect* effect = call ? call->owner : nullptr;
    if (!effect)
        return 1;
    // The comparisons are exact. Only a call at t exactly 0 starts the stars and only t exactly 1
    // stops them; calls in between do nothing.
    if (call->t == 0.0f) {
        SystemOrNew(effect, kEffectParamParticles[0], Stars("fx_goal_star_small", 400.0f, 1.0f, 20.0))
            ->SetEmitting(true);
        // The big stars are slower (300 against 400), live shorter (0.8 against 1.0) and fall
        // faster (gravity 50 against 20).
        SystemOrNew(effect, kEffectParamParticles[1], Stars("fx_goal_star_big", 300.0f, 0.8f, 50.0))->SetEmitting(true);
    } else if (call->t == 1.0f) {
        for (const EffectSlot<TMParticleSystem> slot : {kEffectParamParticles[0], kEffectParamParticles[1]}) {
            if (TMParticleSystem* system = System(effect, slot))
                system->StopEmission();
        }
    }
    return 1;
}

int FuncOnWorkerWorkingPSEffect(EffectCallRecord* call)
{
    TMEffect* effect = call ? call->owner : nullptr;
    if (!effect)
        return 1;
    const int32_t* x = effect->Get(kEffectParamAnchorX);
    const int32_t* y = effect->Get(kEffectParamAnchorY);
    const std::string* orientation = effect->Get(kEffectParamOrientation);
    const bool* mirror = effect->Get(kEffectParamMirror);
    const bool mirrored = mirror && *mirror;
    int dx = 0;
    int dy = 0;
    float angle = 0.0f;
    // Only "tr" and "br" move the emitter. Any other or missing orientation leaves it on the
    // anchor at angle 0. Example: "tr" mirrored with anchor (100, 200) puts the emitter at (75,
    // 195), aimed at 139.
    if (orientation && *orientation == "tr") {
        dx = mirrored ? -25 : 25;
        dy = -5;
        angle = mirrored ? 139.0f : 228.0f;
    } else if (orientation && *orientation == "br") {
        dx = mirrored ? -24 : 24;
        dy = 2;
        angle = mirrored ? 20.0f : -60.0f;
    }
    // A missing anchor coordinate counts as 0.
    const float emitterX = static_cast<float>((x ? *x : 0) + dx);
    const float emitterY = static_cast<float>((y ? *y : 0) + dy);
    SystemOrNew(effect, kEffectParamParticles[0], Smoke(emitterX, emitterY, angle))->SetEmitting(true);
    return 1;
}

void RegisterParticleEffectFunctions()
{
    RegisterEffectFunction("RenderPSFunc", &RenderPSFunc);
    RegisterEffectFunction("StopPSFunc", &StopPSFunc);
    RegisterEffectFunction("FuncOnGoalExpertPSEffect", &FuncOnGoalExpertPSEffect);
    RegisterEffectFunction("FuncOnWorkerWorkingPSEffect", &FuncOnWorkerWorkingPSEffect);
}

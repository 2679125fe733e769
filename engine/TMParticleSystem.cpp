/*
 * Simulates and draws one particle emitter. ReadDescription checks the colour keys, sizes a block
 * pool from rate times life and takes the texture. Update ages, moves, recolours and rescales the
 * live particles, then Spawn emits as many new ones as the time accumulated since the last
 * emission allows. Draw stretches the texture over each particle with its tint. Particles are
 * built with placement new in the pool, tracked in mLive, and destroyed by hand before their block
 * is freed.
 */
#include "engine/TMParticleSystem.h"

#include "engine/BlockPool.h"
#include "engine/EngineLog.h"
#include "engine/EngineServices.h"
#include "engine/ParticleSystemTable.h"
#include "engine/TextureTable.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "shell/Random15.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A description whose rate x life asks for more is cut to this many particles, so that bad numbers cannot ask
// for a pool of any size.
constexpr int kParticleLimit = 100000;

/// 0 to 1, from the 15-bit generator.
float Rnd()
{
    return static_cast<float>(Pyxo::Rand15()) / 32767.0f;
}

} // namespace

TMParticleSystem::TMParticleSystem(const ParticleDescription& description, const TMEffect* owner,
                                   ParticleSystemTable* table)
{
    // The description is read before registering; with no table given and no engine table, the
    // system stays unregistered.
    ReadDescription(description);
    if (!table) {
        EngineServices* engine = EngineServices::Get();
        table = engine ? engine->GetParticleSystems() : nullptr;
    }
    if (table)
        table->Add(owner, this);
}

TMParticleSystem::~TMParticleSystem()
{
    ReleaseLive();
}

void TMParticleSystem::ReleaseLive()
{
    // Built with placement new, so each particle's destructor is called explicitly before its
    // block goes back to the pool.
    for (Particle* particle : mLive) {
        particle->~Particle();
        mPool->Free(particle);
    }
    mLive.clear();
}

void TMParticleSystem::ReadDescription(const ParticleDescription& description)
{
    // On a second read the old particles are returned to the old pool before the pool can be
    // replaced.
    if (mPool)
        ReleaseLive();
    mAccumulator = 0.0f;
    mDescription = description;
    const int keys = description.keyCount;
    // A key count of 0 means no colour keys: Update then draws every particle opaque white.
    if (keys != 0) {
        const char* error = nullptr;
        if (keys < 2)
            error = "ERROR: [PS: ] age color count less than 2 !..";
        else if (keys > ParticleDescription::kMaxKeys)
            error = "ERROR: [PS: ] age color count more than 8 !..";
        else if (description.keys[0].age > 0.0f)
            error = "ERROR: [PS: ] first color age must be equal to 0!..";
        else if (description.keys[keys - 1].age <= 1.0f)
            error = "ERROR: [PS: ] last color age must be greater than 1!..";
        // Returns before the pool is made, so after a refused first read mPool stays null and
        // Update does nothing.
        if (error) {
            EngineLog("%s", error);
            return;
        }
    }

    // Computed in double so a huge product cannot overflow an int. Example: rate 20 per second
    // with life 2.5 s gives 50 particles. A negative or NaN result fails the test below and gives
    // 0.
    const double wanted = std::ceil(static_cast<double>(description.rate) * description.life);
    if (!(wanted >= 0.0)) {
        mMaxParticles = 0;
    } else if (wanted > kParticleLimit) {
        EngineLog("particle system \"%s\": %g particles asked for; %d kept", description.texture.c_str(), wanted,
                  kParticleLimit);
        mMaxParticles = kParticleLimit;
    } else {
        mMaxParticles = static_cast<int>(wanted);
    }
    // One block more than mMaxParticles; mLive is reserved the same, so push_back never
    // reallocates while emitting.
    mPool = std::make_unique<BlockPool>(sizeof(Particle), static_cast<size_t>(mMaxParticles) + 1);
    mLive.reserve(static_cast<size_t>(mMaxParticles) + 1);

    // Without an engine or a texture table, mTexture is left as it was, and Draw skips a texture
    // that has no record.
    if (!description.texture.empty()) {
        EngineServices* engine = EngineServices::Get();
        if (engine && engine->GetTextureTable()) {
            mTexture = engine->GetTextureTable()->Find(description.texture);
            mTexture.Acquire();
        }
    }
}

void TMParticleSystem::StopEmission()
{
    // Live particles keep flying until their life ends; Clear also removes them.
    mEmitting = false;
    mAccumulator = 0.0f;
}

void TMParticleSystem::Clear()
{
    mAccumulator = 0.0f;
    mEmitting = false;
    if (mPool)
        ReleaseLive();
}

float TMParticleSystem::Vary(float value, uint32_t flag) const
{
    // kAlways varies regardless of the flags. Example: value 100 with variation 0.2 gives a value
    // between 80 and 120.
    if (flag != kAlways && !(mDescription.varyFlags & flag))
        return value;
    return value + mDescription.variation * value * (2.0f * Rnd() - 1.0f);
}

void TMParticleSystem::Update(float dt)
{
    if (!mPool)
        return;
    const ParticleDescription& d = mDescription;
    // i only advances for a particle that survives, because a removed one is replaced by the last;
    // the order of mLive is not kept.
    for (size_t i = 0; i < mLive.size();) {
        Particle* p = mLive[i];
        p->age += dt;
        if (p->age > p->life) {
            // The last live particle takes the place; it is processed next.
            mLive[i] = mLive.back();
            mLive.pop_back();
            p->~Particle();
            mPool->Free(p);
            continue;
        }
        p->slowDown = std::max(0.0f, p->slowDown - dt);
        // f falls from 1 to 0 as slowDown runs out, so the particle's own speed fades linearly
        // while gravity stays constant. With slowDownTime 0, particles move by gravity alone.
        const float f = d.slowDownTime > 0.0f ? p->slowDown / d.slowDownTime : 0.0f;
        p->x += f * p->speed * p->dirX * dt;
        p->x += d.gravityX * dt;
        p->y += f * p->speed * p->dirY * dt;
        p->y += d.gravityY * dt;

        // A zero life counts as fully aged.
        const float progress = p->life > 0.0f ? p->age / p->life : 1.0f;
        if (d.keyCount == 0) {
            p->color[0] = p->color[1] = p->color[2] = p->color[3] = 255;
        } else {
            // The index only moves forward. Example: keys at ages 0, 0.5 and 1.1 with progress
            // 0.25 stop at index 1, so the colour blends halfway from key 0 to key 1.
            while (p->keyIndex < d.keyCount - 1 && d.keys[p->keyIndex].age <= progress)
                ++p->keyIndex;
            const ParticleColorKey& to = d.keys[p->keyIndex];
            const ParticleColorKey& from = d.keys[std::max(0, p->keyIndex - 1)];
            const float span = to.age - from.age;
            const float blend = span > 0.0f ? (progress - from.age) / span : 1.0f;
            const int32_t fromColor[4] = {from.r, from.g, from.b, from.a};
            const int32_t toColor[4] = {to.r, to.g, to.b, to.a};
            for (int c = 0; c < 4; ++c)
                p->color[c] = static_cast<int32_t>(fromColor[c] + (toColor[c] - fromColor[c]) * blend);
        }
        p->scale = p->startScale + (p->endScale - p->startScale) * progress;
        ++i;
    }
    // Emission follows the update, so new particles are not aged this frame beyond their
    // back-dating.
    if (mEmitting) {
        mAccumulator += dt;
        Spawn();
    }
}

void TMParticleSystem::Spawn()
{
    const ParticleDescription& d = mDescription;
    // A rate of zero, below zero, or NaN emits nothing and avoids dividing by zero.
    if (!(d.rate > 0.0f))
        return;
    const float interval = 1.0f / d.rate;
    // At most a pool's worth: a large accumulator (a full pool keeps it) never overflows the count.
    const float batch = std::min(mAccumulator / interval, static_cast<float>(mMaxParticles) + 1.0f);
    // Example: rate 10 gives an interval of 0.1 s; an accumulator of 0.35 gives 3 particles and
    // leaves 0.05 for the next frame.
    int n = batch > 0.0f ? static_cast<int>(batch) : 0;
    float t = 0.0f;
    // Stops when the pool is full; the accumulator then keeps the unspent time.
    while (n > 0 && static_cast<int>(mLive.size()) < mMaxParticles && mPool->Used() < mPool->Count()) {
        auto* p = new (mPool->Alloc()) Particle();
        p->speed = Vary(d.speed, ParticleDescription::kVarySpeed);
        p->x = static_cast<int>(d.x);
        p->y = static_cast<int>(d.y);
        // Back-dated by its place in the batch, so a long frame does not emit a clump of identical particles.
        p->age = t;
        p->slowDown = d.slowDownTime;
        p->startScale = Vary(d.startScale, ParticleDescription::kVaryStartScale);
        p->endScale = Vary(d.endScale, ParticleDescription::kVaryEndScale);
        p->life = Vary(d.life, ParticleDescription::kVaryLife);
        if (d.shape == ParticleDescription::kRectangle) {
            // Width and height are always varied.
            p->x += static_cast<int>(Vary(d.width, kAlways) - d.width * 0.5f);
            p->y += static_cast<int>(Vary(d.height, kAlways) - d.height * 0.5f);
        } else if (d.shape == ParticleDescription::kHalfDisc) {
            // An angle from 0 to pi makes sin non-negative, so the points fill the half of the
            // disc on the positive y side, at a radius from 0 to radius.
            const float a = static_cast<float>(Pyxo::Rand15()) * 3.1415927f / 32767.0f;
            const float r = static_cast<float>(Pyxo::Rand15()) * d.radius / 32767.0f;
            p->x += static_cast<int>(std::cos(a) * r);
            p->y += static_cast<int>(std::sin(a) * r);
        }
        // The spread in degrees is centred on the angle, then turned into radians. Angle 0 gives a
        // direction of (0, 1).
        const double direction = ((Rnd() - 0.5f) * d.spread + d.angle) * 0.01745329238474369;
        p->dirX = -std::sin(direction);
        p->dirY = std::cos(direction);
        mLive.push_back(p);
        --n;
        t += interval;
        mAccumulator -= interval;
    }
}

void TMParticleSystem::Draw(Pyxo::Graphics* g)
{
    if (!g || mLive.empty() || !mTexture.GetRecord())
        return;
    Pyxo::Image* image = mTexture.GetImage();
    if (!image)
        return;
    const bool colorize = g->GetColorize();
    // The colorize setting is forced on so the colour tints the image, and it is restored after
    // the loop.
    g->SetColorize(true);
    for (const Particle* p : mLive) {
        const int w = static_cast<int>(image->GetWidth() * p->scale);
        const int h = static_cast<int>(image->GetHeight() * p->scale);
        g->SetColor(Pyxo::Color(p->color[0], p->color[1], p->color[2], p->color[3]));
        // Centred on the particle's position, sized as the image times its scale.
        g->DrawImageStretched(image, static_cast<int>(p->x - w * 0.5), static_cast<int>(p->y - h * 0.5), w, h);
    }
    g->SetColorize(colorize);
}

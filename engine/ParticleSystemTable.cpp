/*
 * Keeps particle systems under the effect that made them in a multimap, so one owner may have
 * several. They are deleted through unique_ptr when the owner is removed or the table is
 * destroyed. Every access takes the recursive lock; mCount mirrors the size, so update, running
 * and remove calls on an empty table return without locking.
 */
#include "engine/ParticleSystemTable.h"

#include "engine/TMParticleSystem.h"

ParticleSystemTable::ParticleSystemTable() = default;

ParticleSystemTable::~ParticleSystemTable()
{
    const std::lock_guard lock(mLock);
    mSystems.clear();
    mCount = 0;
}

void ParticleSystemTable::Add(const TMEffect* owner, TMParticleSystem* system)
{
    const std::lock_guard lock(mLock);
    // A null system is ignored; mCount is refreshed under the lock after each insertion.
    if (system) {
        mSystems.emplace(owner, std::unique_ptr<TMParticleSystem>(system));
        mCount = mSystems.size();
    }
}

void ParticleSystemTable::UpdateOwner(const TMEffect* owner, float dt)
{
    // Read without the lock: an empty table has nothing to update.
    if (mCount == 0)
        return;
    const std::lock_guard lock(mLock);
    const auto [first, last] = mSystems.equal_range(owner);
    for (auto it = first; it != last; ++it)
        it->second->Update(dt);
}

bool ParticleSystemTable::AnyRunning(const TMEffect* owner) const
{
    if (mCount == 0)
        return false;
    const std::lock_guard lock(mLock);
    const auto [first, last] = mSystems.equal_range(owner);
    for (auto it = first; it != last; ++it) {
        if (it->second->IsEmitting() || !it->second->GetParticles().empty())
            return true;
    }
    return false;
}

void ParticleSystemTable::ClearAll()
{
    const std::lock_guard lock(mLock);
    // Systems are emptied but kept, so mCount does not change.
    for (auto& [owner, system] : mSystems)
        system->Clear();
}

void ParticleSystemTable::RemoveOwner(const TMEffect* owner)
{
    if (mCount == 0)
        return;
    const std::lock_guard lock(mLock);
    const auto [first, last] = mSystems.equal_range(owner);
    // Erasing destroys the owning unique_ptrs, which deletes the owner's systems.
    mSystems.erase(first, last);
    mCount = mSystems.size();
}

size_t ParticleSystemTable::Count(const TMEffect* owner) const
{
    const std::lock_guard lock(mLock);
    return mSystems.count(owner);
}

size_t ParticleSystemTable::Size() const
{
    const std::lock_guard lock(mLock);
    return mSystems.size();
}

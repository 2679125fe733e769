/*
 * Keeps the named sounds and the numbered groups behind one mutex. Load builds each sound under
 * the lock and loads its sample after releasing it. The play paths look names up through
 * FindToPlay, which warns once for each unknown name. The group operations turn a group name into
 * its number and act on the sounds that carry it. The effects volume is a process-wide atomic that
 * the channels read when they start. Clear empties the maps under the lock and destroys the sounds
 * after releasing it.
 */
#include "engine/TMSoundManager.h"

#include "engine/EngineLog.h"
#include "engine/TMSound.h"
#include "engine/TMSoundChannel.h"
#include "engine/TMSoundDevice.h"
#include "engine/XmlConfig.h"

#include <atomic>

namespace {

// Channels of every actor read it when they start; process-wide like the library itself.
std::atomic<int> gEffectsVolume = 100;

} // namespace

TMSoundManager::TMSoundManager() = default;

TMSoundManager::~TMSoundManager()
{
    Clear();
}

void TMSoundManager::Load(pugi::xml_node root)
{
    XmlForEach(root, "sounds/sound", [this](pugi::xml_node node) {
        std::string name;
        std::string group;
        std::string path;
        // These locals are the values used when the element lacks the attribute: an empty name, an
        // empty group and no looping.
        bool loop = false;
        XmlGetAttrString(node, "name", name);
        XmlGetAttrString(node, "group", group);
        XmlGetAttrString(node, "path", path);
        XmlGetAttrBool(node, "loop", loop);
        std::unique_ptr<TMSound> replaced;
        TMSound* sound = nullptr;
        {
            const std::lock_guard lock(mMutex);
            // try_emplace inserts only a new group, which then gets the next number from the
            // pre-increment, starting at 1. An empty group name is a group too. Example: the
            // groups "music", "sfx", "music" get 1, 2, 1.
            auto [at, added] = mGroups.try_emplace(group, 0);
            if (added)
                at->second = ++mGroupCounter;
            auto& slot = mSounds[name];
            // The old sound lives until replaced leaves scope at the end of this element, after
            // the new sample has loaded.
            replaced = std::move(slot); // stopped and freed below, outside the lock
            slot = std::make_unique<TMSound>(path, at->second, loop);
            sound = slot.get();
        }
        // The sample loads without the mutex held, so lookups from the main thread do not wait on
        // the file.
        sound->LoadSample();
        return true;
    });
}

TMSound* TMSoundManager::Find(const std::string& name)
{
    const std::lock_guard lock(mMutex);
    const auto found = mSounds.find(name);
    return found == mSounds.end() ? nullptr : found->second.get();
}

TMSound* TMSoundManager::FindToPlay(const std::string& name)
{
    bool warn = false;
    {
        const std::lock_guard lock(mMutex);
        const auto found = mSounds.find(name);
        if (found != mSounds.end())
            return found->second.get();
        // Before any sound is loaded there is no list to miss from.
        warn = !mSounds.empty() && mUnknown.insert(name).second;
    }
    if (warn)
        EngineContentWarning("sound \"%s\" is not in cfg\\cfg.xml; it is not played", name.c_str());
    return nullptr;
}

int TMSoundManager::GetGroupId(const std::string& group)
{
    const std::lock_guard lock(mMutex);
    const auto found = mGroups.find(group);
    // Groups are numbered from 1, so 0 never names a group and is used for a miss.
    return found == mGroups.end() ? 0 : found->second;
}

int TMSoundManager::GetEffectsVolume()
{
    return gEffectsVolume.load();
}

void TMSoundManager::Play(const std::string& name)
{
    // An empty name returns before the lookup, so it is never recorded or warned about.
    if (name.empty())
        return;
    if (TMSound* sound = FindToPlay(name))
        sound->Play();
}

TMSoundChannel* TMSoundManager::CreateChannel(const std::string& name)
{
    // Without the library there is no channel, and an unknown name is not warned about either.
    if (!AvailableSoundLibrary())
        return nullptr;
    TMSound* sound = name.empty() ? nullptr : FindToPlay(name);
    return sound ? new TMSoundChannel(sound) : nullptr;
}

void TMSoundManager::PauseGroup(const std::string& group)
{
    // GetGroupId takes the mutex itself, so it runs before the lock below; a std::mutex locked
    // twice on one thread deadlocks. An id of 0 matches no sound.
    const int id = GetGroupId(group);
    const std::lock_guard lock(mMutex);
    for (auto& [name, sound] : mSounds) {
        if (id != 0 && sound->GetGroup() == id)
            sound->Pause();
    }
}

void TMSoundManager::ResumeGroup(const std::string& group)
{
    const int id = GetGroupId(group);
    const std::lock_guard lock(mMutex);
    for (auto& [name, sound] : mSounds) {
        if (id != 0 && sound->GetGroup() == id)
            sound->Resume();
    }
}

void TMSoundManager::StopGroup(const std::string& group)
{
    const int id = GetGroupId(group);
    const std::lock_guard lock(mMutex);
    for (auto& [name, sound] : mSounds) {
        if (id != 0 && sound->GetGroup() == id)
            sound->Stop();
    }
}

void TMSoundManager::PauseAll()
{
    const std::lock_guard lock(mMutex);
    for (auto& [name, sound] : mSounds)
        sound->Pause();
}

void TMSoundManager::ResumeAll()
{
    const std::lock_guard lock(mMutex);
    for (auto& [name, sound] : mSounds)
        sound->Resume();
}

void TMSoundManager::SoundSetEffectsVolume(int volume)
{
    // The volume is stored even without a library, so sounds played later still use it.
    gEffectsVolume = volume;
    Platform::SoundLibrary* library = AvailableSoundLibrary();
    if (!library)
        return;
    const std::lock_guard lock(mMutex);
    // Each group's channel group is set to the same volume.
    for (const auto& [name, id] : mGroups)
        library->ChannelGroupSetVolume(id, volume);
}

void TMSoundManager::Clear()
{
    // The swap empties the maps under the lock, and the sounds are destroyed after the lock is
    // released. mGroupCounter is not reset, so groups loaded after a Clear continue the numbering.
    std::map<std::string, std::unique_ptr<TMSound>> sounds;
    {
        const std::lock_guard lock(mMutex);
        sounds.swap(mSounds);
        mGroups.clear();
        mUnknown.clear();
    }
    sounds.clear(); // each stops and unloads its sample
}

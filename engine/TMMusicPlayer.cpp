/*
 * Keeps named music streams and switches between them with a cross-fade. Load fills mStreams from
 * the configuration. Play starts the new stream on a channel with FadeInWorker attached and hands
 * the old stream's channel to FadeOutWorker, which stops it and unloads its sample. The workers
 * run on the sound library's side and take mMutex, so every caller takes the library's lock first
 * and mMutex inside it. Prepare reads a sample outside both locks and stores it only if no Play
 * got there first.
 */
#include "engine/TMMusicPlayer.h"

#include "engine/EngineLog.h"
#include "engine/TMSoundDevice.h"
#include "engine/XmlConfig.h"

#include <algorithm>

namespace {

/// The library's lock when it is available: every change of the player's state happens under it, because the
/// fade workers run under it.
std::unique_lock<std::recursive_mutex> LibraryLock(Platform::SoundLibrary* library)
{
    // Without a library the lock owns nothing, and the caller goes on under mMutex alone.
    return library ? library->Lock() : std::unique_lock<std::recursive_mutex>();
}

} // namespace

TMMusicPlayer::~TMMusicPlayer()
{
    // The fades' library, not the device's: the device may be gone while the library still runs the workers.
    // Its lock comes first, as everywhere else.
    Platform::SoundLibrary* library = mFadeLibrary.load();
    const auto libraryLock = LibraryLock(library);
    const std::lock_guard lock(mMutex);
    // Each Fade is freed when mFades is destroyed after this body, so every channel's worker is
    // detached first and none is left holding a freed argument.
    for (auto& [channel, fade] : mFades) {
        if (fade->library)
            fade->library->ChannelSetWorker(Platform::SoundChannelId{channel}, nullptr, nullptr, 0);
    }
}

bool TMMusicPlayer::Load(pugi::xml_node root)
{
    // Stays true unless an element is refused. Returning false from the callback stops the walk,
    // and the streams read before the bad element are kept.
    bool complete = true;
    const std::lock_guard lock(mMutex);
    XmlForEach(root, "music/stream", [this, &complete](pugi::xml_node node) {
        std::string name;
        std::string path;
        if (!XmlGetAttrString(node, "name", name) || !XmlGetAttrString(node, "path", path)) {
            EngineContentWarning("music stream without a name or a path: the music list ends there");
            complete = false;
            return false;
        }
        // The first entry of a name stays; sample and channel start empty.
        if (!mStreams.try_emplace(name, Stream{path, {}, {}}).second) {
            EngineContentWarning("music stream <%s> given twice: the music list ends there", name.c_str());
            complete = false;
            return false;
        }
        return true;
    });
    return complete;
}

void TMMusicPlayer::Play(const std::string& name)
{
    Platform::SoundLibrary* library = AvailableSoundLibrary();
    const auto libraryLock = LibraryLock(library);
    const std::lock_guard lock(mMutex);
    // Checked under the lock, so replaying the current stream never restarts it.
    if (name == mCurrent)
        return;
    const auto found = mStreams.find(name);
    if (found == mStreams.end())
        return;
    Stream& next = found->second;
    // Without a library no sound starts, yet mCurrent still takes the name, so a later Play of the
    // same name does nothing.
    if (library) {
        // Remembered for the destructor, which detaches the workers on this library even if the
        // device is gone.
        mFadeLibrary = library;
        // A sample left loaded by Prepare or by an earlier Play that has not faded out is reused.
        if (!next.sample)
            next.sample = library->SampleLoadFile(next.path.c_str(), nullptr, true);
        next.channel =
            library->SamplePlay(next.sample, true, Platform::SoundLibrary::kMusicGroup, true, 0, 0, 44100, 50);
        // The fade starts at level 0, so the channel is silent until the first step raises it to
        // 0.05 of the music volume.
        if (next.channel) {
            auto fade = std::make_unique<Fade>(Fade{this, library, name, 0.0f});
            library->ChannelSetWorker(next.channel, &FadeInWorker, fade.get(), kFadeInPeriodMs);
            mFades[next.channel.value] = std::move(fade);
        }
        // Must run before mCurrent takes the new name: StartFadeOut tags its fade with mCurrent,
        // and FadeOutWorker finds the stream to unload by that tag.
        const auto current = mStreams.find(mCurrent);
        if (current != mStreams.end())
            StartFadeOut(*library, current->second);
    }
    mCurrent = name;
}

void TMMusicPlayer::Prepare(const std::string& name)
{
    Platform::SoundLibrary* library = AvailableSoundLibrary();
    if (!library)
        return;
    std::string path;
    {
        const std::lock_guard lock(mMutex);
        const auto found = mStreams.find(name);
        if (found == mStreams.end() || found->second.sample)
            return;
        path = found->second.path;
    }
    // Read and decoded outside both locks: the fades and the main thread's calls wait for neither.
    const Platform::SoundSampleId sample = library->SampleLoadFile(path.c_str(), nullptr, true);
    if (!sample)
        return;
    const auto libraryLock = LibraryLock(library);
    const std::lock_guard lock(mMutex);
    // Entries are never erased from mStreams in this file, so the entry found before the unlocked
    // load is still there.
    Stream& stream = mStreams.find(name)->second;
    if (stream.sample) {
        library->SampleUnload(sample); // a Play loaded it meanwhile
        return;
    }
    stream.sample = sample;
}

void TMMusicPlayer::StartFadeOut(Platform::SoundLibrary& library, Stream& stream)
{
    // A stream that never started has no channel to fade.
    if (!stream.channel)
        return;
    // A stream still fading in fades out from where it got to.
    auto& fade = mFades[stream.channel.value];
    if (!fade)
        fade = std::make_unique<Fade>(Fade{this, &library, {}, 1.0f});
    // A Fade made here has no stream name, and the out-worker needs it to find the stream.
    fade->stream = mCurrent;
    library.ChannelSetWorker(stream.channel, &FadeOutWorker, fade.get(), kFadeOutPeriodMs);
}

void TMMusicPlayer::FadeInWorker(Platform::SoundChannelId channel, void* argument)
{
    auto& fade = *static_cast<Fade*>(argument);
    const std::lock_guard lock(fade.player->mMutex);
    fade.level += kFadeStep;
    // Passing 1.0 counts as reaching it, so the fade ends after 20 steps whatever the rounding.
    const bool done = fade.level >= 1.0f - kFadeStep / 2;
    if (done)
        fade.level = 1.0f;
    // Scaled by the music volume on every step. Example: level 0.5 at volume 80 gives 40.
    const int volume = int(fade.level * float(fade.player->mVolume.load()));
    fade.library->ChannelSetVolume(channel, std::min(volume, 100));
    // The Fade stays in mFades, ready for a fade-out to take over from level 1.
    if (done)
        fade.library->ChannelSetWorker(channel, nullptr, nullptr, 0);
}

void TMMusicPlayer::FadeOutWorker(Platform::SoundChannelId channel, void* argument)
{
    auto& fade = *static_cast<Fade*>(argument);
    TMMusicPlayer& player = *fade.player;
    Platform::SoundLibrary& library = *fade.library;
    const std::lock_guard lock(player.mMutex);
    fade.level -= kFadeStep;
    // Half a step of slack, so that float residue after 20 subtractions from 1.0 still ends the
    // fade.
    const bool done = fade.level <= kFadeStep / 2;
    if (done)
        fade.level = 0.0f;
    const int volume = int(fade.level * float(player.mVolume.load()));
    library.ChannelSetVolume(channel, std::max(volume, 0));
    if (!done)
        return;
    library.ChannelSetWorker(channel, nullptr, nullptr, 0);
    library.ChannelStop(channel);
    // The sample goes only when the stream was not started again on a newer channel meanwhile.
    const auto stream = player.mStreams.find(fade.stream);
    if (stream != player.mStreams.end() && stream->second.channel == channel) {
        stream->second.channel = {};
        library.SampleUnload(stream->second.sample);
        stream->second.sample = {};
    }
    player.mFades.erase(channel.value); // the fade itself; not touched after this
}

void TMMusicPlayer::PauseCurrent()
{
    Platform::SoundLibrary* library = AvailableSoundLibrary();
    const auto libraryLock = LibraryLock(library);
    const std::lock_guard lock(mMutex);
    const auto current = mStreams.find(mCurrent);
    if (library && current != mStreams.end())
        library->ChannelPause(current->second.channel, true);
}

void TMMusicPlayer::ResumeCurrent()
{
    Platform::SoundLibrary* library = AvailableSoundLibrary();
    const auto libraryLock = LibraryLock(library);
    const std::lock_guard lock(mMutex);
    const auto current = mStreams.find(mCurrent);
    if (library && current != mStreams.end())
        library->ChannelPause(current->second.channel, false);
}

void TMMusicPlayer::SoundSetMusicVolume(int volume)
{
    // Stored without the lock; each fade step reads the new value on its next tick.
    mVolume = volume;
    if (Platform::SoundLibrary* library = AvailableSoundLibrary())
        library->ChannelGroupSetVolume(Platform::SoundLibrary::kMusicGroup, volume);
}

std::string TMMusicPlayer::GetCurrentName()
{
    const std::lock_guard lock(mMutex);
    return mCurrent;
}

Platform::SoundChannelId TMMusicPlayer::GetChannel(const std::string& name)
{
    Platform::SoundLibrary* library = AvailableSoundLibrary();
    const auto libraryLock = LibraryLock(library);
    const std::lock_guard lock(mMutex);
    const auto found = mStreams.find(name);
    return found == mStreams.end() ? Platform::SoundChannelId{} : found->second.channel;
}

Platform::SoundSampleId TMMusicPlayer::GetSample(const std::string& name)
{
    Platform::SoundLibrary* library = AvailableSoundLibrary();
    const auto libraryLock = LibraryLock(library);
    const std::lock_guard lock(mMutex);
    const auto found = mStreams.find(name);
    return found == mStreams.end() ? Platform::SoundSampleId{} : found->second.sample;
}

/*
 * Plays music through the shared sound library and keeps one record per song id. Each record holds
 * either a tracker module or a sample played on the channel numbered by that id. Loading fills the
 * map and replaces any record under the same id; play, stop and pause branch on which handle the
 * record holds. A song's volume is the product of the master factor, its own factor and a per-kind
 * maximum. Fades only set a step that Update adds until the volume reaches its cap or drops below
 * zero. Samples decoded from .ogg files are saved as .wav files under the application-data folder,
 * and later loads read those.
 */
#include "shell/FModMusicInterface.h"

#include "platform/files/FileSystem.h"
#include "shell/FModLoader.h"
#include "shell/PathHelpers.h"
#include "shell/SoundCache.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace Pyxo {

namespace {

// Dereferenced without a check because the constructor's load ends the process on failure, so the
// instance exists until the destructor frees it.
FMOD_INSTANCE& FMod()
{
    return *GetFModLibrary(); // held from construction to destruction
}

// Truncated toward zero, as the library takes it; what no int can hold is silence.
int DeviceVolume(double volume)
{
    // NaN fails both comparisons and also gives 0. Example: master 0.5 times song 0.8 times
    // maximum 100 gives 40.
    return volume > INT_MIN && volume < INT_MAX ? int(volume) : 0;
}

} // namespace

FModMusicInterface::FModMusicInterface(Platform::WindowHandle window) : mWindow(window)
{
    LoadFModLibrary();
}

FModMusicInterface::~FModMusicInterface()
{
    FreeFModLibrary();
}

bool FModMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    FMUSIC_MODULE* module = FMod().FMUSIC_LoadSong(fileName.c_str());
    if (!module) {
        return false;
    }
    MusicInfo info;
    info.mModule = module;
    mMusicMap[songId] = info;
    return true;
}

FSOUND_SAMPLE* FModMusicInterface::LoadMusicSampleFile(const std::string& fileName)
{
    FMOD_INSTANCE& fmod = FMod();
    // Example: a fileName of "music\theme" caches to the application-data folder plus
    // "cached\theme.wav". The folder is created before either load.
    const std::string cachePath = GetAppDataFolder() + "cached\\" + GetFileName(fileName) + ".wav";
    MkDir(GetFileDir(cachePath));
    // A cached WAV is preferred to the .ogg, so whatever file sits at the cache path is used as it
    // is.
    if (FSOUND_SAMPLE* cached = fmod.FSOUND_Sample_Load(FSOUND_FREE, cachePath.c_str(), 0, 0)) {
        return cached;
    }
    FSOUND_SAMPLE* sample = fmod.FSOUND_Sample_Load(FSOUND_FREE, (fileName + ".ogg").c_str(), 0, 0);
    if (!sample) {
        return nullptr;
    }
    const unsigned mode = fmod.FSOUND_Sample_GetMode(sample);
    int frequency = 0;
    int volume = 0;
    int pan = 0;
    int priority = 0;
    fmod.FSOUND_Sample_GetDefaults(sample, &frequency, &volume, &pan, &priority);
    // Computed in 64 bits so that a long sample cannot overflow before the INT_MAX check below.
    const uint64_t bytes = uint64_t(fmod.FSOUND_Sample_GetLength(sample)) * FModBlockAlign(mode);
    void* first = nullptr;
    void* second = nullptr;
    unsigned firstBytes = 0;
    unsigned secondBytes = 0;
    // The cache is written only with a known frequency and a byte count that fits the lock call's
    // int. Otherwise the decoded sample is still returned, just not cached.
    if (frequency > 0 && bytes <= INT_MAX &&
        fmod.FSOUND_Sample_Lock(sample, 0, int(bytes), &first, &second, &firstBytes, &secondBytes)) {
        const Platform::WaveFormat format =
            Platform::MakePcmFormat((mode & FSOUND_MONO) ? 1 : 2, uint32_t(frequency), (mode & FSOUND_8BITS) ? 8 : 16);
        // Never more than the first locked part holds.
        const size_t written = first ? std::min<size_t>(bytes, firstBytes) : 0;
        std::vector<uint8_t> file;
        if (BuildWavFile(format, {static_cast<const uint8_t*>(first), written}, nullptr, 0, 0, file)) {
            Platform::WriteFileAtomic(cachePath, file);
        }
        // Unlocked whether or not the WAV could be built, since the sample is handed back for
        // playback.
        fmod.FSOUND_Sample_Unlock(sample, first, second, firstBytes, secondBytes);
    }
    return sample;
}

bool FModMusicInterface::LoadMusicSample(int songId, const std::string& fileName, bool repeats)
{
    FSOUND_SAMPLE* sample = LoadMusicSampleFile(fileName);
    if (!sample) {
        return false;
    }
    MusicInfo info;
    info.mSample = sample;
    info.mRepeats = repeats;
    mMusicMap[songId] = info;
    return true;
}

bool FModMusicInterface::LoadMusicIntroLoop(int songId, const std::string& introName, const std::string& loopName,
                                            bool repeats)
{
    FMOD_INSTANCE& fmod = FMod();
    FSOUND_SAMPLE* intro = LoadMusicSampleFile(introName);
    // The loop is loaded only after the intro has loaded, so a missing intro saves the second
    // load.
    FSOUND_SAMPLE* loop = intro ? LoadMusicSampleFile(loopName) : nullptr;
    auto freeSources = [&] {
        if (intro) {
            fmod.FSOUND_Sample_Free(intro);
        }
        if (loop) {
            fmod.FSOUND_Sample_Free(loop);
        }
    };
    if (!intro || !loop) {
        freeSources();
        return false;
    }
    int introFrequency = 0;
    int loopFrequency = 0;
    int unused[3] = {};
    fmod.FSOUND_Sample_GetDefaults(intro, &introFrequency, &unused[0], &unused[1], &unused[2]);
    fmod.FSOUND_Sample_GetDefaults(loop, &loopFrequency, &unused[0], &unused[1], &unused[2]);
    const unsigned mode = fmod.FSOUND_Sample_GetMode(intro);
    // The parts are joined byte for byte, so both must share frequency and mode; an intro at 44100
    // with a loop at 22050 is refused.
    if (introFrequency != loopFrequency || mode != fmod.FSOUND_Sample_GetMode(loop)) {
        freeSources();
        return false;
    }
    const uint64_t introLength = fmod.FSOUND_Sample_GetLength(intro);
    const uint64_t loopLength = fmod.FSOUND_Sample_GetLength(loop);
    const int blockAlign = FModBlockAlign(mode);
    // Example: 1000 intro samples and 3000 loop samples at a block align of 4 make 16000 bytes,
    // and the loop is copied starting at byte 4000.
    const uint64_t totalBytes = (introLength + loopLength) * blockAlign;
    // The allocation length counts samples while the lock below counts bytes. The INT_MAX check on
    // the byte total keeps both within int.
    FSOUND_SAMPLE* joined = totalBytes <= INT_MAX
                                ? fmod.FSOUND_Sample_Alloc(FSOUND_FREE, int(introLength + loopLength),
                                                           mode | FSOUND_LOOP_NORMAL, introFrequency, 255, 128, 0)
                                : nullptr;
    if (!joined) {
        freeSources();
        return false;
    }

    void* target = nullptr;
    void* targetSecond = nullptr;
    unsigned targetBytes = 0;
    unsigned targetSecondBytes = 0;
    if (fmod.FSOUND_Sample_Lock(joined, 0, int(totalBytes), &target, &targetSecond, &targetBytes, &targetSecondBytes)) {
        // Each part is copied only as far as both locked parts reach.
        auto copyFrom = [&](FSOUND_SAMPLE* source, uint64_t length, uint64_t offset) {
            void* part = nullptr;
            void* partSecond = nullptr;
            unsigned partBytes = 0;
            unsigned partSecondBytes = 0;
            if (!fmod.FSOUND_Sample_Lock(source, 0, int(length * blockAlign), &part, &partSecond, &partBytes,
                                         &partSecondBytes)) {
                return;
            }
            // A part whose offset lies past the locked target is skipped, and each copy is cut to
            // the target bytes left after its offset.
            if (part && target && offset < targetBytes) {
                std::memcpy(static_cast<uint8_t*>(target) + offset, part,
                            std::min<uint64_t>(partBytes, targetBytes - offset));
            }
            fmod.FSOUND_Sample_Unlock(source, part, partSecond, partBytes, partSecondBytes);
        };
        copyFrom(intro, introLength, 0);
        copyFrom(loop, loopLength, introLength * blockAlign);
        fmod.FSOUND_Sample_Unlock(joined, target, targetSecond, targetBytes, targetSecondBytes);
    }
    // The sources are freed once their bytes have been copied into the joined sample, which holds
    // its own copy.
    freeSources();
    // The loop points start at the intro's end, so repeats play only the loop part.
    fmod.FSOUND_Sample_SetLoopPoints(joined, int(introLength), int(loopLength));

    MusicInfo info;
    info.mSample = joined;
    info.mRepeats = repeats;
    mMusicMap[songId] = info;
    return true;
}

// Modules are scaled by mMaxMusicVolume and samples by mMaxSampleVolume, the latter on the channel
// numbered by songId.
void FModMusicInterface::ApplyVolume(int songId, const MusicInfo& info)
{
    if (info.mModule) {
        FMod().FMUSIC_SetMasterVolume(info.mModule, DeviceVolume(mMasterVolume * info.mVolume * mMaxMusicVolume));
    } else {
        FMod().FSOUND_SetVolume(songId, DeviceVolume(mMasterVolume * info.mVolume * mMaxSampleVolume));
    }
}

void FModMusicInterface::StopSong(int songId, const MusicInfo& info)
{
    if (info.mModule) {
        FMod().FMUSIC_StopSong(info.mModule);
    } else {
        FMod().FSOUND_StopSound(songId);
    }
}

void FModMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end()) {
        return;
    }
    MusicInfo& info = it->second;
    // Playing restarts the song at its cap and cancels any running fade.
    info.mVolume = info.mVolumeCap;
    info.mVolumeAdd = 0.0;
    FMOD_INSTANCE& fmod = FMod();
    if (info.mModule) {
        ApplyVolume(songId, info);
        // For a module, noLoop chooses the looping value. A sample instead follows its own
        // mRepeats flag and ignores noLoop.
        fmod.FMUSIC_SetLooping(info.mModule, noLoop ? 1 : 2);
        fmod.FMUSIC_PlaySong(info.mModule);
        fmod.FMUSIC_SetOrder(info.mModule, offset);
    } else {
        fmod.FSOUND_PlaySound(songId, info.mSample);
        fmod.FSOUND_SetLoopMode(songId, info.mRepeats ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
        ApplyVolume(songId, info);
    }
}

void FModMusicInterface::StopMusic(int songId)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end()) {
        return;
    }
    // Zero volume makes a later FadeIn start from silence.
    it->second.mVolume = 0.0;
    StopSong(songId, it->second);
}

void FModMusicInterface::PauseMusic(int songId)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end()) {
        return;
    }
    if (it->second.mModule) {
        FMod().FMUSIC_SetPaused(it->second.mModule, 1);
    } else {
        FMod().FSOUND_SetPaused(songId, 1);
    }
}

void FModMusicInterface::ResumeMusic(int songId)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end()) {
        return;
    }
    if (it->second.mModule) {
        FMod().FMUSIC_SetPaused(it->second.mModule, 0);
    } else {
        FMod().FSOUND_SetPaused(songId, 0);
    }
}

void FModMusicInterface::StopAllMusic()
{
    for (auto& [songId, info] : mMusicMap) {
        info.mVolume = 0.0;
        StopSong(songId, info);
    }
}

void FModMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end()) {
        return;
    }
    MusicInfo& info = it->second;
    // The volume is not reset, so the fade rises from the song's current volume, for example 0
    // after StopMusic.
    info.mVolumeAdd = speed;
    FMOD_INSTANCE& fmod = FMod();
    if (!info.mModule) {
        // A sample that is already playing keeps its position; only a silent channel is restarted.
        if (!fmod.FSOUND_IsPlaying(songId)) {
            fmod.FSOUND_PlaySound(songId, info.mSample);
            fmod.FSOUND_SetLoopMode(songId, info.mRepeats ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
        }
        ApplyVolume(songId, info);
    } else {
        ApplyVolume(songId, info);
        fmod.FMUSIC_SetLooping(info.mModule, noLoop ? 1 : 2);
        if (!fmod.FMUSIC_IsPlaying(info.mModule)) {
            fmod.FMUSIC_PlaySong(info.mModule);
        }
        if (offset != -1) {
            fmod.FMUSIC_SetOrder(info.mModule, offset);
        }
    }
}

void FModMusicInterface::FadeOut(int songId, bool stopSong, double speed)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end()) {
        return;
    }
    // Only the step is set here. Update lowers the volume and stops the song at the end only when
    // stopSong was given.
    it->second.mStopOnFade = stopSong;
    it->second.mVolumeAdd = -speed;
}

void FModMusicInterface::FadeOutAll(bool stopSongs, double speed)
{
    for (auto& entry : mMusicMap) {
        entry.second.mStopOnFade = stopSongs;
        entry.second.mVolumeAdd = -speed;
    }
}

void FModMusicInterface::SetSongVolume(int songId, double volume)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end()) {
        return;
    }
    // Not limited to mVolumeCap; the cap only bounds fades in Update.
    it->second.mVolume = volume;
    ApplyVolume(songId, it->second);
}

bool FModMusicInterface::IsPlaying(int songId)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end()) {
        return false;
    }
    // A sample song asks its channel: it has no module to ask.
    if (!it->second.mModule) {
        return FMod().FSOUND_IsPlaying(songId) > 0;
    }
    return FMod().FMUSIC_IsPlaying(it->second.mModule) > 0;
}

void FModMusicInterface::SetVolume(double volume)
{
    mMasterVolume = volume;
    // Reapplies every song so that the new master factor takes effect at once.
    for (const auto& [songId, info] : mMusicMap) {
        ApplyVolume(songId, info);
    }
}

bool FModMusicInterface::IsStill()
{
    // True for an empty map.
    return std::all_of(mMusicMap.begin(), mMusicMap.end(),
                       [](const auto& entry) { return entry.second.mVolumeAdd == 0.0; });
}

void FModMusicInterface::Update()
{
    for (auto& [songId, info] : mMusicMap) {
        if (info.mVolumeAdd == 0.0) {
            continue;
        }
        // Example: volume 0.03 with step -0.02 becomes 0.01, then -0.01, which is clamped to 0.
        // That ends the fade and stops the song if mStopOnFade is set. A volume of exactly 0 keeps
        // fading for one more update.
        info.mVolume += info.mVolumeAdd;
        // A fade-in ends at mVolumeCap, and the step is cleared so that IsStill can turn true.
        if (info.mVolume > info.mVolumeCap) {
            info.mVolume = info.mVolumeCap;
            info.mVolumeAdd = 0.0;
        } else if (info.mVolume < 0.0) {
            info.mVolume = 0.0;
            info.mVolumeAdd = 0.0;
            if (info.mStopOnFade) {
                StopSong(songId, info);
            }
        }
        ApplyVolume(songId, info);
    }
}

} // namespace Pyxo

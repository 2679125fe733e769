/*
 * Loads sound files into mixer buffers, or into stream entries, and plays them on at most
 * mParams.channels channels. Samples and channels take their ids from one counter. File access
 * goes through replaceable callbacks, and the first four bytes of a file choose its decoder. A
 * streamed sample keeps an opener and one pre-decoded reading. Each channel playing it gets its
 * own ring buffer, which Refill tops up from the channel's decoder. A worker thread started by
 * Init runs RunDueWorkers to refill rings and call per-channel callbacks, sleeping until something
 * is due or WakeWorker signals. Reap drops finished channels lazily, so a library must be
 * initialised before anything loads or plays.
 */
#include "platform/audio/SoundLibrary.h"

#include "platform/audio/AuDecoder.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/OggDecoder.h"
#include "platform/audio/WavDecoder.h"
#include "platform/files/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/time/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>

namespace Platform {

namespace {

constexpr const char* kLogArea = "sound";
// A worker that fell far behind (a stalled process) catches up by at most this many calls at once.
constexpr int kMaxCatchUp = 64;

// Volume 0-100 is linear amplitude; the mixer takes hundredths of a decibel.
int32_t VolumeToBuffer(int volume)
{
    // The ends map straight to the limits, which also keeps log10 away from zero.
    if (volume <= 0)
        return SoundBuffer::kVolumeMin;
    if (volume >= 100)
        return SoundBuffer::kVolumeMax;
    // Volume 50 gives 2000 × log10(0.5) = -602. Very quiet values are held at kVolumeMin.
    const double level = std::round(2000.0 * std::log10(volume / 100.0));
    return int32_t(std::max(level, double(SoundBuffer::kVolumeMin)));
}

// Pan 0-100, 50 the centre: the far side fades linearly to silence at the ends.
int32_t PanToBuffer(int pan)
{
    pan = std::clamp(pan, 0, 100);
    if (pan == 50)
        return 0;
    // factor is the far side's level. Pan 75 gives 0.5, which is 602 hundredths of attenuation,
    // positive for the right and negative for the left (pan 25 gives -602).
    const double factor = pan > 50 ? (100 - pan) / 50.0 : pan / 50.0;
    // At pan 0 or 100 the far side is silent: kPanRight's value is used, negated for the left.
    const double attenuation =
        factor <= 0.0 ? double(SoundBuffer::kPanRight) : std::min(-2000.0 * std::log10(factor), 10000.0);
    return int32_t(std::round(pan > 50 ? attenuation : -attenuation));
}

// Files read from disk when the caller set no callbacks.
void* DiskOpen(const char* name)
{
    return OpenFile(name, "rb");
}
size_t DiskRead(void* file, void* buffer, size_t size)
{
    return std::fread(buffer, 1, size, static_cast<FILE*>(file));
}
// Returns the new position, or -1 on failure, which matches the checks that FileSource's seek and
// tell rely on.
long DiskSeek(void* file, long offset, int origin)
{
    if (std::fseek(static_cast<FILE*>(file), offset, origin) != 0)
        return -1;
    return std::ftell(static_cast<FILE*>(file));
}
void DiskClose(void* file)
{
    std::fclose(static_cast<FILE*>(file));
}

/// A source reading the file through the callbacks; the file closes when the last copy of the source goes.
SoundSource FileSource(const SoundFileCallbacks& files, const char* path)
{
    void* handle = files.open(path);
    if (!handle)
        return {};
    // The close callback is the deleter, and each lambda holds a copy, so the file lives as long
    // as any copy of the source.
    const std::shared_ptr<void> file(handle, files.close);
    SoundSource source;
    source.read = [file, read = files.read](void* buffer, size_t bytes) { return read(file.get(), buffer, bytes); };
    source.seek = [file, seek = files.seek](int64_t offset, SeekOrigin origin) {
        const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
        // Offsets that do not fit in a long fail instead of being truncated.
        return offset >= LONG_MIN && offset <= LONG_MAX && seek(file.get(), long(offset), whence) >= 0;
    };
    // tell is a seek by zero from the current position. A failed seek gives -1.
    source.tell = [file, seek = files.seek] { return int64_t(seek(file.get(), 0, SEEK_CUR)); };
    return source;
}

/// The decoder for the file's kind, told by its first bytes: WAV, Ogg Vorbis or .au; null for anything else.
std::unique_ptr<SoundDecoder> OpenDecoder(SoundSource source)
{
    char magic[4] = {};
    // After the magic is read, the source is rewound so the decoder parses the file from its first
    // byte.
    if (!source.IsComplete() || !source.ReadExactly(magic, sizeof magic) || !source.seek(0, SeekOrigin::Begin))
        return nullptr;
    if (std::memcmp(magic, "RIFF", 4) == 0)
        return WavDecoder::Open(std::move(source));
    if (std::memcmp(magic, "OggS", 4) == 0)
        return OggDecoder::Open(std::move(source));
    if (std::memcmp(magic, ".snd", 4) == 0)
        return AuDecoder::Open(std::move(source));
    return nullptr;
}

std::atomic<SoundLibrary*> gInstalled = nullptr;

} // namespace

SoundLibrary::SoundLibrary(AudioMixer& mixer) : mMixer(mixer)
{
    mFiles = {&DiskOpen, &DiskRead, &DiskSeek, &DiskClose};
}

SoundLibrary::~SoundLibrary()
{
    // The thread is stopped before the lock is taken, because RunDueWorkers takes the same lock,
    // and joining while holding it would never finish.
    StopWorkerThread();
    const auto lock = Lock();
    mChannels.clear();
    mSamples.clear();
}

int SoundLibrary::DeviceCount()
{
    return 1;
}

int SoundLibrary::Init(const SoundLibraryParams& params)
{
    {
        const auto lock = Lock();
        // A second Init changes nothing and still reports 0.
        if (mInitialised)
            return 0;
        mParams = params;
        if (mParams.sampleRate == 0)
            mParams.sampleRate = 44100;
        mParams.channels = std::max(mParams.channels, 1);
        mPaused = false;
        mInitialised = true;
    }
    // Only a library on the shared mixer holds a reference on the audio output; Free releases it
    // under the same test.
    if (&mMixer == &SharedAudioMixer())
        AudioOutput::Acquire();
    if (params.workerThread) {
        {
            const std::lock_guard wake(mWakeMutex);
            // Cleared so that a library that was freed and initialised again can start a new
            // thread.
            mStopWorker = false;
        }
        mWorkerThread = std::thread([this] { WorkerLoop(); });
    }
    return 0;
}

void SoundLibrary::Free()
{
    StopWorkerThread();
    {
        const auto lock = Lock();
        if (!mInitialised)
            return;
        mChannels.clear();
        mSamples.clear();
        mInitialised = false;
    }
    if (&mMixer == &SharedAudioMixer())
        AudioOutput::Release();
}

bool SoundLibrary::IsInitialised() const
{
    const std::lock_guard lock(mMutex);
    return mInitialised;
}

void SoundLibrary::StopAll()
{
    const auto lock = Lock();
    mChannels.clear();
}

void SoundLibrary::Pause(bool paused)
{
    const auto lock = Lock();
    if (!mInitialised || paused == mPaused)
        return;
    // Ended channels go first: a stopped buffer of a finished sound would otherwise start over on resume.
    Reap();
    mPaused = paused;
    for (auto& [id, channel] : mChannels)
        Apply(channel);
    WakeWorker();
}

void SoundLibrary::SetFileCallbacks(const SoundFileCallbacks& callbacks)
{
    const auto lock = Lock();
    // An incomplete set falls back to plain disk access rather than keeping some of both.
    if (callbacks.open && callbacks.read && callbacks.seek && callbacks.close)
        mFiles = callbacks;
    else
        mFiles = {&DiskOpen, &DiskRead, &DiskSeek, &DiskClose};
}

SoundSampleId SoundLibrary::SampleLoadFile(const char* path, const SoundSampleDefaults* defaults, bool stream)
{
    SoundFileCallbacks files;
    {
        const auto lock = Lock();
        if (!mInitialised || !path)
            return {};
        // The callbacks are copied under the lock, so a concurrent SetFileCallbacks cannot change
        // them halfway through the load.
        files = mFiles;
    }
    // Read and decoded outside the lock: a long file on the loading thread must not hold up the workers.
    const int group = defaults ? defaults->group : 0;
    std::unique_ptr<SoundDecoder> decoder = OpenDecoder(FileSource(files, path));
    if (!decoder) {
        PLATFORM_LOG_WARNING(kLogArea, "%s: missing, or not a sound file that can be played", path);
        return {};
    }
    if (stream) {
        const WaveFormat format = decoder->Format();
        const std::string name = path;
        // The reading that checked the file plays the first channel, its first ring decoded here: a loading
        // thread that loads the stream leaves the thread that starts it only a copy.
        PrimedStream primed = IsPlayableFormat(format) ? PrimeStream(std::move(decoder)) : PrimedStream{};
        return AddStreamSample(
            format,
            [files, name]() -> std::unique_ptr<SoundDecoder> {
                std::unique_ptr<SoundDecoder> reading = OpenDecoder(FileSource(files, name.c_str()));
                if (!reading)
                    PLATFORM_LOG_WARNING(kLogArea, "%s: cannot be read again to play", name.c_str());
                return reading;
            },
            group, std::move(primed));
    }
    const WaveFormat format = decoder->Format();
    std::vector<uint8_t> pcm;
    // Sizes outside 1 .. kMaxBufferBytes are refused before anything is allocated.
    if (decoder->TotalBytes() == 0 || decoder->TotalBytes() > AudioMixer::kMaxBufferBytes) {
        PLATFORM_LOG_WARNING(kLogArea, "%s: no samples, or too many to hold", path);
        return {};
    }
    pcm.resize(size_t(decoder->TotalBytes()));
    if (!DecodeWhole(*decoder, pcm)) {
        PLATFORM_LOG_WARNING(kLogArea, "%s: cut short or damaged", path);
        return {};
    }
    const SoundSampleId id = AddSample(format, pcm, group);
    if (!id)
        PLATFORM_LOG_WARNING(kLogArea, "%s: no buffer for its %zu bytes", path, pcm.size());
    return id;
}

SoundSampleId SoundLibrary::AddSample(const WaveFormat& format, const std::vector<uint8_t>& pcm, int group)
{
    const auto lock = Lock();
    if (!mInitialised || pcm.size() > AudioMixer::kMaxBufferBytes)
        return {};
    std::unique_ptr<SoundBuffer> buffer = mMixer.CreateBuffer(format, uint32_t(pcm.size()));
    void* first = nullptr;
    uint32_t firstBytes = 0;
    if (!buffer || !buffer->Lock(0, uint32_t(pcm.size()), &first, &firstBytes, nullptr, nullptr))
        return {};
    // Only the first region of the lock is copied; for a lock at 0 covering the whole buffer, that
    // is all of it.
    std::memcpy(first, pcm.data(), firstBytes);
    buffer->Unlock();
    const SoundSampleId id{mNextId++};
    mSamples[id.value] = Sample{std::move(buffer), group, {}, {}, {}};
    return id;
}

SoundLibrary::PrimedStream SoundLibrary::PrimeStream(std::unique_ptr<SoundDecoder> reading)
{
    PrimedStream primed;
    if (!reading)
        return primed;
    // Decodes at most one ring ahead. The loop reads until the ring is full or the decoder gives
    // nothing. The min guards against a decoder reporting more than it was asked for.
    primed.decoded.resize(StreamRingBytes(reading->Format()));
    size_t filled = 0;
    while (filled < primed.decoded.size()) {
        const size_t got =
            std::min(reading->Read(std::span(primed.decoded).subspan(filled)), primed.decoded.size() - filled);
        if (got == 0)
            break;
        filled += got;
    }
    primed.decoded.resize(filled);
    primed.reading = std::move(reading);
    return primed;
}

SoundSampleId SoundLibrary::AddStreamSample(const WaveFormat& format, SoundStreamOpener open, int group,
                                            PrimedStream primed)
{
    const auto lock = Lock();
    if (!mInitialised || !open || !IsPlayableFormat(format))
        return {};
    const SoundSampleId id{mNextId++};
    // A stream sample has no buffer of its own; its channels each create a ring.
    mSamples[id.value] = Sample{nullptr, group, std::move(open), format, std::move(primed)};
    return id;
}

void SoundLibrary::SampleUnload(SoundSampleId sample)
{
    const auto lock = Lock();
    SampleStop(sample);
    mSamples.erase(sample.value);
}

SoundChannelId SoundLibrary::SamplePlay(SoundSampleId sample, bool loop, int group, bool start, int priority,
                                        int volume, int frequency, int pan)
{
    const auto lock = Lock();
    const auto found = mSamples.find(sample.value);
    if (!mInitialised || !sample || found == mSamples.end())
        return {};
    // Finished channels are reaped first so they do not count toward the limit.
    Reap();
    if (mChannels.size() >= size_t(mParams.channels)) {
        auto lowest = std::min_element(mChannels.begin(), mChannels.end(), [](const auto& a, const auto& b) {
            return a.second.priority < b.second.priority;
        });
        // The first channel of lowest priority is evicted unless it outranks the new sound, so
        // equal priority is replaced. For example, with priorities 3 and 5 full, a new 3 replaces
        // the 3, and a new 2 is refused.
        if (lowest->second.priority > priority)
            return {};
        RemoveChannel(lowest);
    }
    Sample& source = found->second;
    Channel channel;
    channel.sample = sample;
    std::vector<uint8_t> decoded; // what the primed reading decoded ahead
    if (source.openStream) {
        const WaveFormat& format = source.streamFormat;
        channel.stream = std::make_unique<Stream>();
        // Only the first channel takes the primed reading, and it is consumed. Later channels call
        // the opener for a fresh reading.
        if (source.primed.reading) {
            channel.stream->source = std::move(source.primed.reading);
            decoded = std::move(source.primed.decoded);
            source.primed = {};
        } else {
            channel.stream->source = source.openStream();
        }
        if (!channel.stream->source)
            return {};
        channel.buffer = mMixer.CreateBuffer(format, StreamRingBytes(format));
    } else {
        channel.buffer = mMixer.Duplicate(*source.buffer);
    }
    if (!channel.buffer)
        return {};
    channel.group = group;
    channel.priority = priority;
    channel.volume = std::clamp(volume, 0, 100);
    channel.looping = loop;
    channel.started = start;
    const uint32_t ownRate = channel.buffer->Format().samplesPerSecond;
    // frequency is relative to the library's sample rate. A 22050 Hz sound asked to play at 44100
    // under a 44100 library keeps 22050, and at 22050 it plays at 11025.
    const double rate = frequency > 0 ? double(ownRate) * frequency / mParams.sampleRate : double(ownRate);
    channel.buffer->SetFrequency(uint32_t(std::clamp(rate, double(kMinSoundFrequency), double(kMaxSoundFrequency))));
    channel.buffer->SetVolume(VolumeToBuffer(channel.volume));
    channel.buffer->SetPan(PanToBuffer(pan));
    const SoundChannelId id{mNextId++};
    Channel& made = mChannels.emplace(id.value, std::move(channel)).first->second;
    if (made.stream) {
        // The ring starts with what was decoded ahead; Refill goes on from there with the same reading.
        void* first = nullptr;
        uint32_t firstBytes = 0;
        // The primed bytes go in only if they fit the ring. written records them so Refill
        // continues after them.
        if (!decoded.empty() && decoded.size() <= made.buffer->Size() &&
            made.buffer->Lock(0, uint32_t(decoded.size()), &first, &firstBytes, nullptr, nullptr)) {
            std::memcpy(first, decoded.data(), firstBytes);
            made.buffer->Unlock();
            made.stream->written = firstBytes;
        }
        Refill(made);
    }
    // Starts the buffer only if the channel was started, and neither it nor the library is paused.
    Apply(made);
    if (made.stream)
        WakeWorker();
    return id;
}

void SoundLibrary::SampleStop(SoundSampleId sample)
{
    const auto lock = Lock();
    for (auto it = mChannels.begin(); it != mChannels.end();) {
        if (it->second.sample == sample)
            it = mChannels.erase(it);
        else
            ++it;
    }
}

void SoundLibrary::SamplePause(SoundSampleId sample, bool paused)
{
    const auto lock = Lock();
    Reap();
    for (auto& [id, channel] : mChannels) {
        if (channel.sample == sample) {
            channel.paused = paused;
            Apply(channel);
        }
    }
    WakeWorker();
}

SoundLibrary::Channel* SoundLibrary::Find(SoundChannelId channel)
{
    // Reaping first means a finished channel is reported as missing, not as playing.
    Reap();
    const auto found = mChannels.find(channel.value);
    return found == mChannels.end() ? nullptr : &found->second;
}

SoundChannelStatus SoundLibrary::ChannelStatus(SoundChannelId channel)
{
    const auto lock = Lock();
    const Channel* found = Find(channel);
    if (!found)
        return kChannelNone;
    // A channel that was never started also reports as paused.
    return found->started && !found->paused ? kChannelPlaying : kChannelPaused;
}

void SoundLibrary::ChannelStart(SoundChannelId channel)
{
    const auto lock = Lock();
    if (Channel* found = Find(channel)) {
        found->started = true;
        Apply(*found);
    }
    WakeWorker();
}

void SoundLibrary::ChannelStop(SoundChannelId channel)
{
    const auto lock = Lock();
    // Unlike the other channel calls, this one does not reap first.
    const auto found = mChannels.find(channel.value);
    if (found != mChannels.end())
        RemoveChannel(found);
}

void SoundLibrary::ChannelPause(SoundChannelId channel, bool paused)
{
    const auto lock = Lock();
    if (Channel* found = Find(channel)) {
        found->paused = paused;
        Apply(*found);
    }
    WakeWorker();
}

void SoundLibrary::ChannelSetVolume(SoundChannelId channel, int volume)
{
    const auto lock = Lock();
    if (Channel* found = Find(channel)) {
        found->volume = std::clamp(volume, 0, 100);
        found->buffer->SetVolume(VolumeToBuffer(found->volume));
    }
}

int SoundLibrary::ChannelVolume(SoundChannelId channel)
{
    const auto lock = Lock();
    const Channel* found = Find(channel);
    return found ? found->volume : 0;
}

void SoundLibrary::ChannelSetWorker(SoundChannelId channel, SoundChannelWorker worker, void* argument,
                                    uint32_t periodMs)
{
    const auto lock = Lock();
    if (Channel* found = Find(channel)) {
        found->worker = worker;
        found->workerArgument = argument;
        // The period is at least 1 ms. The first call is due one period from now.
        found->workerPeriod = std::max<uint32_t>(periodMs, 1);
        found->workerDue = GetTickCount() + found->workerPeriod;
    }
    WakeWorker();
}

void SoundLibrary::ChannelGroupSetVolume(int group, int volume)
{
    const auto lock = Lock();
    Reap();
    for (auto& [id, channel] : mChannels) {
        if (channel.group == group) {
            channel.volume = std::clamp(volume, 0, 100);
            channel.buffer->SetVolume(VolumeToBuffer(channel.volume));
        }
    }
}

size_t SoundLibrary::ChannelCount()
{
    const auto lock = Lock();
    Reap();
    return mChannels.size();
}

void SoundLibrary::Apply(Channel& channel)
{
    // A stream's ring always loops; its end is found as it is refilled.
    if (channel.started && !channel.paused && !mPaused)
        channel.buffer->Play(channel.looping || channel.stream);
    else
        channel.buffer->Stop();
}

void SoundLibrary::Reap()
{
    // A channel that should be sounding but whose buffer stopped has reached the end of its sound.
    for (auto it = mChannels.begin(); it != mChannels.end();) {
        const Channel& channel = it->second;
        // Mirrors Apply's condition: a buffer that stopped while it should sound has ended.
        // Streams end this way once Refill stops them.
        if (channel.started && !channel.paused && !mPaused && !channel.buffer->IsPlaying())
            it = mChannels.erase(it);
        else
            ++it;
    }
}

void SoundLibrary::RemoveChannel(std::map<uint32_t, Channel>::iterator at)
{
    mChannels.erase(at);
}

void SoundLibrary::Refill(Channel& channel)
{
    Stream& stream = *channel.stream;
    SoundBuffer& buffer = *channel.buffer;
    const uint32_t ring = buffer.Size();
    const uint32_t position = buffer.Position();
    // The distance the play position moved around the ring. For a ring of 1000, moving from 900 to
    // 100 counts 200 bytes.
    stream.played += (position + ring - stream.lastPosition) % ring;
    stream.lastPosition = position;
    // endAt is the written count at which the decoder ran out. Once that much has played, the
    // channel's sound is over.
    if (stream.played >= stream.endAt) {
        buffer.Stop(); // Reap forgets the channel
        return;
    }
    const uint8_t silence = buffer.Format().bitsPerSample == 8 ? 0x80 : 0x00;
    // Free space is the ring minus the bytes written but not yet played.
    uint64_t room = ring - std::min<uint64_t>(stream.written - stream.played, ring);
    int rewinds = 0;
    while (room > 0) {
        const auto at = uint32_t(stream.written % ring);
        // Each lock stops at the ring's end, and the loop wraps to offset 0 for the rest.
        const auto bytes = uint32_t(std::min<uint64_t>(room, ring - at));
        void* first = nullptr;
        uint32_t firstBytes = 0;
        if (!buffer.Lock(at, bytes, &first, &firstBytes, nullptr, nullptr))
            return;
        auto* out = static_cast<uint8_t*>(first);
        size_t got = 0;
        // While endAt is UINT64_MAX the decoder has not ended and is still read; afterwards only
        // silence is written.
        if (stream.endAt == UINT64_MAX) {
            got = std::min<size_t>(stream.source->Read({out, firstBytes}), firstBytes);
            // A looping stream starts over at its end; one that gives nothing right after a rewind has ended.
            if (got == 0 && channel.looping && rewinds++ == 0 && stream.source->Rewind()) {
                buffer.Unlock();
                continue;
            }
            if (got == 0)
                stream.endAt = stream.written;
            else
                rewinds = 0;
        }
        if (got == 0) {
            // After the end the ring is filled with silence, so nothing stale plays before the channel stops.
            std::memset(out, silence, firstBytes);
            got = firstBytes;
        }
        buffer.Unlock();
        stream.written += got;
        room -= got;
    }
}

std::optional<uint32_t> SoundLibrary::RunDueWorkers()
{
    const auto lock = Lock();
    std::optional<uint32_t> due;
    const auto dueIn = [&due](uint32_t milliseconds) { due = std::min(due.value_or(UINT32_MAX), milliseconds); };
    for (auto& [id, channel] : mChannels) {
        if (!channel.stream)
            continue;
        // Every stream channel is refilled, paused or not, but only sounding ones set the wake
        // time.
        Refill(channel);
        if (channel.started && !channel.paused && !mPaused && channel.buffer->IsPlaying())
            dueIn(StreamRefillDue(channel));
    }
    const uint32_t now = GetTickCount();
    // The ids are collected first, because a worker callback may change mChannels.
    std::vector<uint32_t> ids;
    for (const auto& [id, channel] : mChannels) {
        if (channel.worker)
            ids.push_back(id);
    }
    for (uint32_t id : ids) {
        // One call per elapsed period, at most kMaxCatchUp. With period 10, due 100 and now 135,
        // calls happen for due 100, 110, 120 and 130, leaving due at 140.
        for (int calls = 0; calls < kMaxCatchUp; ++calls) {
            // The worker may have stopped its channel or removed itself in the previous call.
            const auto found = mChannels.find(id);
            // The signed difference keeps the comparison right when the tick count wraps.
            if (found == mChannels.end() || !found->second.worker || int32_t(now - found->second.workerDue) < 0)
                break;
            Channel& channel = found->second;
            channel.workerDue += channel.workerPeriod;
            channel.worker(SoundChannelId{id}, channel.workerArgument);
        }
        const auto found = mChannels.find(id);
        // A worker still behind after the cap is rescheduled one period from now, and the missed
        // calls are dropped.
        if (found != mChannels.end() && found->second.worker && int32_t(now - found->second.workerDue) >= 0)
            found->second.workerDue = now + found->second.workerPeriod;
    }
    for (const auto& [id, channel] : mChannels) {
        if (channel.worker)
            dueIn(uint32_t(std::max<int32_t>(int32_t(channel.workerDue - now), 0)));
    }
    return due;
}

uint32_t SoundLibrary::StreamRingBytes(const WaveFormat& format)
{
    // At least 64 frames, so even a rate of 0 gives a ring.
    const uint32_t frames = std::max<uint32_t>(format.samplesPerSecond * kStreamRingMs / 1000, 64);
    return frames * format.blockAlign;
}

uint32_t SoundLibrary::StreamRefillDue(const Channel& channel)
{
    // Refilled when half of the ring is left: the rest covers any lateness of the thread.
    const SoundBuffer& buffer = *channel.buffer;
    const Stream& stream = *channel.stream;
    // The wait until half the ring is left. With a ring of 8000 bytes, 6000 buffered and 4000
    // bytes per second, the spare 2000 bytes give 500 ms, never less than kMinStreamWait.
    const uint64_t bytesPerSecond =
        uint64_t{std::max<uint32_t>(buffer.Frequency(), 1)} * std::max<uint32_t>(buffer.Format().blockAlign, 1);
    const uint64_t buffered = stream.written - std::min(stream.played, stream.written);
    const uint64_t spare = buffered > buffer.Size() / 2 ? buffered - buffer.Size() / 2 : 0;
    return uint32_t(std::max<uint64_t>(spare * 1000 / bytesPerSecond, kMinStreamWait));
}

void SoundLibrary::WakeWorker()
{
    {
        const std::lock_guard wake(mWakeMutex);
        mWorkerWoken = true;
    }
    mWake.notify_all();
}

void SoundLibrary::WorkerLoop()
{
    // The thread sleeps until the next worker or stream refill is due (real time; what is due is decided on the
    // process clock), or until a call changes what is due.
    std::unique_lock wake(mWakeMutex);
    while (!mStopWorker) {
        // The flag is cleared before the run, so a wake during the run is caught by the wait's
        // predicate.
        mWorkerWoken = false;
        // The wake mutex is released while RunDueWorkers takes the library lock, because
        // WakeWorker takes the wake mutex while its caller holds the library lock.
        wake.unlock();
        const std::optional<uint32_t> due = RunDueWorkers();
        wake.lock();
        const auto woken = [this] { return mStopWorker || mWorkerWoken; };
        if (due)
            mWake.wait_for(wake, std::chrono::milliseconds(*due), woken);
        else
            mWake.wait(wake, woken);
    }
}

void SoundLibrary::StopWorkerThread()
{
    {
        const std::lock_guard wake(mWakeMutex);
        mStopWorker = true;
    }
    mWake.notify_all();
    // Without a thread, only the stop flag is left set.
    if (mWorkerThread.joinable())
        mWorkerThread.join();
}

SoundLibrary& CurrentSoundLibrary()
{
    if (SoundLibrary* installed = gInstalled.load())
        return *installed;
    // Never destroyed: its worker thread is stopped on the exit path, and a late call at exit finds it alive.
    static SoundLibrary* standIn = new SoundLibrary(SharedAudioMixer());
    return *standIn;
}

SoundLibrary* SetSoundLibrary(SoundLibrary* library)
{
    return gInstalled.exchange(library);
}

} // namespace Platform

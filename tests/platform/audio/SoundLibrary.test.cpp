// The game's sound library on a private mixer, heard by pulling frames as the silent output leaves them: volume,
// pan, looping, group volumes, pauses of a channel and of the whole device, channel reuse, and workers fired on a
// manual clock.
#include "platform/audio/SoundLibrary.h"

#include "platform/audio/AudioMixer.h"
#include "platform/time/Clock.h"
#include "tests/SuiteLabels.h"
#include "tests/platform/audio/SoundFileBuilders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace Platform;

/// The stand-in with samples made in memory.
class TestLibrary : public SoundLibrary {
public:
    using SoundLibrary::SoundLibrary;

    using SoundLibrary::AddStreamSample;
    using SoundLibrary::PrimeStream;

    /// Mono 16-bit at 44100 Hz holding `frames` frames of one value.
    SoundSampleId AddConstant(int16_t value, size_t frames)
    {
        // Writes each sample low byte first, as 16-bit PCM is stored: 10000 (0x2710) becomes 0x10,
        // 0x27.
        std::vector<uint8_t> pcm;
        for (size_t i = 0; i < frames; ++i) {
            pcm.push_back(uint8_t(uint16_t(value)));
            pcm.push_back(uint8_t(uint16_t(value) >> 8));
        }
        return AddSample(MakePcmFormat(1, 44100, 16), pcm, 0);
    }
};

/// Mono 16-bit frames 1, 2, 3 ... `frames`, delivered in pieces of at most 1000 frames.
class Ramp : public SoundDecoder {
public:
    // Two bytes per mono 16-bit frame, so a ramp of 30000 frames reports 60000 bytes.
    explicit Ramp(int frames) : SoundDecoder(SoundSource{}), mFrames(frames)
    {
        mFormat = MakePcmFormat(1, 44100, 16);
        mTotalBytes = uint64_t(frames) * 2;
    }
    size_t Read(std::span<uint8_t> out) override
    {
        size_t n = 0;
        // Fills whole frames only, at most 2000 bytes (1000 frames) per call, and returns 0 once
        // frame mFrames has been given. Because frame k holds the value k, the mixed sample tells
        // how far the channel has played.
        while (n + 2 <= out.size() && n < 2000 && mNext <= mFrames) {
            out[n++] = uint8_t(mNext);
            out[n++] = uint8_t(mNext >> 8);
            ++mNext;
        }
        return n;
    }
    bool Rewind() override
    {
        // Starting over at 1 lets a looping ramp of 1000 frames repeat 1 to 1000.
        mNext = 1;
        return true;
    }

private:
    int mFrames;
    int mNext = 1;
};

struct Stereo {
    int left;
    int right;
    // Defaulted equality lets EXPECT_EQ compare whole frames; PrintTo below makes failures print
    // as (left, right).
    friend bool operator==(Stereo, Stereo) = default;
};

void PrintTo(Stereo s, std::ostream* os)
{
    *os << "(" << s.left << ", " << s.right << ")";
}

class SoundLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manual clock replaces the process clock, so worker periods advance only through
        // mClock.Advance. The previous clock is restored in TearDown.
        mPreviousClock = SetClock(&mClock);
        SoundLibraryParams params;
        // With no worker thread, workers and stream refills run only when a test calls
        // RunDueWorkers. Four channels is the limit the priority test fills.
        params.workerThread = false;
        params.channels = 4;
        ASSERT_EQ(mLibrary.Init(params), 0);
    }
    void TearDown() override
    {
        mLibrary.Free();
        SetClock(mPreviousClock);
    }

    /// The next frame of the mix.
    Stereo Pull(size_t frames = 1)
    {
        // Output is interleaved stereo, two values per frame. Only the last frame is returned, so
        // Pull(n) advances n frames and reports where the mix ended.
        std::vector<int16_t> out(frames * 2);
        mMixer.Mix(out.data(), frames);
        return {out[out.size() - 2], out[out.size() - 1]};
    }

    ManualClock mClock{5000};
    Clock* mPreviousClock = nullptr;
    AudioMixer mMixer;
    // Declared after mMixer, so the mixer is constructed before the library that is given it.
    TestLibrary mLibrary{mMixer};
};

ILVANE_THREADED_SUITE(SoundLibraryTest);

TEST_F(SoundLibraryTest, VolumeAndPanShapeWhatIsHeard)
{
    struct Case {
        const char* name;
        int volume;
        int pan;
        Stereo heard;
    };
    // Going by these cases, pan 50 leaves both sides full, and moving toward one side lowers only
    // the other: pan 75 halves the left, 10000 to 5000.
    const Case cases[] = {
        {"full, centre", 100, 50, {10000, 10000}},
        {"half", 50, 50, {5000, 5000}},
        {"silent", 0, 50, {0, 0}},
        {"right only", 100, 100, {0, 10000}},
        {"left only", 100, 0, {10000, 0}},
        {"a quarter right", 100, 75, {5000, 10000}},
    };
    const SoundSampleId sample = mLibrary.AddConstant(10000, 1000);
    ASSERT_TRUE(sample);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Arguments as these tests use them: sample, loop, group, a flag left true, priority,
        // volume, 44100, pan.
        const SoundChannelId channel = mLibrary.SamplePlay(sample, false, 1, true, 0, c.volume, 44100, c.pan);
        ASSERT_TRUE(channel);
        EXPECT_EQ(Pull(), c.heard);
        mLibrary.ChannelStop(channel);
        EXPECT_EQ(mLibrary.ChannelStatus(channel), kChannelNone);
    }
}

TEST_F(SoundLibraryTest, ASoundEndsUnlessItLoops)
{
    const SoundSampleId sample = mLibrary.AddConstant(8000, 4);
    const SoundChannelId once = mLibrary.SamplePlay(sample, false, 1, true, 0, 100, 44100, 50);
    const SoundChannelId looped = mLibrary.SamplePlay(sample, true, 2, true, 0, 100, 44100, 50);
    // Both channels add on frame 3 (8000 + 8000). Frames 4 to 8 follow: the four-frame sample that
    // does not loop is over, so only the looping one is heard.
    EXPECT_EQ(Pull(3), (Stereo{16000, 16000}));
    EXPECT_EQ(Pull(5), (Stereo{8000, 8000})) << "the looping one goes on alone";
    EXPECT_EQ(mLibrary.ChannelStatus(once), kChannelNone);
    EXPECT_EQ(mLibrary.ChannelStatus(looped), kChannelPlaying);
    EXPECT_EQ(mLibrary.ChannelCount(), 1u);

    // A group's volume is the volume of each of its channels.
    const SoundChannelId other = mLibrary.SamplePlay(sample, true, 3, true, 0, 100, 44100, 50);
    mLibrary.ChannelGroupSetVolume(2, 50);
    EXPECT_EQ(mLibrary.ChannelVolume(looped), 50);
    EXPECT_EQ(mLibrary.ChannelVolume(other), 100);
    // The looping channel at half volume gives 4000 and the other gives 8000, 12000 together.
    EXPECT_EQ(Pull(), (Stereo{12000, 12000}));
}

TEST_F(SoundLibraryTest, ChannelAndDevicePausesHoldTheSoundWhereItWas)
{
    const SoundSampleId sample = mLibrary.AddConstant(1000, 10);
    const SoundChannelId channel = mLibrary.SamplePlay(sample, false, 1, true, 0, 100, 44100, 50);
    // Four of the ten frames are used, so six must remain whatever pauses come between.
    Pull(4);
    mLibrary.Pause(true);
    EXPECT_EQ(Pull(20), (Stereo{0, 0}));
    EXPECT_EQ(mLibrary.ChannelStatus(channel), kChannelPlaying) << "paused with the device, not ended";
    mLibrary.ChannelPause(channel, true);
    mLibrary.Pause(false);
    EXPECT_EQ(Pull(), (Stereo{0, 0}));
    EXPECT_EQ(mLibrary.ChannelStatus(channel), kChannelPaused);
    mLibrary.ChannelPause(channel, false);
    EXPECT_EQ(Pull(6), (Stereo{1000, 1000})) << "the six frames left";
    EXPECT_EQ(Pull(), (Stereo{0, 0}));
    EXPECT_EQ(mLibrary.ChannelStatus(channel), kChannelNone);
    mLibrary.ChannelPause(channel, false);
    // Unpausing a channel that has ended gives no sound.
    EXPECT_EQ(Pull(), (Stereo{0, 0})) << "an ended channel does not start over";

    // A sample paused as a whole pauses each of its channels; unloading stops them.
    const SoundChannelId a = mLibrary.SamplePlay(sample, true, 1, true, 0, 100, 44100, 50);
    const SoundChannelId b = mLibrary.SamplePlay(sample, true, 1, true, 0, 100, 44100, 50);
    mLibrary.SamplePause(sample, true);
    EXPECT_EQ(mLibrary.ChannelStatus(a), kChannelPaused);
    EXPECT_EQ(mLibrary.ChannelStatus(b), kChannelPaused);
    mLibrary.SampleUnload(sample);
    EXPECT_EQ(mLibrary.ChannelStatus(a), kChannelNone);
    // Once unloaded, the sample id no longer plays.
    EXPECT_FALSE(mLibrary.SamplePlay(sample, false, 1, true, 0, 100, 44100, 50));
}

TEST_F(SoundLibraryTest, WithEveryChannelBusyTheLowestPriorityGives)
{
    const SoundSampleId sample = mLibrary.AddConstant(100, 100);
    std::vector<SoundChannelId> channels;
    for (int priority : {5, 1, 5, 3})
        channels.push_back(mLibrary.SamplePlay(sample, true, 1, true, priority, 100, 44100, 50));
    EXPECT_FALSE(mLibrary.SamplePlay(sample, true, 1, true, 0, 100, 44100, 50)) << "below every playing one";
    EXPECT_TRUE(mLibrary.SamplePlay(sample, true, 1, true, 2, 100, 44100, 50));
    EXPECT_EQ(mLibrary.ChannelStatus(channels[1]), kChannelNone);
    EXPECT_EQ(mLibrary.ChannelCount(), 4u);
}

TEST_F(SoundLibraryTest, AStreamDecodesAsItPlays)
{
    // The ring holds half a second (22050 frames); the source is longer, so it is refilled as the mix goes on.
    const SoundSampleId once = mLibrary.AddStreamSample(
        MakePcmFormat(1, 44100, 16), [] { return std::make_unique<Ramp>(30000); }, 1);
    ASSERT_TRUE(once);
    const SoundChannelId channel = mLibrary.SamplePlay(once, false, 1, true, 0, 100, 44100, 50);
    // The ring holds 22050 frames; after 20000, RunDueWorkers refills it so frames up to 30000 can
    // follow.
    EXPECT_EQ(Pull(20000).left, 20000);
    mLibrary.RunDueWorkers();
    EXPECT_EQ(Pull(9999).left, 29999);
    mLibrary.RunDueWorkers();
    EXPECT_EQ(Pull(1).left, 30000);
    EXPECT_EQ(Pull(100).left, 0) << "silence after the end, nothing stale";
    mLibrary.RunDueWorkers();
    // The channel's end is checked after a worker pass.
    EXPECT_EQ(mLibrary.ChannelStatus(channel), kChannelNone);

    // A looping stream starts over; each channel reads the stream on its own.
    const SoundSampleId looped = mLibrary.AddStreamSample(
        MakePcmFormat(1, 44100, 16), [] { return std::make_unique<Ramp>(1000); }, 1);
    const SoundChannelId a = mLibrary.SamplePlay(looped, true, 1, true, 0, 100, 44100, 50);
    // After 2500 frames of a 1000-frame loop, the value is (2500 - 1) % 1000 + 1 = 500.
    EXPECT_EQ(Pull(2500).left, 500);
    const SoundChannelId b = mLibrary.SamplePlay(looped, true, 1, true, 0, 100, 44100, 50);
    for (int i = 0; i < 10; ++i) {
        mLibrary.RunDueWorkers();
        Pull(5000);
    }
    // a has played 2500 + 50000 + 1 = 52501 frames and b 50001; centred mono channels add, 501 + 1
    // = 502.
    EXPECT_EQ(Pull(1).left, (52501 - 1) % 1000 + 1 + (50001 - 1) % 1000 + 1);
    EXPECT_EQ(mLibrary.ChannelStatus(a), kChannelPlaying);
    EXPECT_EQ(mLibrary.ChannelStatus(b), kChannelPlaying);
}

TEST_F(SoundLibraryTest, AStreamLoadedAheadPlaysTheSameSoundFromTheReadingThatLoadedIt)
{
    // The last frame of each pull, the stream refilled between pulls; the channel is stopped after.
    const auto listen = [this](SoundSampleId sample, bool loop) {
        const SoundChannelId channel = mLibrary.SamplePlay(sample, loop, 1, true, 0, 100, 44100, 50);
        std::vector<int> heard;
        // 35000 frames in all. A looping ramp of 30000 ends on (35000 - 1) % 30000 + 1 = 5000, and
        // one of 1000 ends on 1000; ramps that do not loop are silent by then.
        for (const size_t frames : {500, 6500, 7000, 7000, 7000, 7000}) {
            heard.push_back(Pull(frames).left);
            mLibrary.RunDueWorkers();
        }
        mLibrary.ChannelStop(channel);
        return heard;
    };
    // Ramps longer and shorter than the half-second ring, once and looping.
    for (const int frames : {30000, 1000}) {
        for (const bool loop : {false, true}) {
            SCOPED_TRACE(std::to_string(frames) + (loop ? " frames, looping" : " frames, once"));
            int opened = 0;
            const auto open = [&opened, frames] {
                ++opened;
                return std::make_unique<Ramp>(frames);
            };
            const SoundSampleId plain = mLibrary.AddStreamSample(MakePcmFormat(1, 44100, 16), open, 1);
            const std::vector<int> expected = listen(plain, loop);
            EXPECT_EQ(expected.front(), 500);
            EXPECT_EQ(expected.back(), loop ? (35000 - 1) % frames + 1 : 0);

            opened = 0;
            const SoundSampleId primed = mLibrary.AddStreamSample(
                MakePcmFormat(1, 44100, 16), open, 1, TestLibrary::PrimeStream(std::make_unique<Ramp>(frames)));
            EXPECT_EQ(listen(primed, loop), expected);
            EXPECT_EQ(opened, 0) << "the first channel plays the reading that loaded the sample";
            EXPECT_EQ(listen(primed, loop), expected) << "a later channel opens a reading of its own";
            EXPECT_EQ(opened, 1);
        }
    }
}

struct WorkerLog {
    SoundLibrary* library = nullptr;
    int calls = 0;
    int stopAfter = 0;
};

void CountingWorker(SoundChannelId channel, void* argument)
{
    auto& log = *static_cast<WorkerLog*>(argument);
    // On its stopAfter-th call the worker clears its own worker, so no further calls follow.
    if (++log.calls == log.stopAfter)
        log.library->ChannelSetWorker(channel, nullptr, nullptr, 0);
}

TEST_F(SoundLibraryTest, WorkersRunOncePerPeriodOfTheProcessClock)
{
    const SoundSampleId sample = mLibrary.AddConstant(100, 100);
    const SoundChannelId channel = mLibrary.SamplePlay(sample, true, 1, true, 0, 100, 44100, 50);
    WorkerLog log{&mLibrary, 0, 5};
    mLibrary.ChannelSetWorker(channel, &CountingWorker, &log, 50);
    // The period is 50: 49 is not yet due. The next 1 makes one call, and 150 more passes three
    // periods, making four calls.
    mClock.Advance(49);
    mLibrary.RunDueWorkers();
    EXPECT_EQ(log.calls, 0);
    mClock.Advance(1);
    mLibrary.RunDueWorkers();
    EXPECT_EQ(log.calls, 1);
    mClock.Advance(150);
    mLibrary.RunDueWorkers();
    EXPECT_EQ(log.calls, 4) << "each period passed counts";
    mClock.Advance(500);
    mLibrary.RunDueWorkers();
    EXPECT_EQ(log.calls, 5) << "the worker removed itself";
}

struct Signal {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
};

void SignallingWorker(SoundChannelId, void* argument)
{
    auto& signal = *static_cast<Signal*>(argument);
    const std::lock_guard lock(signal.mutex);
    ++signal.calls;
    signal.changed.notify_all();
}

TEST_F(SoundLibraryTest, TheLibrarysOwnThreadRunsTheWorkersUntilItIsFreed)
{
    // Default params, so this library runs its own worker thread; the fixture's manual clock is
    // still the process clock that thread reads.
    AudioMixer mixer;
    TestLibrary threaded(mixer);
    SoundLibraryParams params;
    ASSERT_EQ(threaded.Init(params), 0);
    const SoundChannelId channel =
        threaded.SamplePlay(threaded.AddConstant(100, 100), true, 1, true, 0, 100, 44100, 50);
    Signal signal;
    threaded.ChannelSetWorker(channel, &SignallingWorker, &signal, 50);
    mClock.Advance(50);
    {
        std::unique_lock lock(signal.mutex);
        // The wait gives up after 30 seconds, so a thread that never runs fails the test instead
        // of hanging it.
        ASSERT_TRUE(signal.changed.wait_for(lock, std::chrono::seconds(30), [&] { return signal.calls > 0; }))
            << "the worker thread never ran the due worker";
    }
    // The count is read after Free, when the thread no longer runs workers.
    threaded.Free();
    const std::lock_guard lock(signal.mutex);
    EXPECT_EQ(signal.calls, 1) << "once for the one period passed";
}

TEST_F(SoundLibraryTest, SampleFilesDecodeAsWavOrOggVorbis)
{
    // The process id in the name keeps separate test processes from sharing a file.
    const std::string wav = ::testing::TempDir() + "sound-library-" + std::to_string(getpid()) + ".wav";
    SoundTest::WriteBytes(wav, SoundTest::MakeWav(1, 22050, 16, SoundTest::Samples16({1, 2, 3})));
    const std::string broken = wav + ".broken";
    // A RIFF header cut short at six bytes must be refused.
    SoundTest::WriteBytes(broken, SoundTest::Bytes{'R', 'I', 'F', 'F', 0, 0});
    EXPECT_TRUE(mLibrary.SampleLoadFile(wav.c_str(), nullptr));
    EXPECT_TRUE(mLibrary.SampleLoadFile(ILVANE_TEST_DATA "/sound/tone441.ogg", nullptr));
    EXPECT_FALSE(mLibrary.SampleLoadFile(broken.c_str(), nullptr));
    std::remove(wav.c_str());
    std::remove(broken.c_str());
}

TEST_F(SoundLibraryTest, NothingHappensBeforeInitOrWithUnknownHandles)
{
    AudioMixer mixer;
    TestLibrary idle(mixer);
    // A library never given Init refuses to add or load, and reports no status for any channel.
    EXPECT_FALSE(idle.AddConstant(1, 10));
    EXPECT_FALSE(idle.SampleLoadFile("missing.wav", nullptr));
    EXPECT_EQ(idle.ChannelStatus(SoundChannelId{7}), kChannelNone);
    EXPECT_FALSE(mLibrary.SampleLoadFile("no such file.wav", nullptr));
    EXPECT_FALSE(mLibrary.SamplePlay(SoundSampleId{}, false, 1, true, 0, 100, 44100, 50));
    mLibrary.ChannelStop(SoundChannelId{12345});
    mLibrary.ChannelSetVolume(SoundChannelId{12345}, 10);
    EXPECT_EQ(mLibrary.ChannelCount(), 0u);
}

} // namespace

// The registry of named sounds against the game's sound library, through the calls it makes: group numbers,
// counted pauses, the channels actors own, a sound that cannot load, and a machine without a sound device.
#include "engine/TMSoundManager.h"

#include "engine/EngineLog.h"
#include "engine/TMSound.h"
#include "engine/TMSoundChannel.h"
#include "platform/log/Log.h"
#include "tests/SuiteLabels.h"
#include "tests/engine/ContentWarningLog.h"
#include "tests/engine/SoundTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using SoundTest::SoundFixture;
using SoundCalls = std::vector<std::string>;

// Five sounds in three groups (ui, game, book), with pour looping. broken points to a file the
// fixture lacks, to exercise a failed load.
constexpr const char* kSounds = R"(<root><sounds>
    <sound name="click" group="ui" path="snd\click.wav"/>
    <sound name="pour" group="game" path="snd\pour.wav" loop="true"/>
    <sound name="bell" group="game" path="snd\bell.wav"/>
    <sound name="page" group="book" path="snd\page.ogg"/>
    <sound name="broken" group="ui" path="missing.wav"/>
</sounds></root>)";

class TMSoundManagerTest : public SoundFixture {
protected:
    // A second call replaces the loaded sounds, as the failed-load test shows.
    void Load(const char* xml = kSounds)
    {
        ASSERT_TRUE(mDocument.load_string(xml));
        mSounds.Load(mDocument.child("root"));
    }

    /// The sample of the named sound, as the number the calls show.
    std::string SampleOf(const char* name) { return std::to_string(mSounds.Find(name)->GetSample().value); }

    pugi::xml_document mDocument;
    TMSoundManager mSounds;
};

ILVANE_THREADED_SUITE(TMSoundManagerTest);

// Groups number from 1 in order of first appearance, ui = 1, game = 2, book = 3; an unknown name
// gives 0.
TEST_F(TMSoundManagerTest, GroupsAreNumberedInTheOrderTheyFirstAppear)
{
    Start();
    Load();
    EXPECT_EQ(mSounds.GetGroupId("ui"), 1);
    EXPECT_EQ(mSounds.GetGroupId("game"), 2);
    EXPECT_EQ(mSounds.GetGroupId("book"), 3);
    EXPECT_EQ(mSounds.GetGroupId("other"), 0);
    EXPECT_TRUE(mSounds.Find("pour")->IsLooping());
    EXPECT_FALSE(mSounds.Find("bell")->IsLooping());

    // TakeCalls drains the recorded calls, so the next check sees only what follows.
    mLibrary.TakeCalls();
    mSounds.SoundSetEffectsVolume(40);
    // A volume change reaches every group, in order 3, 2, 1.
    EXPECT_EQ(mLibrary.TakeCalls(),
              (SoundCalls{"ChannelGroupSetVolume 3 40", "ChannelGroupSetVolume 2 40", "ChannelGroupSetVolume 1 40"}));
    mSounds.Play("click");
    // rfind(..., 0) == 0 is a prefix test: the first call must begin with this text.
    EXPECT_EQ(mLibrary.TakeCalls().at(0).rfind("SamplePlay " + SampleOf("click") + " 0 1 1 0 40 44100 50", 0), 0u)
        << "once, in its group, at the effects volume, centred";
    mSounds.SoundSetEffectsVolume(100);
}

TEST_F(TMSoundManagerTest, PlayingNothingOrAnUnknownNameMakesNoCall)
{
    Start();
    Load();
    mLibrary.TakeCalls();
    mSounds.Play("");
    mSounds.Play("nope");
    EXPECT_TRUE(mLibrary.TakeCalls().empty());
    // An unknown name also yields no channel.
    EXPECT_EQ(mSounds.CreateChannel("nope"), nullptr);
}

TEST_F(TMSoundManagerTest, ANameTheLoadedSoundsLackIsAContentWarningOnce)
{
    std::vector<std::string> warnings;
    // Only content-area warnings are kept. The sound that fails to load warns on Load, so the list
    // is cleared after it.
    const auto previous =
        Platform::SetLogSink([&warnings](Platform::LogLevel level, const char* area, const std::string& text) {
            if (level == Platform::LogLevel::Warning && std::string(area) == kContentLogArea)
                warnings.push_back(text);
        });
    Start();
    mSounds.Play("nope");
    EXPECT_TRUE(warnings.empty()) << "no sounds loaded yet: nothing to miss from";
    Load();
    warnings.clear(); // the sound that cannot load
    // "nope" goes through Play, CreateChannel and Play again, yet warns only once; a known name
    // and an empty one warn nothing.
    mSounds.Play("nope");
    EXPECT_EQ(mSounds.CreateChannel("nope"), nullptr);
    mSounds.Play("nope");
    mSounds.Play("bell");
    mSounds.Play("");
    Platform::SetLogSink(previous);
    EXPECT_EQ(warnings, std::vector<std::string>{"sound \"nope\" is not in cfg\\cfg.xml; it is not played"});
}

TEST_F(TMSoundManagerTest, GroupAndSoundPausesAreCounted)
{
    Start();
    Load();
    const std::string pour = SampleOf("pour");
    const std::string bell = SampleOf("bell");
    mLibrary.TakeCalls();
    // Pauses are counted per group. Two pauses send one pause call per sound (bell, then pour),
    // and one resume leaves the count at 1, so nothing is unpaused.
    mSounds.PauseGroup("game");
    mSounds.PauseGroup("game");
    EXPECT_EQ(mLibrary.TakeCalls(), (SoundCalls{"SamplePause " + bell + " 1", "SamplePause " + pour + " 1"}));
    mSounds.ResumeGroup("game");
    EXPECT_TRUE(mLibrary.TakeCalls().empty()) << "one resume of two pauses keeps both paused";
    // PauseAll and ResumeAll do not reach pour, because its group's own pause is still counted.
    mSounds.PauseAll();
    mSounds.ResumeAll();
    for (const std::string& call : mLibrary.TakeCalls())
        EXPECT_EQ(call.find(" " + pour + " "), std::string::npos) << call;
    mSounds.ResumeGroup("game");
    EXPECT_EQ(mLibrary.TakeCalls(), (SoundCalls{"SamplePause " + bell + " 0", "SamplePause " + pour + " 0"}));
    // An unknown group makes no call.
    mSounds.PauseGroup("unknown");
    EXPECT_TRUE(mLibrary.TakeCalls().empty());
    mSounds.StopGroup("game");
    EXPECT_EQ(mLibrary.TakeCalls(), (SoundCalls{"SampleStop " + bell, "SampleStop " + pour}));
}

TEST_F(TMSoundManagerTest, AnActorsChannelPlaysAgainAfterItsPausesEnd)
{
    Start();
    Load();
    std::unique_ptr<TMSoundChannel> channel(mSounds.CreateChannel("pour"));
    ASSERT_NE(channel, nullptr);
    channel->Play();
    const Platform::SoundChannelId id = channel->GetChannel();
    ASSERT_TRUE(id);
    EXPECT_EQ(mLibrary.ChannelStatus(id), Platform::kChannelPlaying);
    // A channel counts pauses too: after two pauses, one resume leaves it paused and the second
    // lets it play.
    channel->Pause();
    channel->Pause();
    channel->Resume();
    EXPECT_EQ(mLibrary.ChannelStatus(id), Platform::kChannelPaused);
    channel->Resume();
    EXPECT_EQ(mLibrary.ChannelStatus(id), Platform::kChannelPlaying);
    // Play on a channel still sounding keeps the same channel id.
    channel->Play();
    EXPECT_EQ(channel->GetChannel(), id) << "a sounding channel is started, not played again";
    // Destroying the channel stops its library channel.
    channel.reset();
    EXPECT_EQ(mLibrary.ChannelStatus(id), Platform::kChannelNone) << "the owner's end stops it";
}

TEST_F(TMSoundManagerTest, ASoundThatCannotLoadStaysSilentAndAReplacedOneIsFreed)
{
    std::optional<EngineTest::ContentWarningLog> warnings(std::in_place);
    Start();
    Load();
    // A failed load leaves an empty sample. Play still issues SamplePlay with sample 0, but no
    // channel opens.
    EXPECT_FALSE(mSounds.Find("broken")->GetSample());
    EXPECT_TRUE(warnings->Has("sound missing.wav: not loaded; it stays silent"));
    mLibrary.TakeCalls();
    mSounds.Play("broken");
    EXPECT_EQ(mLibrary.TakeCalls().at(0).substr(0, 13), "SamplePlay 0 ");
    EXPECT_EQ(mLibrary.ChannelCount(), 0u);

    const std::string old = SampleOf("click");
    // Reloading click unloads its old sample. Group numbers persist across loads: book, seen
    // before, is still 3.
    Load(R"(<root><sounds><sound name="click" group="book" path="snd\click2.wav"/></sounds></root>)");
    const SoundCalls calls = mLibrary.TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SampleUnload " + old), calls.end());
    EXPECT_EQ(mSounds.Find("click")->GetGroup(), 3);
    // The warning capture ends before Clear, which forgets every sound and every group number.
    warnings.reset();

    mSounds.Clear();
    EXPECT_EQ(mSounds.Find("pour"), nullptr);
    EXPECT_EQ(mSounds.GetGroupId("ui"), 0);
}

TEST_F(TMSoundManagerTest, WithoutADeviceEverythingIsSilent)
{
    // With no device, names still load, but no call reaches the library and no channel is created.
    mLibrary.mDevices = 0;
    Start();
    EXPECT_FALSE(mDevice->IsAvailable());
    Load();
    ASSERT_NE(mSounds.Find("click"), nullptr) << "the names are still known";
    mSounds.Play("click");
    mSounds.PauseGroup("ui");
    mSounds.SoundSetEffectsVolume(10);
    EXPECT_EQ(mSounds.CreateChannel("pour"), nullptr);
    EXPECT_TRUE(mLibrary.TakeCalls().empty());
    mSounds.SoundSetEffectsVolume(100);
}

} // namespace

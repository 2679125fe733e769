// Music streams with their cross-fade, the fade workers fired by hand on the manual clock: 20 steps in, 20 out,
// then the old stream's sample unloaded; a quick switch away and back; the music list's stops.
#include "engine/TMMusicPlayer.h"

#include "tests/SuiteLabels.h"
#include "tests/engine/ContentWarningLog.h"
#include "tests/engine/SoundTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using SoundTest::SoundFixture;

// Play and Prepare look streams up by these names, and the paths reach the sound library as
// written.
constexpr const char* kMusic = R"(<root><music>
    <stream name="menu" path="music\menu.ogg"/>
    <stream name="cafe" path="music\cafe.ogg"/>
</music></root>)";

// Every test starts from a player loaded with kMusic, and VolumeOf reads the volume the sound
// library holds for a stream's current channel.
class TMMusicPlayerTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        Start();
        ASSERT_TRUE(mDocument.load_string(kMusic));
        ASSERT_TRUE(mMusic.Load(mDocument.child("root")));
    }

    int VolumeOf(const std::string& stream) { return mLibrary.ChannelVolume(mMusic.GetChannel(stream)); }

    pugi::xml_document mDocument;
    TMMusicPlayer mMusic;
};

ILVANE_THREADED_SUITE(TMMusicPlayerTest);

TEST_F(TMMusicPlayerTest, SwitchingFadesTheNewStreamInAndTheOldOneOutAndUnloadsIt)
{
    // The music volume is the fade-in target, so with 20 steps of 50 ms each step adds 80 / 20 =
    // 4.
    mMusic.SoundSetMusicVolume(80);
    mMusic.Play("menu");
    const Platform::SoundChannelId menu = mMusic.GetChannel("menu");
    ASSERT_TRUE(menu);
    // A newly played stream starts silent and is raised only by the fade ticks.
    EXPECT_EQ(VolumeOf("menu"), 0);
    std::vector<int> steps;
    for (int i = 0; i < 21; ++i) {
        Tick(50);
        steps.push_back(VolumeOf("menu"));
    }
    // The steps run 4, 8, … 40 at the tenth tick and 80 at the twentieth, and later ticks hold at
    // 80.
    EXPECT_EQ(steps[0], 4);
    EXPECT_NEAR(steps[9], 40, 1);
    EXPECT_EQ(steps[19], 80) << "full after 20 steps";
    EXPECT_EQ(steps[20], 80);

    mMusic.SoundSetMusicVolume(100);
    EXPECT_EQ(VolumeOf("menu"), 100) << "the music group takes the new volume at once";
    const Platform::SoundSampleId menuSample = mMusic.GetSample("menu");
    // The recorded calls are drained so that the later search sees only calls made by the switch.
    mLibrary.TakeCalls();
    mMusic.Play("cafe");
    const Platform::SoundChannelId cafe = mMusic.GetChannel("cafe");
    // The fade-in reaches 100 after 20 ticks (1 s), while the fade-out steps every 100 ms at 5
    // each: 50 after 1 s, 5 after 1.95 s, and the channel ends after 2.05 s.
    Tick(50, 20);
    EXPECT_EQ(VolumeOf("cafe"), 100) << "in after 1 s";
    EXPECT_NEAR(mLibrary.ChannelVolume(menu), 50, 1) << "half way out";
    Tick(50, 19);
    EXPECT_NEAR(mLibrary.ChannelVolume(menu), 5, 1);
    EXPECT_EQ(mLibrary.ChannelStatus(menu), Platform::kChannelPlaying);
    Tick(50, 2);
    EXPECT_EQ(mLibrary.ChannelStatus(menu), Platform::kChannelNone) << "out after 20 steps of 100 ms";
    EXPECT_FALSE(mMusic.GetSample("menu"));
    const auto calls = mLibrary.TakeCalls();
    // The unload call must name the sample id read before the switch.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SampleUnload " + std::to_string(menuSample.value)), calls.end());
    EXPECT_EQ(mLibrary.ChannelStatus(cafe), Platform::kChannelPlaying);

    // Playing the current stream or a name outside the list makes no library call at all.
    mMusic.Play("cafe");
    mMusic.Play("unknown");
    EXPECT_TRUE(mLibrary.TakeCalls().empty()) << "the current name or an unknown one changes nothing";
    EXPECT_EQ(mMusic.GetCurrentName(), "cafe");

    // The menu sample was unloaded after its fade-out, so playing it again loads it again.
    mMusic.Play("menu");
    EXPECT_TRUE(mMusic.GetSample("menu")) << "played again, loaded again";
}

TEST_F(TMMusicPlayerTest, SwitchingAwayAndBackQuicklyKeepsTheNewChannel)
{
    // Switching back within 250 ms leaves the first menu channel still fading out, so menu gets a
    // second channel.
    mMusic.Play("menu");
    Tick(50, 20);
    const Platform::SoundChannelId first = mMusic.GetChannel("menu");
    mMusic.Play("cafe");
    Tick(50, 5);
    mMusic.Play("menu");
    const Platform::SoundChannelId second = mMusic.GetChannel("menu");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // 60 ticks of 50 ms (3 s) outlast every fade started above.
    Tick(50, 60);
    EXPECT_EQ(mLibrary.ChannelStatus(first), Platform::kChannelNone) << "the old fade ended its own channel";
    EXPECT_EQ(mLibrary.ChannelStatus(second), Platform::kChannelPlaying);
    EXPECT_EQ(VolumeOf("menu"), 100);
    // The finished fade-out of the first channel leaves in place the sample that the second
    // channel plays.
    EXPECT_TRUE(mMusic.GetSample("menu")) << "its sample is still in use";
    EXPECT_FALSE(mMusic.GetSample("cafe"));

    // Pause and resume act on the channel of the current stream.
    mMusic.PauseCurrent();
    EXPECT_EQ(mLibrary.ChannelStatus(second), Platform::kChannelPaused);
    mMusic.ResumeCurrent();
    EXPECT_EQ(mLibrary.ChannelStatus(second), Platform::kChannelPlaying);
}

TEST_F(TMMusicPlayerTest, AStreamPreparedOnAnotherThreadPlaysWithoutLoadingAgain)
{
    // Prepare runs on another thread while the fade ticks go on in this one.
    mMusic.Play("menu");
    Tick(50, 5);
    mLibrary.TakeCalls();
    // A level's loading thread prepares its music while the menu's fade goes on.
    std::thread loader([this] {
        mMusic.Prepare("cafe");
        mMusic.Prepare("menu");
        mMusic.Prepare("unknown");
    });
    Tick(50, 10);
    loader.join();
    const auto prepared = mLibrary.TakeCalls();
    // Only "cafe" is loaded: "menu" is already playing and "unknown" is not in the list.
    ASSERT_EQ(prepared.size(), 1u) << "the playing stream and an unknown name load nothing";
    // rfind with position 0 checks only the prefix, because the sample id after the arrow varies.
    EXPECT_EQ(prepared[0].rfind("SampleLoadFile music\\cafe.ogg stream -> ", 0), 0u) << prepared[0];
    const Platform::SoundSampleId sample = mMusic.GetSample("cafe");
    ASSERT_TRUE(sample);
    EXPECT_EQ(mMusic.GetCurrentName(), "menu") << "preparing plays nothing";
    EXPECT_FALSE(mMusic.GetChannel("cafe"));

    mMusic.Prepare("cafe");
    EXPECT_TRUE(mLibrary.TakeCalls().empty()) << "prepared once";
    // Play reuses the prepared sample, so no SampleLoadFile call may follow.
    mMusic.Play("cafe");
    EXPECT_EQ(mMusic.GetSample("cafe"), sample);
    for (const std::string& call : mLibrary.TakeCalls())
        EXPECT_EQ(call.rfind("SampleLoadFile", 0), std::string::npos) << call;
    Tick(50, 20);
    EXPECT_EQ(VolumeOf("cafe"), 100) << "faded in as a stream loaded by Play";
}

TEST_F(TMMusicPlayerTest, APlayerDeletedMidFadeLeavesNoWorkerBehind)
{
    // The test runs twice: once with the sound device kept, and once with it deleted before the
    // player.
    for (const bool deviceGone : {false, true}) {
        SCOPED_TRACE(deviceGone ? "the device deleted first" : "the device still there");
        auto music = std::make_unique<TMMusicPlayer>();
        ASSERT_TRUE(music->Load(mDocument.child("root")));
        music->Play("menu");
        Tick(50, 20);
        music->Play("cafe");
        Tick(50, 3);
        const Platform::SoundChannelId cafe = music->GetChannel("cafe");
        ASSERT_TRUE(cafe);
        const int volume = mLibrary.ChannelVolume(cafe);
        if (deviceGone) {
            // The global pointer is cleared before the device is deleted, so nothing reaches the
            // freed device through it.
            gSoundDevice = nullptr;
            delete mDevice;
            mDevice = nullptr;
        }
        // The player is destroyed while both the fade-in of cafe and the fade-out of menu are
        // still running.
        music.reset(); // neither fade may run on the deleted player
        Tick(50, 40);
        // The volume is compared only while the device still exists, since without it there is no
        // channel volume to read.
        if (!deviceGone) {
            EXPECT_EQ(mLibrary.ChannelVolume(cafe), volume) << "the fade in stopped with the player";
        }
    }
}

// Load stops at the first stream that lacks a name or a path, or that repeats a name. The entries
// before it stay known and later ones are lost, Load returns false, and exactly one warning is
// written.
TEST_F(TMMusicPlayerTest, TheListStopsAtAMissingOrRepeatedName)
{
    struct Case {
        const char* name;
        const char* xml;
        std::vector<std::string> known;
        const char* warning;
    };
    constexpr const char* kNoName = "music stream without a name or a path: the music list ends there";
    const Case cases[] = {
        {"no name",
         R"(<root><music><stream name="a" path="a.ogg"/><stream path="b.ogg"/>
                       <stream name="c" path="c.ogg"/></music></root>)",
         {"a"},
         kNoName},
        {"no path", R"(<root><music><stream name="a"/><stream name="c" path="c.ogg"/></music></root>)", {}, kNoName},
        {"twice",
         R"(<root><music><stream name="a" path="a.ogg"/><stream name="a" path="x.ogg"/>
                     <stream name="c" path="c.ogg"/></music></root>)",
         {"a"},
         "music stream <a> given twice: the music list ends there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(c.xml));
        TMMusicPlayer music;
        EngineTest::ContentWarningLog warnings;
        EXPECT_FALSE(music.Load(document.child("root")));
        EXPECT_EQ(warnings.Lines(), std::vector<std::string>{c.warning});
        for (const char* name : {"a", "c"}) {
            const bool known = std::find(c.known.begin(), c.known.end(), name) != c.known.end();
            // Play on a name that Load never kept leaves the current name unchanged, so the
            // current name matches only for the known names.
            music.Play(name);
            EXPECT_EQ(music.GetCurrentName() == name, known) << name;
        }
    }
}

} // namespace

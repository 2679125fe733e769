// The settings dialog with clicks on its sliders, boxes and buttons on the real loop step: what is heard while it
// is open, what cancel and other closing controls bring back, what apply stores in pref.dat, and a player file
// whose settings are out of range.
#include "game/TMBoard_Options.h"

#include "engine/TMCheckBox.h"
#include "engine/TMMusicPlayer.h"
#include "engine/TMSlider.h"
#include "engine/TMSoundManager.h"
#include "tests/SuiteLabels.h"
#include "tests/game/ScreenTestKit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace GameTest;

// Each case stores the settings first, then loads the screens and opens the dialog through a real
// loop step.
class TMBoard_OptionsTest : public ScreenFixture {
protected:
    /// The player file's settings before the game starts.
    void StoreSettings(int effects, int music, bool muted)
    {
        // The values go into the player file before the screens load, so the dialog reads them
        // when it opens.
        PrefHeader& header = mGame->GetPref().GetHeader();
        header.effectsVolume = effects;
        header.musicVolume = music;
        header.muted = muted ? 1 : 0;
        ASSERT_TRUE(mGame->GetPref().Save());
    }

    void Open()
    {
        mOptions = mGame->GetBoards().options;
        // Show alone is not enough; the visibility is checked only after one loop step.
        mOptions->Show();
        Step();
        ASSERT_TRUE(mOptions->mVisible);
    }

    /// A press on the slider's track at the value (the track is 200 wide from the dialog's x 10).
    void SetSlider(TMSlider* slider, int value)
    {
        // The track maps 0 to 100 onto 200 pixels, 2 per step, so the value 30 is clicked 60
        // pixels right of the slider's left edge and 10 below its top.
        const Pyxo::Rect bounds = slider->GetScreenBounds();
        Click({bounds.mX + value * 2, bounds.mY + 10});
        Step();
    }

    // Both read what the sound system is currently using, not the sliders' values.
    [[nodiscard]] int HeardEffects() const { return TMSoundManager::GetEffectsVolume(); }
    [[nodiscard]] int HeardMusic() const { return mGame->GetMusicPlayer()->SoundGetMusicVolume(); }

    [[nodiscard]] std::vector<uint8_t> PrefBytes() const
    {
        // The whole file as raw bytes, for checking the stored settings by offset.
        std::ifstream file(PrefPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    TMBoard_Options* mOptions = nullptr;
};

ILVANE_THREADED_SUITE(TMBoard_OptionsTest);

// Muting drops both heard volumes to 0, while the sliders keep their values. The music slider
// moved while muted is heard only after unmuting: 80.
TEST_F(TMBoard_OptionsTest, VolumesAreHeardLiveAndMutedSlidersStaySilent)
{
    StoreSettings(60, 40, false);
    LoadScreens();
    Open();
    EXPECT_EQ(mOptions->mEffectsSlider->GetMax(), 100);
    EXPECT_EQ(mOptions->mEffectsSlider->GetValue(), 60);
    EXPECT_EQ(mOptions->mMusicSlider->GetValue(), 40);
    EXPECT_FALSE(mOptions->mMuteBox->IsChecked());

    SetSlider(mOptions->mEffectsSlider, 30);
    EXPECT_EQ(HeardEffects(), 30);
    ClickWidget(mOptions->mMuteBox);
    EXPECT_TRUE(mOptions->mMuteBox->IsChecked());
    EXPECT_EQ(HeardEffects(), 0);
    EXPECT_EQ(HeardMusic(), 0);
    SetSlider(mOptions->mMusicSlider, 80);
    EXPECT_EQ(HeardMusic(), 0) << "muted: the slider's value waits";
    ClickWidget(mOptions->mMuteBox);
    EXPECT_EQ(HeardEffects(), 30);
    EXPECT_EQ(HeardMusic(), 80);
}

TEST_F(TMBoard_OptionsTest, CancelAndOtherClosingControlsBringBackWhatTheDialogOpenedWith)
{
    StoreSettings(60, 40, false);
    LoadScreens();
    // The dialog is reopened for each closing control, and each brings back 60 and 40, unmuted,
    // with nothing stored in the header.
    for (const char* closing : {"cancel", "close_x"}) {
        SCOPED_TRACE(closing);
        Open();
        SetSlider(mOptions->mEffectsSlider, 20);
        SetSlider(mOptions->mMusicSlider, 90);
        ClickWidget(mOptions->mMuteBox);
        EXPECT_EQ(HeardMusic(), 0);
        ClickWidget(mOptions->FindChild(closing));
        EXPECT_FALSE(mOptions->mVisible);
        EXPECT_EQ(HeardEffects(), 60);
        EXPECT_EQ(HeardMusic(), 40);
        EXPECT_FALSE(mOptions->IsLiveMuted());
        EXPECT_EQ(mGame->GetPref().GetHeader().effectsVolume, 60) << "nothing stored";
    }
}

// Bytes 20 to 29 hold music and effects as 4-byte little-endian numbers, then a windowed byte and
// a muted byte. Starting full-screen and unticking the box stores windowed as 1.
TEST_F(TMBoard_OptionsTest, ApplyStoresTheSettingsInThePlayerFile)
{
    StoreSettings(60, 40, false);
    mGame->mWindowedRequested = false;
    LoadScreens();
    Open();
    EXPECT_TRUE(mOptions->mFullScreenBox->IsChecked());
    SetSlider(mOptions->mEffectsSlider, 25);
    SetSlider(mOptions->mMusicSlider, 75);
    ClickWidget(mOptions->mMuteBox);
    ClickWidget(mOptions->mFullScreenBox);
    ClickWidget(mOptions->mApplyButton);

    EXPECT_FALSE(mOptions->mVisible);
    const std::vector<uint8_t> bytes = PrefBytes();
    ASSERT_GE(bytes.size(), 30u);
    const std::vector<uint8_t> settings(bytes.begin() + 20, bytes.begin() + 30);
    EXPECT_EQ(settings, (std::vector<uint8_t>{75, 0, 0, 0, 25, 0, 0, 0, 1, 1})) << "music, effects, windowed, muted";
    // The stored settings include mute, so both heard volumes are 0 after apply.
    EXPECT_EQ(HeardEffects(), 0);
    EXPECT_EQ(HeardMusic(), 0);

    // Opened again, the dialog shows what was stored.
    Open();
    EXPECT_EQ(mOptions->mEffectsSlider->GetValue(), 25);
    EXPECT_TRUE(mOptions->mMuteBox->IsChecked());
    EXPECT_FALSE(mOptions->mFullScreenBox->IsChecked());
}

// The stored volumes are applied, then the hidden dialog's sliders are changed directly; the next
// step must not pass 5 and 7 on to the sound system.
TEST_F(TMBoard_OptionsTest, AHiddenDialogLeavesTheVolumesAlone)
{
    StoreSettings(60, 40, false);
    LoadScreens();
    mGame->GetPref().ApplySettings();
    mGame->GetBoards().options->mEffectsSlider->SetValue(5);
    mGame->GetBoards().options->mMusicSlider->SetValue(7);
    Step();
    EXPECT_EQ(HeardEffects(), 60);
    EXPECT_EQ(HeardMusic(), 40);
}

TEST_F(TMBoard_OptionsTest, OutOfRangeSettingsOpenWithinRangeAndApplyStoresCleanValues)
{
    LoadScreens();
    std::vector<uint8_t> bytes = PrefBytes();
    ASSERT_GE(bytes.size(), 30u);
    // Writes a 32-bit value low byte first: 250 becomes FA 00 00 00 and -3 becomes FD FF FF FF.
    const auto put = [&bytes](size_t at, int32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    };
    put(20, -3);  // music
    put(24, 250); // effects
    // A muted byte of 2, outside 0 and 1, opens with the mute box ticked.
    bytes[29] = 2;
    WriteBytes(PrefPath(), bytes);
    ASSERT_TRUE(mGame->GetPref().Load());

    Open();
    // Effects of 250 open at the maximum 100 and music of -3 opens at 0. Apply then stores these
    // in-range values and, with the box unticked, a muted byte of 0.
    EXPECT_EQ(mOptions->mEffectsSlider->GetValue(), 100);
    EXPECT_EQ(mOptions->mMusicSlider->GetValue(), 0);
    EXPECT_TRUE(mOptions->mMuteBox->IsChecked());
    ClickWidget(mOptions->mMuteBox);
    EXPECT_EQ(HeardEffects(), 100) << "nothing louder than 100";
    EXPECT_EQ(HeardMusic(), 0);
    ClickWidget(mOptions->mApplyButton);
    const std::vector<uint8_t> stored = PrefBytes();
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 20, stored.begin() + 28),
              (std::vector<uint8_t>{0, 0, 0, 0, 100, 0, 0, 0}));
    EXPECT_EQ(stored[29], 0);
}

TEST_F(TMBoard_OptionsTest, AnUnwritablePlayerFileLeavesTheSettingsAppliedForTheRun)
{
    StoreSettings(60, 40, false);
    LoadScreens();
    Open();
    SetSlider(mOptions->mEffectsSlider, 35);
    // A folder in place of the player file makes saving fail, yet apply still closes the dialog
    // and keeps 35 both in the header and in what is heard for the rest of the run.
    fs::remove(PrefPath());
    fs::create_directories(PrefPath()); // a folder where the file should be
    ClickWidget(mOptions->mApplyButton);
    EXPECT_FALSE(mOptions->mVisible);
    EXPECT_EQ(HeardEffects(), 35);
    EXPECT_EQ(mGame->GetPref().GetHeader().effectsVolume, 35);
    EXPECT_TRUE(fs::is_directory(PrefPath()));
    EXPECT_TRUE(LogHas("pref: cannot")) << "the player file's own report";
}

} // namespace

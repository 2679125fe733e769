// The escape menu over a running level: Escape opens and closes it through the focus, it holds one pause while
// open, and its commands ask the question box from inside the loop and act on the answer.
#include "game/TMBoard_EscapeMenu.h"

#include "engine/TMBoard_Game.h"
#include "engine/TMSoundChannel.h"
#include "engine/TMSoundManager.h"
#include "platform/audio/AudioMixer.h"
#include "tests/SuiteLabels.h"
#include "tests/engine/SoundTestKit.h"
#include "tests/game/FakeCafeRules.h"
#include "tests/game/ScreenTestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace GameTest;

constexpr int kEscape = 27;

class TMBoard_EscapeMenuTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The game's sounds go to a library that makes them in memory, so that what still plays can be seen.
        mPreviousLibrary = Platform::SetSoundLibrary(&mSoundLibrary);
        LoadScreens();
        WriteCafe(1);
        ASSERT_TRUE(RunLevel(1, true));
        mBoard = mGame->GetBoards().game;
        mMenu = mBoard->GetEscapeMenu();
        ASSERT_NE(mMenu, nullptr);
    }

    /// The player's Escape, which the running board has the focus for.
    void OpenWithEscape()
    {
        Key(kEscape);
        Step();
        ASSERT_TRUE(mMenu->mVisible);
        ASSERT_EQ(mManager->mFocusWidget, mMenu);
    }

    void TearDown() override
    {
        ScreenFixture::TearDown(); // the engine, and its sound device with it, goes first
        Platform::SetSoundLibrary(mPreviousLibrary);
    }

    TMBoard_Game3* mBoard = nullptr;
    TMBoard_EscapeMenu* mMenu = nullptr;
    Platform::AudioMixer mMixer;
    SoundTest::RecordingLibrary mSoundLibrary{mMixer};
    Platform::SoundLibrary* mPreviousLibrary = nullptr;
};

ILVANE_THREADED_SUITE(TMBoard_EscapeMenuTest);

TEST_F(TMBoard_EscapeMenuTest, EscapeOpensAndClosesTheMenuWithOnePause)
{
    OpenWithEscape();
    EXPECT_EQ(mBoard->mPauseCount, 1);
    mMenu->Show(); // the HUD's menu button with the menu open
    EXPECT_EQ(mBoard->mPauseCount, 1) << "a second Show pauses no further";

    Key(kEscape);
    Step();
    EXPECT_FALSE(mMenu->mVisible);
    EXPECT_EQ(mBoard->mPauseCount, 0);
    mMenu->Hide(); // the closed menu hidden again
    EXPECT_EQ(mBoard->mPauseCount, 0);

    mBoard->Pause(); // another screen's pause survives the menu
    OpenWithEscape();
    ClickWidget(mMenu->mResumeButton);
    EXPECT_FALSE(mMenu->mVisible);
    EXPECT_EQ(mBoard->mPauseCount, 1);
    mBoard->Resume();
}

TEST_F(TMBoard_EscapeMenuTest, NoToLeavingKeepsTheMenuOpenAndTheLevelPaused)
{
    OpenWithEscape();
    AnswerNextQuestion(kNo);
    ClickWidget(mMenu->mQuitButton);
    EXPECT_TRUE(mMenu->mVisible);
    EXPECT_EQ(mBoard->mPauseCount, 1);
    EXPECT_TRUE(mBoard->mRunning);
}

TEST_F(TMBoard_EscapeMenuTest, YesToLeavingStopsTheLevelAndItsSoundsAndShowsTheMainMenu)
{
    // A looping sound of the level, as an actor plays it.
    pugi::xml_document sounds;
    ASSERT_TRUE(sounds.load_string(
        R"(<root><sounds><sound name="pour" group="game" path="snd\pour.wav" loop="true"/></sounds></root>)"));
    mGame->GetSoundRegistry()->Load(sounds.child("root"));
    const std::unique_ptr<TMSoundChannel> pour(mGame->GetSoundRegistry()->CreateChannel("pour"));
    ASSERT_NE(pour, nullptr);
    pour->Play();
    ASSERT_EQ(mSoundLibrary.ChannelStatus(pour->GetChannel()), Platform::kChannelPlaying);

    OpenWithEscape();
    AnswerNextQuestion(kYes);
    ClickWidget(mMenu->mQuitButton);
    EXPECT_FALSE(mMenu->mVisible);
    EXPECT_FALSE(mBoard->mRunning);
    EXPECT_FALSE(mBoard->mVisible);
    EXPECT_TRUE(mGame->GetBoards().mainMenu->mVisible);
    EXPECT_EQ(mBoard->mPauseCount, 0);
    EXPECT_EQ(mSoundLibrary.ChannelStatus(pour->GetChannel()), Platform::kChannelNone)
        << "the level's sounds do not go on over the main menu";
}

TEST_F(TMBoard_EscapeMenuTest, RestartWithYesReloadsTheLevel)
{
    mBoard->AddMoney(77);
    OpenWithEscape();
    AnswerNextQuestion(kYes);
    ClickWidget(mMenu->mRestartButton);
    EXPECT_FALSE(mMenu->mVisible);
    ASSERT_TRUE(RunLevel(1, true));
    EXPECT_EQ(mBoard->mMoney, 0) << "the level started again";
    EXPECT_EQ(mBoard->mLevel, 1);
    EXPECT_TRUE(mBoard->mSurvival);
    EXPECT_EQ(mBoard->mPauseCount, 0);
}

TEST_F(TMBoard_EscapeMenuTest, SettingsShowTheOptionsOverTheMenu)
{
    OpenWithEscape();
    ClickWidget(mMenu->mSettingsButton);
    EXPECT_TRUE(mGame->GetBoards().options->mVisible);
    EXPECT_TRUE(mMenu->mVisible);
    EXPECT_EQ(mBoard->mPauseCount, 1);
}

TEST_F(TMBoard_EscapeMenuTest, AMenuWithoutItsButtonsIsLoggedAndStillOpensAndCloses)
{
    const pugi::xml_document empty;
    TMBoard_EscapeMenu bare(mBoard, *mBoard, mGame, empty.root());
    EXPECT_NE(std::find_if(mLog.begin(), mLog.end(),
                           [](const std::string& line) {
                               return line.find("escape_menu: no control escape_dlg, restart, resume") !=
                                      std::string::npos;
                           }),
              mLog.end());
    bare.Show();
    EXPECT_EQ(mBoard->mPauseCount, 1);
    bare.OnControl(1); // no control matches
    bare.KeyUp(kEscape);
    EXPECT_EQ(mBoard->mPauseCount, 0);
}

/// The menu as a board makes it, on rules with no board behind them: no game board exists at all.
class EscapeMenuOnItsRulesTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartWithScreens(ScreensUi()));
        mGame->mLoadingFinishedHandled = true;
        ASSERT_TRUE(mUiText.load_string(ScreensUi().c_str()));
        const pugi::xml_node root = mUiText.child("root");
        mManager = mGame->mWidgetManager.get();
        CreateConfirmDialogs(mGame, root);
        mBoardWidget = new TMCandyWidget(nullptr);
        mManager->AddWidget(mBoardWidget); // the tree owns it
        mMenu = new TMBoard_EscapeMenu(mBoardWidget, mRules, mGame, root);
        mManager->AddWidget(mMenu);
        mManager->ApplyQueuedChanges();
        mProbe = new ScriptProbe();
        mManager->AddWidget(mProbe);
    }

    pugi::xml_document mUiText;
    FakeCafeRules mRules;
    TMCandyWidget* mBoardWidget = nullptr; // borrowed from the tree
    TMBoard_EscapeMenu* mMenu = nullptr;   // borrowed from the tree
};

ILVANE_THREADED_SUITE(EscapeMenuOnItsRulesTest);

TEST_F(EscapeMenuOnItsRulesTest, ItPausesRestartsAndLeavesTheLevelOfTheRulesItWasGiven)
{
    ASSERT_EQ(gCurrentBoard, nullptr) << "no game board to find: the menu has only its rules";
    mMenu->Show();
    mMenu->Show();
    EXPECT_EQ(mRules.HeldPauses(), 1);
    ClickWidget(mMenu->mResumeButton);
    EXPECT_FALSE(mMenu->mVisible);
    EXPECT_EQ(mRules.HeldPauses(), 0);
    EXPECT_EQ(mManager->mFocusWidget, mBoardWidget) << "the focus goes back to the board that made the menu";

    mMenu->Show();
    AnswerNextQuestion(kYes);
    ClickWidget(mMenu->mRestartButton);
    EXPECT_EQ(mRules.mRestarts, 1);
    EXPECT_EQ(mRules.mLeaves, 0);

    mMenu->Show();
    AnswerNextQuestion(kYes);
    ClickWidget(mMenu->mQuitButton);
    EXPECT_FALSE(mMenu->mVisible);
    EXPECT_EQ(mRules.mLeaves, 1);
    EXPECT_EQ(mRules.mRestarts, 1);
    EXPECT_EQ(mRules.HeldPauses(), 0) << "each open menu gave its pause back";
}

} // namespace

// The start-up splash: with the boards made on a content-loading thread and handed over, a key skips each
// picture and the menus follow the last; without pictures the menus follow at once. The menu background and the
// load screen are built from their elements.
#include "game/TMBoard_Splash.h"

#include "engine/CursorTable.h"
#include "game/TMBoard_LoadScreen.h"
#include "platform/window/WindowSystem.h"
#include "tests/SuiteLabels.h"
#include "tests/game/ScreenTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace GameTest;

/// The game run by the real Start (its boards made on the content-loading thread): once the splash shows, a key is
/// pressed for each of its pictures; the run ends when the splash has gone, or after a bound of updates.
class KeysThroughTheSplash : public Headless<TMEngine3> {
public:
    using Headless<TMEngine3>::Headless;

    void UpdateFrame() override
    {
        Headless<TMEngine3>::UpdateFrame();
        if (!mLoadingFinishedHandled || !GetBoards().splash)
            return;
        if (++mUpdates > 5000) {
            Shutdown();
        } else if (GetBoards().splash->mVisible) {
            // One key per picture: pressed when it shows.
            const int picture = GetBoards().splash->GetPictureIndex();
            if (picture != mPressedFor && GetBoards().splash->GetPictures()[static_cast<size_t>(picture)]->mVisible) {
                mPressedFor = picture;
                ++mKeys;
                Platform::PostMessage(mMainWindow, Platform::WM_KEYDOWN, ' ', 0);
                Platform::PostMessage(mMainWindow, Platform::WM_KEYUP, ' ', 0);
            }
        } else {
            Shutdown();
        }
    }

    int mUpdates = 0;
    int mPressedFor = -1;
    int mKeys = 0;
};

class TMBoard_SplashTest : public ScreenFixture {};

ILVANE_THREADED_SUITE(TMBoard_SplashTest);

TEST_F(TMBoard_SplashTest, AKeySkipsEachPictureAndTheMenusFollowTheLast)
{
    LoadScreensOnThreadAndHandOver(ScreensUi(HelpScreen(1), SplashScreen(2)));
    TMBoard_Splash* splash = mGame->GetBoards().splash;
    ASSERT_EQ(splash->GetPictures().size(), 2u) << "the frame without a picture is not one";
    EXPECT_TRUE(splash->mVisible);
    EXPECT_EQ(mManager->mFocusWidget, splash) << "the splash stands in the tree when it takes the focus";
    EXPECT_FALSE(mGame->GetCursorTable()->IsShown());
    for (int picture = 0; picture < 2; ++picture) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(splash->GetPictureIndex(), picture);
        EXPECT_TRUE(splash->GetPictures()[static_cast<size_t>(picture)]->mVisible);
        Step();
        EXPECT_EQ(splash->GetPictureIndex(), picture) << "a picture stays until it leaves or a key is pressed";
        Key(' ');
        Step();
    }
    EXPECT_FALSE(splash->mVisible);
    EXPECT_TRUE(mGame->GetBoards().menu->mVisible);
    EXPECT_TRUE(mGame->GetBoards().mainMenu->mVisible);
    EXPECT_TRUE(mGame->GetCursorTable()->IsShown());
    EXPECT_EQ(mManager->mFocusWidget, nullptr);
}

TEST_F(TMBoard_SplashTest, OnTheRealStartAKeySkipsEachPictureAndTheMenusFollowTheLast)
{
    WriteMinimalContent();
    WriteXml(mFolder / "cfg" / "loc.xml", kScreensLoc);
    WriteXml(mFolder / "cfg" / "ui.xml", ScreensUi(HelpScreen(1), SplashScreen(3)));
    WriteGameConfig(mFolder, "");
    auto& game = MakeEngine<KeysThroughTheSplash>();
    mGame = &game;
    ASSERT_EQ(InitExitCode(game), -1);
    game.Start();

    ASSERT_NE(game.GetBoards().splash, nullptr);
    EXPECT_EQ(game.mKeys, 3) << "one key for each picture";
    EXPECT_LE(game.mUpdates, 5000) << "the splash went";
    EXPECT_FALSE(game.GetBoards().splash->mVisible);
    EXPECT_EQ(game.GetBoards().splash->GetPictureIndex(), 2);
    EXPECT_TRUE(game.GetBoards().menu->mVisible);
    EXPECT_TRUE(game.GetBoards().mainMenu->mVisible);
}

TEST_F(TMBoard_SplashTest, WithoutPicturesTheMenusShowAtOnce)
{
    LoadScreensOnThreadAndHandOver(ScreensUi(HelpScreen(1), SplashScreen(0)));
    EXPECT_TRUE(mGame->GetBoards().splash->GetPictures().empty());
    EXPECT_FALSE(mGame->GetBoards().splash->mVisible);
    EXPECT_TRUE(mGame->GetBoards().menu->mVisible);
    EXPECT_TRUE(mGame->GetBoards().mainMenu->mVisible);
}

TEST_F(TMBoard_SplashTest, APictureLeavingByItselfAdvancesTheSequence)
{
    LoadScreens(ScreensUi(HelpScreen(1), SplashScreen(2)));
    TMBoard_Splash* splash = mGame->GetBoards().splash;
    splash->Show();
    ASSERT_TRUE(splash->GetPictures()[0]->mVisible);
    splash->Update();
    splash->GetPictures()[0]->SetVisible(false); // its effect faded it out
    splash->Update();
    EXPECT_EQ(splash->GetPictureIndex(), 1);
    EXPECT_TRUE(splash->GetPictures()[1]->mVisible);
    splash->Update();
    EXPECT_TRUE(splash->mVisible) << "a picture still shown holds the sequence";
    splash->GetPictures()[1]->SetVisible(false);
    splash->Update();
    EXPECT_FALSE(splash->mVisible);
    EXPECT_TRUE(mGame->GetBoards().mainMenu->mVisible);
}

TEST_F(TMBoard_SplashTest, TheMenuBackgroundAndTheLoadScreenAreBuiltFromTheirElements)
{
    LoadScreens(ScreensUi() + "");
    EXPECT_EQ(mGame->GetBoards().menu->mWidth, 800);
    EXPECT_EQ(mGame->GetBoards().loadScreen->mWidth, 800);
    mGame->ShowLoadingScreen();
    EXPECT_TRUE(mGame->GetBoards().loadScreen->mVisible);
    mGame->HideLoadingScreen();
    EXPECT_FALSE(mGame->GetBoards().loadScreen->mVisible);
}

} // namespace

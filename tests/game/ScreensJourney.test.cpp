// The whole way through the screens with the player's clicks and keys only, on the real loop step: the splash, a
// first start's profile typed in, the survival page, cafe 1, its briefing, the level running, the escape menu's
// "quit" answered yes, and the main menu again.
#include "engine/TMEditWidget.h"
#include "graphics/Font.h"
#include "tests/SuiteLabels.h"
#include "tests/game/ScreenTestKit.h"
#include "tests/game/TMBoardTestAccess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace GameTest;

/// The main menu's book: the menu buttons on the right page of its spread, the flip sprite and the cover, the
/// profile buttons and the name dialog.
std::string MainMenuBook()
{
    std::string buttons;
    int y = 20;
    for (const char* name : {"career", "survival", "scores", "settings", "help", "quit"}) {
        buttons += Button(name, 20, y);
        y += 40;
    }
    const std::string spread =
        Element("tmdialog", "left_page", 0, 0, 366, 565) + Element("tmdialog", "right_page", 366, 0, 366, 565, buttons);
    return Screen("main_menu",
                  Element("tmdialog", "main_menu_dlg", 34, 17, 732, 565, spread) +
                      R"(<element type="tmtext" name="f_pages" x="0" y="35" width="146" height="565"/>)"
                      R"(<element type="tmtext" name="f_cover" x="0" y="0" width="800" height="600"/>)" +
                      Button("profile_open", 700, 10) + Button("profile_close", 700, 10) +
                      R"(<element type="tmdialog" name="create_profile" x="200" y="200" width="400" height="200">)" +
                      Button("cancel", 100, 150) + Button("create", 200, 150) +
                      Element("tmedit", "entername_text", 10, 10, 300, 30) + "</element>");
}

/// The level's briefing card with its start button.
std::string BriefingCard()
{
    return R"(<element type="tmdialog" name="briefing_dialog" x="140" y="60" width="520" height="480">)" +
           Element("tmtext", "goal_text", 24, 262, 472, 26) + Element("tmtext", "expert_text", 24, 292, 472, 26) +
           Element("tmtext", "settings_text", 24, 326, 472, 64) + Element("tmbutton", "start", 180, 408, 160, 44) +
           "</element>";
}

/// Every character 6 pixels wide: what the name field needs to take typed letters.
class FixedFont : public Pyxo::Font {
public:
    FixedFont()
    {
        mAscent = 10;
        mHeight = 14;
    }
    FixedFont(const FixedFont&) = default;
    int StringWidth(const std::wstring& text) override { return 6 * static_cast<int>(text.size()); }
    [[nodiscard]] std::unique_ptr<Pyxo::Font> Duplicate() const override { return std::make_unique<FixedFont>(*this); }
};

class ScreensJourneyTest : public ScreenFixture {
protected:
    /// Characters as the window receives them while a key is typed.
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            Platform::PostMessage(mGame->mMainWindow, Platform::WM_CHAR, static_cast<uintptr_t>(c), 0);
        Step();
    }

    FixedFont mFont;
};

ILVANE_THREADED_SUITE(ScreensJourneyTest);

TEST_F(ScreensJourneyTest, FromTheSplashThroughASurvivalCafeAndBackToTheMainMenu)
{
    WriteCafe(1);
    LoadScreensOnThreadAndHandOver(ScreensUi(HelpScreen(1), SplashScreen(1) + BriefingCard(), MainMenuBook()));
    ASSERT_TRUE(mGame->GetPref().DeleteProfile(0)); // a first start: the player file holds no profile
    TMBoard_Splash* splash = mGame->GetBoards().splash;
    TMBoard_MainMenu* menu = mGame->GetBoards().mainMenu;
    TMBoard_Game3& board = *mGame->GetBoards().game;
    ASSERT_TRUE(splash->mVisible);

    Key(' ');
    Step();
    EXPECT_FALSE(splash->mVisible);
    EXPECT_TRUE(mGame->GetBoards().menu->mVisible);
    ASSERT_TRUE(menu->mVisible);
    ASSERT_TRUE(menu->mNameDialog->mVisible) << "a first start asks for a name";
    ASSERT_EQ(mManager->mFocusWidget, menu->mNameEdit);

    menu->mNameEdit->SetTextAttr(2, &mFont, Pyxo::Color(0, 0, 0), Pyxo::Color(255, 255, 255));
    Type(L"Mira");
    EXPECT_EQ(menu->mNameEdit->GetText(), L"Mira");
    ClickWidget(menu->mNameCreateButton);
    ASSERT_TRUE(mGame->GetPref().IsProfileLoaded());
    EXPECT_EQ(mGame->GetPref().GetProfile()->Name(), L"Mira");
    EXPECT_FALSE(menu->mNameDialog->mVisible);
    EXPECT_TRUE(menu->mMainSpread->mVisible);

    ClickWidget(menu->mSurvivalButton);
    LandPageTurn();
    TMBoard_Survival* survival = mGame->GetBoards().survival;
    ASSERT_TRUE(survival->mVisible);
    EXPECT_TRUE(survival->GetDialog()->mVisible);
    EXPECT_FALSE(menu->mVisible) << "the book turned to the survival page";
    EXPECT_FALSE(survival->mSmallPhotos[1]->mVisible) << "a new profile has only the first cafe";

    ClickWidget(survival->mSmallPhotos[0]);
    EXPECT_EQ(survival->GetSelectedCafe(), 1);
    ClickWidget(survival->mPlayButton);
    EXPECT_FALSE(survival->mVisible);
    while (board.IsWaitingForLoad() && !mGame->mLoadingThreadCompleted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a load takes long: wait, do not spin
    Step();                                                        // the loop step finishes the load on the main thread
    ASSERT_TRUE(board.mRunning);
    EXPECT_EQ(board.mLevel, 1);
    EXPECT_TRUE(board.mSurvival);

    TMBoard_Briefing* briefing = TMBoardTestAccess(board).GetBriefing();
    ASSERT_TRUE(briefing->mVisible);
    EXPECT_EQ(board.mPauseCount, 1) << "the level waits for the briefing";
    ClickWidget(briefing->mStartButton);
    EXPECT_FALSE(briefing->mVisible);
    EXPECT_EQ(board.mPauseCount, 0);
    EXPECT_EQ(mManager->mFocusWidget, &board);

    TMBoard_EscapeMenu* escape = board.GetEscapeMenu();
    Key(27);
    Step();
    ASSERT_TRUE(escape->mVisible);
    EXPECT_EQ(board.mPauseCount, 1);

    AnswerNextQuestion(kYes);
    ClickWidget(escape->mQuitButton);
    EXPECT_FALSE(escape->mVisible);
    EXPECT_FALSE(board.mRunning);
    EXPECT_FALSE(board.mVisible);
    EXPECT_EQ(board.mPauseCount, 0);
    EXPECT_TRUE(menu->mVisible);
    EXPECT_TRUE(menu->mMainSpread->mVisible);
    EXPECT_FALSE(menu->mNameDialog->mVisible);
}

} // namespace

// The help book: pages in element order, arrows disabled at both ends and off the pages, closing back to the
// escape menu over a running level (where Escape then closes the menu) or to the main menu, and its page turns on a
// loop that sleeps through what the widgets call quiet.
#include "game/TMBoard_Help.h"

#include "tests/SuiteLabels.h"
#include "tests/game/ScreenTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace GameTest;

/// A clock that takes the still screen's event waits: each wait advances it by the time the loop asked for, so the
/// loop sleeps through what the widgets call quiet as a player's does.
class HelpBookSleepClock : public Platform::ManualClock {
public:
    using ManualClock::ManualClock;
    bool AllowsStillWaits() override { return true; }
};

/// A help book of four spreads, as the menu book turns them: words on both halves, the leaf and the cover.
std::string HelpBook()
{
    std::string body;
    for (int i = 1; i <= 4; ++i) {
        const std::string words = Element("tmtext", "words", 10, 10, 200, 40);
        body += Element("tmdialog", "page_" + std::to_string(i), 34, 17, 732, 565,
                        Element("tmdialog", "left_page", 0, 0, 366, 565, words) +
                            Element("tmdialog", "right_page", 366, 0, 366, 565, words));
    }
    body += Element("tmtext", "f_pages", 0, 35, 146, 565) + Element("tmtext", "f_cover", 0, 0, 800, 600);
    body += Button("prev_btn", 100, 550) + Button("next_btn", 300, 550) + Button("close", 500, 550);
    return Screen("help", body);
}

ILVANE_THREADED_SUITE(TMBoard_HelpTest);

class TMBoard_HelpTest : public ScreenFixture {
protected:
    void ExpectArrows(bool previous, bool next)
    {
        EXPECT_EQ(!mHelp->mPrevButton->mDisabled, previous);
        EXPECT_EQ(!mHelp->mNextButton->mDisabled, next);
    }

    /// The help book open on its first page, the pointer resting on the forward arrow, on a loop that sleeps through
    /// what the widgets call quiet as a player's does.
    void SleepOnTheHelpBook()
    {
        LoadScreens(ScreensUi(HelpBook()));
        // The probe's script would keep the loop awake.
        mManager->RemoveWidget(mProbe);
        delete mProbe;
        mProbe = nullptr;
        mHelp = mGame->GetBoards().help;
        mBook = mGame->GetBoards().mainMenu;
        mBook->Show();
        mHelp->Show();
        LandPageTurn();
        ASSERT_FALSE(mBook->mVisible) << "the menu book's own screen is hidden under the help";
        mSleepClock = std::make_unique<HelpBookSleepClock>(Platform::GetTickCount());
        mPreviousClock = Platform::SetClock(mSleepClock.get());
        const Pyxo::Rect arrow = mHelp->mNextButton->GetScreenBounds();
        mOnArrow = {arrow.mX + arrow.mWidth / 2, arrow.mY + arrow.mHeight / 2};
        Platform::PostMessage(mGame->mMainWindow, Platform::WM_MOUSEMOVE, 0,
                              Platform::MakeLParam(mOnArrow.x, mOnArrow.y));
        RunFor(300);
        ASSERT_GT(mGame->mStillWaits, 0u) << "the still help book sleeps";
    }

    /// The loop's steps until `updates` more updates have passed, run or made up by a wait.
    void RunFor(uint32_t updates)
    {
        const uint32_t end = mGame->mUpdateCount + updates;
        for (int step = 0; mGame->mUpdateCount < end; ++step) {
            ASSERT_LT(step, 100000) << "the loop stopped counting updates";
            mGame->RunLoopStep(nullptr);
        }
    }

    void TearDown() override
    {
        mGame->mOnFrameDue = nullptr;
        if (mSleepClock)
            Platform::SetClock(mPreviousClock);
        ScreenFixture::TearDown();
    }

    TMBoard_Help* mHelp = nullptr;
    TMBoard_MainMenu* mBook = nullptr;
    std::unique_ptr<HelpBookSleepClock> mSleepClock;
    Platform::Clock* mPreviousClock = nullptr;
    ScreenPoint mOnArrow{0, 0};
};

TEST_F(TMBoard_HelpTest, FromTheMainMenuThreePagesTurnWithTheArrows)
{
    LoadScreens(ScreensUi(HelpScreen(3)));
    mHelp = mGame->GetBoards().help;
    ASSERT_EQ(mHelp->GetPages().size(), 3u) << "only the children named page_";
    EXPECT_EQ(mHelp->GetPages()[0], mHelp->FindChild("page_1"));
    EXPECT_EQ(mHelp->GetPageIndex(), -1);

    mGame->GetBoards().mainMenu->Show();
    mHelp->Show();
    LandPageTurn();
    EXPECT_EQ(mManager->mFocusWidget, mHelp);
    EXPECT_EQ(mHelp->GetPageIndex(), 0);
    EXPECT_FALSE(mGame->GetBoards().mainMenu->mVisible) << "the book turned to help";
    ExpectArrows(false, true);
    ClickWidget(mHelp->mNextButton);
    LandPageTurn();
    EXPECT_EQ(mHelp->GetPageIndex(), 1);
    ExpectArrows(true, true);
    ClickWidget(mHelp->mNextButton);
    LandPageTurn();
    EXPECT_EQ(mHelp->GetPageIndex(), 2);
    ExpectArrows(true, false);
    ClickWidget(mHelp->mNextButton); // disabled: nothing
    EXPECT_EQ(mHelp->GetPageIndex(), 2);
    ClickWidget(mHelp->mPrevButton);
    LandPageTurn();
    EXPECT_EQ(mHelp->GetPageIndex(), 1);

    mHelp->ShowPage(3); // past the last page
    ExpectArrows(false, false);

    ClickWidget(mHelp->mCloseButton);
    LandPageTurn();
    EXPECT_FALSE(mHelp->mVisible);
    EXPECT_TRUE(mGame->GetBoards().mainMenu->mVisible);
    EXPECT_EQ(mManager->mFocusWidget, nullptr);
}

TEST_F(TMBoard_HelpTest, OnASleepingLoopAPointerMoveIsDrawnAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(SleepOnTheHelpBook());
    // The drawn cursor follows the pointer only in drawn frames: a move on the still screen gets one at once.
    int frames = 0;
    mGame->mOnFrameDue = [&frames](bool) { ++frames; };
    Platform::PostMessage(mGame->mMainWindow, Platform::WM_MOUSEMOVE, 0, Platform::MakeLParam(20, 20));
    RunFor(3);
    EXPECT_GT(frames, 0);
}

TEST_F(TMBoard_HelpTest, AHiddenMenuBookTurningAPageIsDueOnEveryUpdate)
{
    ASSERT_NO_FATAL_FAILURE(SleepOnTheHelpBook());
    // The turn moves the help's pages while the book's own screen stays hidden: no update of it may pass unrun.
    mBook->TurnPage(mHelp->GetPages()[1], false, BookTarget::Help);
    EXPECT_EQ(mManager->QuietUpdateFrames(), 0u);
}

TEST_F(TMBoard_HelpTest, OnASleepingLoopEveryPageTurnIsDrawnWithItsLeafAndLandsInTime)
{
    ASSERT_NO_FATAL_FAILURE(SleepOnTheHelpBook());
    TMCandyWidget* leaf = mHelp->FindChild("f_pages");
    ASSERT_NE(leaf, nullptr);
    // Frames drawn while the book turns, and those that show it landed but blank.
    int leafFrames = 0;
    int blankFrames = 0;
    mGame->mOnFrameDue = [&](bool) {
        if (mBook->IsTurning()) {
            leafFrames += leaf->mVisible ? 1 : 0;
            return;
        }
        TMCandyWidget* shown = mHelp->GetPages()[static_cast<size_t>(mHelp->GetPageIndex())];
        const Pyxo::Widget* words = shown->FindChild("left_page")->FindChild("words");
        if (!shown->mVisible || (words->mWidgetFlagsMod.mRemoveFlags & Pyxo::WidgetFlags::Draw) != 0)
            ++blankFrames;
    };
    // A turn lasts 70 updates, each of which changes the picture: the frames the loop draws over it show the leaf.
    const uint32_t turnUpdates = static_cast<uint32_t>(TMBoard_MainMenu::kTurnSeconds * 100.0f + 0.5f);
    const struct {
        const char* name;
        int clicks;
    } cases[] = {{"a click", 1}, {"a second click as the first turn lands", 2}};
    int page = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFor(300); // asleep again
        leafFrames = 0;
        blankFrames = 0;
        for (int click = 0; click < c.clicks; ++click) {
            Click(mOnArrow);
            // The turn starts with the click's message and lands 0.7 s later, a few updates' leeway for the
            // frame the click comes in.
            RunFor(turnUpdates + 3);
            EXPECT_FALSE(mBook->IsTurning()) << "click " << click << ": the turn lands in time";
        }
        page += c.clicks;
        EXPECT_EQ(mHelp->GetPageIndex(), page);
        EXPECT_GE(leafFrames, c.clicks * static_cast<int>(turnUpdates) / 2) << "frames drawn with the leaf";
        EXPECT_EQ(blankFrames, 0);
    }
}

TEST_F(TMBoard_HelpTest, WithoutPagesBothArrowsAreDisabled)
{
    LoadScreens(ScreensUi(HelpScreen(0)));
    mHelp = mGame->GetBoards().help;
    mHelp->Show();
    EXPECT_TRUE(mHelp->GetPages().empty());
    EXPECT_EQ(mHelp->GetPageIndex(), 0);
    ExpectArrows(false, false);
    ClickWidget(mHelp->mCloseButton);
    LandPageTurn();
    EXPECT_TRUE(mGame->GetBoards().mainMenu->mVisible);
}

TEST_F(TMBoard_HelpTest, FromTheEscapeMenuHelpClosesBackToItAndEscapeThenClosesTheMenu)
{
    LoadScreens(ScreensUi(HelpScreen(2)));
    WriteCafe(1);
    ASSERT_TRUE(RunLevel(1, true));
    TMBoard_Game3& board = *mGame->GetBoards().game;
    mHelp = mGame->GetBoards().help;
    TMBoard_EscapeMenu* menu = board.GetEscapeMenu();
    board.KeyUp(27);
    ASSERT_TRUE(menu->mVisible);

    ClickWidget(menu->mHelpButton);
    LandPageTurn();
    EXPECT_TRUE(mHelp->mVisible);
    EXPECT_EQ(mHelp->GetPageIndex(), 0);
    ExpectArrows(false, true);
    ClickWidget(mHelp->mNextButton);
    LandPageTurn();
    EXPECT_EQ(mHelp->GetPageIndex(), 1);
    ExpectArrows(true, false);
    EXPECT_EQ(board.mPauseCount, 1);

    ClickWidget(mHelp->mCloseButton);
    LandPageTurn();
    EXPECT_FALSE(mHelp->mVisible);
    EXPECT_TRUE(menu->mVisible);
    EXPECT_TRUE(menu->GetDialog()->mVisible);
    EXPECT_FALSE(mGame->GetBoards().mainMenu->mVisible) << "back to the escape menu, not the main menu";
    EXPECT_EQ(mManager->mFocusWidget, menu);

    Key(27);
    Step();
    EXPECT_FALSE(menu->mVisible);
    EXPECT_EQ(board.mPauseCount, 0);
    EXPECT_TRUE(board.mRunning);
}

} // namespace

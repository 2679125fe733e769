// The level's briefing card over the game board: what it shows for a career day and a survival cafe (its heading
// among them), the picture's fallback, the one pause it holds, and the start button and Escape that close it.
#include "game/TMBoard_Briefing.h"

#include "engine/TMBoard_Game.h"
#include "engine/TMLocTable.h"
#include "engine/TMText.h"
#include "engine/TMTexture.h"
#include "engine/TextVars.h"
#include "engine/TextureTable.h"
#include "game/TMBoard_EscapeMenu.h"
#include "platform/window/VirtualKeys.h"
#include "shell/WidgetManager.h"
#include "tests/SuiteLabels.h"
#include "tests/game/FakeCafeRules.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/TMBoardTestAccess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace GameTest;

// The title label carries the text variables that Show fills. The picture control starts with the
// texture "none", so each case shows which picture Show gave it.
constexpr const char* kBriefingUi = R"(<root>
  <element type="tmdialog" name="briefing_dialog" x="140" y="60" width="520" height="480">
    <element type="tmtext" name="title" x="20" y="16" width="480" height="36" visible="true" label="mn04_title"/>
    <element type="tmtext" name="picture" x="24" y="66" width="200" height="150" visible="true">
      <texture id="normal" texture="none"/>
    </element>
    <element type="tmtext" name="goal_text" x="24" y="262" width="472" height="26" visible="true"/>
    <element type="tmtext" name="expert_text" x="24" y="292" width="472" height="26" visible="true"/>
    <element type="tmtext" name="settings_text" x="24" y="326" width="472" height="64" visible="true"/>
    <element type="tmbutton" name="start" x="180" y="408" width="160" height="44" visible="true"/>
  </element>
</root>)";

// Besides the career and endless texts, the table has number words only for 0, 1, 2, 3 and 7. Any
// other cafe or day number has no word and is shown as digits.
constexpr const char* kBriefingLoc = R"(<root>
  <loc id="app_title" text="Fixture Cafe"/>
  <loc id="mn04_title" text="Cafe %currentcafe%, day %currentday%"/>
  <loc id="mn04_endless_title_l02" text="Survival in the second cafe"/>
  <loc id="mn04_goal" text="Goal"/>
  <loc id="mn04_expert" text="Expert"/>
  <loc id="mn04_ready" text="Ready"/>
  <loc id="mn04_endless_goal" text="Endless goal"/>
  <loc id="mn04_endless_expert" text="Endless expert"/>
  <loc id="mn04_endless_ready" text="Endless ready"/>
  <loc id="breif_text_l07" text="Day seven"/>
  <loc id="breif_text_l36" text="A new cafe"/>
  <loc id="ebreif_text_l02" text="Second cafe, no end"/>
  <loc id="0" text="zero"/>
  <loc id="1" text="one"/>
  <loc id="2" text="two"/>
  <loc id="3" text="three"/>
  <loc id="7" text="seven"/>
</root>)";

class TMBoard_BriefingTest : public GameFixture {
protected:
    // SetUp loads the localisation, writes three 4 by 4 PNG pictures and registers them as
    // textures. It then builds the board from kBriefingUi and takes the card through the test
    // access.
    void SetUp() override
    {
        GameFixture::SetUp();
        WriteGameConfig(mFolder, "");
        WriteXml(mFolder / "cfg" / "loc.xml", kBriefingLoc);
        ASSERT_TRUE(mGame->GetLocTable()->Load());
        fs::create_directories(mFolder / "images");
        // Only these three pictures exist. A level without its own picture, such as 36, is shown
        // with briefing_00 while still naming briefing_36.
        for (const char* name : {"briefing_00", "briefing_07", "ebriefing_02"}) {
            ImageLib::Image picture(4, 4);
            ASSERT_TRUE(ImageLib::WritePNGImage((mFolder / "images" / (std::string(name) + ".png")).string(), picture));
        }
        pugi::xml_document textures;
        ASSERT_TRUE(textures.load_string(R"(<root>
            <texture id="briefing_00" file="images\briefing_00.png"/>
            <texture id="briefing_07" file="images\briefing_07.png"/>
            <texture id="ebriefing_02" file="images\ebriefing_02.png"/></root>)"));
        mGame->GetTextureTable()->Load(textures.child("root"));
        MakeGameBoard(kBriefingUi);
        mBriefing = TMBoardTestAccess(*mGameBoard).GetBriefing();
        ASSERT_NE(mBriefing, nullptr);
    }

    /// The texture record the picture control shows.
    TextureRecord* PictureRecord()
    {
        // Null-safe in the same way: a missing control, set or frame gives null.
        auto* picture = dynamic_cast<TMText*>(mBriefing->FindChild("picture"));
        TMTexture* set = picture ? picture->GetNormalTextureSet() : nullptr;
        return set && !set->mFrames.empty() ? set->mFrames.front().GetRecord() : nullptr;
    }

    // Reads a text variable that Show sets, as the wide string it holds.
    std::wstring Var(const std::string& name) { return mGame->GetTextVars()->Get(name); }

    TMBoard_Briefing* mBriefing = nullptr;
};

TEST_F(TMBoard_BriefingTest, TheCardShowsTheLevelsTextsPictureCafeAndDay)
{
    const struct {
        int level;
        bool survival;
        const char* picture;
        const char* texture; // what the picture control gets
        const wchar_t* intro;
        const wchar_t* goal;
        const wchar_t* expert;
        const wchar_t* settings;
        const wchar_t* cafe;
        const wchar_t* day;
        const wchar_t* title; // as shown, its variables filled in
    } cases[] = {
        {7, false, "briefing_07", "briefing_07", L"Day seven", L"Goal", L"Expert", L"Ready", L"one", L"seven",
         L"Cafe one, day seven"},
        // Survival: the cafe is the level itself and the day the stage reached, not the career split of level 2;
        // the card is headed with the survival cafe, not a career day.
        {2, true, "ebriefing_02", "ebriefing_02", L"Second cafe, no end", L"Endless goal", L"Endless expert",
         L"Endless ready", L"two", L"zero", L"Survival in the second cafe"},
        // The same card shown for a career day again takes back the day's heading.
        {36, false, "briefing_36", "briefing_00", L"A new cafe", L"Goal", L"Expert", L"Ready", L"three", L"one",
         L"Cafe three, day one"},
    };
    // Level and mode are set on the board directly, not loaded. Hide ends each case, so the next
    // Show opens a closed card.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        mGameBoard->mLevel = c.level;
        mGameBoard->mSurvival = c.survival;
        mBriefing->Show();
        EXPECT_TRUE(mBriefing->mVisible);
        EXPECT_EQ(mBriefing->GetPictureName(), c.picture);
        EXPECT_EQ(PictureRecord(), mGame->GetTextureTable()->Find(c.texture).GetRecord());
        EXPECT_EQ(Var("level_briefing"), c.intro);
        EXPECT_EQ(mBriefing->mGoalText->GetText(), c.goal);
        EXPECT_EQ(mBriefing->mExpertText->GetText(), c.expert);
        EXPECT_EQ(mBriefing->mSettingsText->GetText(), c.settings);
        EXPECT_EQ(Var("cafe"), c.cafe);
        EXPECT_EQ(Var("currentcafe"), c.cafe);
        EXPECT_EQ(Var("day"), c.day);
        EXPECT_EQ(Var("currentday"), c.day);
        auto* title = dynamic_cast<TMText*>(mBriefing->FindChild("title"));
        ASSERT_NE(title, nullptr);
        // The title's text is expanded on Update, so it must run after Show has set the cafe and
        // day variables.
        title->Update();
        EXPECT_EQ(title->GetExpandedText(), c.title);
        mBriefing->Hide();
    }

    // A number the localisation lacks is shown as the number.
    mGameBoard->mLevel = 24;
    mGameBoard->mSurvival = false;
    mBriefing->Show();
    EXPECT_EQ(Var("cafe"), L"two");
    EXPECT_EQ(Var("day"), L"9");
    mBriefing->Hide();
}

TEST_F(TMBoard_BriefingTest, TheCardHoldsOnePauseWhichOnlyItsOwnCloseGivesBack)
{
    mGameBoard->mLevel = 3;
    // Showing the card takes one pause on the board.
    mBriefing->Show();
    EXPECT_EQ(mGameBoard->mPauseCount, 1);
    // A second Show of the open card does not take a second pause.
    mBriefing->Show(); // shown again while open: still one pause
    EXPECT_EQ(mGameBoard->mPauseCount, 1);
    mBriefing->Hide();
    EXPECT_EQ(mGameBoard->mPauseCount, 0);

    // Another screen's pause survives a Hide of the closed card.
    mGameBoard->Pause();
    mBriefing->Hide();
    EXPECT_EQ(mGameBoard->mPauseCount, 1);
    // The test's own pause is given back, so the fixture ends with none.
    mGameBoard->Resume();
}

TEST_F(TMBoard_BriefingTest, TheStartButtonClosesTheCardAndResumesTheBoard)
{
    mGameBoard->mLevel = 3;
    mBriefing->Show();
    ASSERT_NE(mBriefing->mStartButton, nullptr);
    // Passing a control other than the start button changes nothing.
    mBriefing->OnControl(reinterpret_cast<intptr_t>(mBriefing->FindChild("goal_text")));
    EXPECT_TRUE(mBriefing->mVisible) << "other controls do nothing";
    // The card closes on the release of the start button, and its close gives back the pause.
    mBriefing->ButtonRelease(reinterpret_cast<intptr_t>(mBriefing->mStartButton));
    EXPECT_FALSE(mBriefing->mVisible);
    EXPECT_EQ(mGameBoard->mPauseCount, 0);
}

TEST_F(TMBoard_BriefingTest, EscapeOnTheOpenCardClosesItAndOpensNoMenu)
{
    // The board is added to the widget manager so key presses reach it. It is removed at the end,
    // before the fixture destroys the board.
    Pyxo::WidgetManager* manager = mGame->mWidgetManager.get();
    ASSERT_NE(manager, nullptr);
    manager->AddWidget(mGameBoard.get());
    // Each press sends a key down and then a key up through the manager.
    const auto press = [&](uint32_t key) {
        manager->KeyDown(static_cast<int>(key));
        manager->KeyUp(static_cast<int>(key));
    };
    mGameBoard->mLevel = 3;
    mBriefing->Show();
    press(Platform::VK_RETURN);
    EXPECT_TRUE(mBriefing->mVisible) << "only Escape closes the card";
    press(Platform::VK_ESCAPE);
    EXPECT_FALSE(mBriefing->mVisible);
    EXPECT_EQ(mGameBoard->mPauseCount, 0);
    ASSERT_NE(mGameBoard->GetEscapeMenu(), nullptr);
    EXPECT_FALSE(mGameBoard->GetEscapeMenu()->mVisible) << "Escape on the card only closes it";
    manager->RemoveWidget(mGameBoard.get());
}

TEST_F(TMBoard_BriefingTest, AMissingControlIsLoggedAndTheCardStillWorks)
{
    // The bare dialog has none of the card's controls. Building it logs each missing one, and Show
    // and Hide still handle the pause and name the picture briefing_05.
    MakeGameBoard(R"(<root><element type="tmdialog" name="briefing_dialog" width="10" height="10"/></root>)");
    TMBoard_Briefing* bare = TMBoardTestAccess(*mGameBoard).GetBriefing();
    EXPECT_TRUE(ContentWarningHas("briefing_dialog: no control \"start\""));
    EXPECT_TRUE(ContentWarningHas("briefing_dialog: no control \"goal_text\""));
    mGameBoard->mLevel = 5;
    bare->Show();
    EXPECT_EQ(mGameBoard->mPauseCount, 1);
    EXPECT_EQ(bare->GetPictureName(), "briefing_05");
    bare->Hide();
    EXPECT_EQ(mGameBoard->mPauseCount, 0);
}

TEST_F(TMBoard_BriefingTest, ACardGivenRulesShowsAndPausesTheirLevel)
{
    // With the game board gone, the card has only FakeCafeRules and a plain parent widget. Level,
    // mode, stage and pauses all go through the rules.
    DestroyGameBoard();
    ASSERT_EQ(gCurrentBoard, nullptr) << "no game board to find: the card has only its rules";
    FakeCafeRules rules;
    rules.mSurvival = true;
    rules.mLevel = 2;
    rules.mStage = 3;
    pugi::xml_document ui;
    ASSERT_TRUE(ui.load_string(kBriefingUi));
    TMCandyWidget board(nullptr);
    TMBoard_Briefing card(&board, rules, mGame, ui.child("root"));

    card.Show();
    EXPECT_EQ(card.GetPictureName(), "ebriefing_02");
    EXPECT_EQ(Var("level_briefing"), L"Second cafe, no end");
    EXPECT_EQ(Var("cafe"), L"two");
    // In survival, the day comes from the rules' stage, 3, which the table names three.
    EXPECT_EQ(Var("day"), L"three") << "the day of a survival cafe is the rules' stage";
    // As on the board, a second Show holds still one pause.
    card.Show();
    EXPECT_EQ(rules.HeldPauses(), 1);
    card.Hide();
    EXPECT_EQ(rules.HeldPauses(), 0);
    // The second Hide finds the card closed, so the rules see one resume in all.
    card.Hide();
    EXPECT_EQ(rules.mResumes, 1) << "a closed card gives back no pause";
}

} // namespace

/// The card over a board that loads its levels on the loading thread.
class TMBoard_BriefingLoadTest : public TMBoard_BriefingTest {
protected:
    /// Runs the load until its thread is done, leaving the main thread's end of it to the test.
    void LoadUntilBegin(int level, bool survival)
    {
        // Starts the level's load on the loading thread and sleeps 1 ms at a time until that
        // thread reports it is done. FinishLevelLoad, the main thread's part, is left to the test.
        mGameBoard->StartLoadThread(level, survival);
        while (!mGame->mLoadingThreadCompleted)
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a load takes long: wait, do not spin
    }

    /// Whether the record's picture is read.
    static bool IsRead(TextureRecord* record)
    {
        // The record's lock is taken to read the image, because the loading thread writes it.
        const std::lock_guard lock(record->lock);
        return record->image != nullptr;
    }
};

ILVANE_THREADED_SUITE(TMBoard_BriefingLoadTest);

TEST_F(TMBoard_BriefingLoadTest, TheLevelsPictureIsReadByItsLoadAndHeldUntilTheNextLevelHasBegun)
{
    WriteScene("s1.xml", "");
    WriteGameLevel(7, false, "", "");
    WriteGameLevel(2, true, "", "");
    TextureRecord* day = mGame->GetTextureTable()->Find("briefing_07").GetRecord();
    TextureRecord* cafe = mGame->GetTextureTable()->Find("ebriefing_02").GetRecord();
    ASSERT_TRUE(day && cafe);

    // By the time the loading thread is done, the day picture is already read, before
    // FinishLevelLoad begins the level and shows the card.
    LoadUntilBegin(7, false);
    EXPECT_TRUE(IsRead(day)) << "read before the main thread begins the level";
    mGameBoard->FinishLevelLoad();
    ASSERT_TRUE(mGameBoard->mRunning);
    EXPECT_TRUE(mBriefing->mVisible);
    EXPECT_EQ(PictureRecord(), day);
    mBriefing->Hide();

    // The second load reads the cafe picture. The day picture must still be held until the main
    // thread has begun level 2.
    LoadUntilBegin(2, true);
    EXPECT_TRUE(IsRead(cafe));
    EXPECT_TRUE(IsRead(day)) << "the last level's picture is kept through the next level's begin";
    mGameBoard->FinishLevelLoad();
    ASSERT_TRUE(mGameBoard->mRunning);
    EXPECT_EQ(PictureRecord(), cafe);
    // Once FinishLevelLoad has begun level 2, the previous level's picture is let go.
    EXPECT_FALSE(IsRead(day)) << "let go once the next level has begun";
}

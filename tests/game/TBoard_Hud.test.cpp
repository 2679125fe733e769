// The HUD over a running level: the clock and the survival upgrade progress from the board's progress, the
// closing alarm once per level, the goal and expert panels, lives, the freeze bar, the tutorial hints, the texts
// that read the board's money and goal, and the menu button; missing children and frames are logged and skipped.
#include "game/TBoard_Hud.h"

#include "engine/TMText.h"
#include "engine/TMTexture.h"
#include "game/TMBoard_EscapeMenu.h"
#include "tests/SuiteLabels.h"
#include "tests/game/PlayfieldTestKit.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace PlayfieldTest;

// Formats each index from 0 to count-1 into the pattern, so Frames("hud_watch%02d", 3) gives
// hud_watch00, hud_watch01 and hud_watch02; snprintf cuts any name longer than 31 characters.
std::vector<std::string> Frames(const char* format, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, format, i);
        names.push_back(name);
    }
    return names;
}

class TBoard_HudTest : public PlayfieldFixture {
protected:
    // The clock frames and then the upgrade frames all go into one texture list before the board
    // is made, so the HUD finds them when it is built. With the defaults of 20 and 4, the last
    // frame indices are 19 and 3.
    void MakeWithFrames(int clockFrames = 20, int upgradeFrames = 4)
    {
        std::vector<std::string> textures = Frames("hud_watch%02d", clockFrames);
        for (const std::string& name : Frames("hud_upgrade_%02d", upgradeFrames))
            textures.push_back(name);
        MakeStandardBoard(textures);
    }

    /// A career day whose two time points come at 0 and at the given second.
    void PlayCareerDay(const std::string& secondTime)
    {
        // Loads career level 2 from an empty scene with two tick time points. The second time sets
        // the point at which the day's progress reaches 1.
        WriteScene("");
        WriteLevel(2, false,
                   R"(<events_queue><time_point time="0" type="tick"/><time_point time=")" + secondTime +
                       R"(" type="tick"/></events_queue>)");
        Load(2);
    }

    /// The texture record the widget's normal set shows.
    TextureRecord* Shown(const std::string& path)
    {
        // Gives null when the child, its normal set or the set's first frame is missing, so a
        // comparison with Record fails instead of crashing.
        TMCandyWidget* widget = Child(mHud, path);
        TMTexture* set = widget ? widget->GetNormalTextureSet() : nullptr;
        return set && !set->mFrames.empty() ? set->mFrames[0].GetRecord() : nullptr;
    }
    // Records are compared by pointer, so an equal result means the very texture the table holds
    // for that id.
    TextureRecord* Record(const std::string& id) { return mGame->GetTextureTable()->Find(id).GetRecord(); }
};

ILVANE_THREADED_SUITE(TBoard_HudTest);

TEST_F(TBoard_HudTest, TheClockShowsTheDaysProgressAndTheAlarmOncePerMode)
{
    MakeWithFrames();
    // The achievement row and its first icon are made visible before the load, so the checks below
    // show that loading the day resets them.
    Child(mHud, "achievments")->SetVisible(true);
    Child(mHud, "achievments/ach_1")->SetVisible(true);
    PlayCareerDay("0.2");
    EXPECT_FALSE(Visible("achievments/ach_1")) << "earned icons start hidden";
    EXPECT_TRUE(Visible("achievments/ach_4")) << "no-broke is earned until a worker breaks down";
    EXPECT_FALSE(Visible("left_part/closed"));
    // Two frames bring the day to half its progress. The last frame is trunc(progress x (count -
    // 1)), so 0.5 x 19 gives 9.
    Frame(2);
    EXPECT_EQ(mHud->GetClockFrameCount(), 20u);
    EXPECT_EQ(mHud->GetLastFrame(), 9) << "trunc(0.5 x 19)";
    EXPECT_EQ(Shown("left_part/clock"), Record("hud_watch09"));
    EXPECT_FALSE(Visible("left_part/alarm"));

    Frame(25); // the second time point: progress 1
    EXPECT_EQ(mHud->GetLastFrame(), 19);
    EXPECT_EQ(Shown("left_part/clock"), Record("hud_watch19"));
    EXPECT_TRUE(Visible("left_part/alarm"));
    EXPECT_TRUE(Visible("left_part/closed"));

    // Hiding the alarm by hand and running more frames shows that the HUD does not raise it a
    // second time in the same mode.
    Child(mHud, "left_part/alarm")->Hide();
    Frame(3);
    EXPECT_FALSE(Visible("left_part/alarm")) << "shown once";
    // Setting the mode again re-arms the alarm, so the next frame, still at full progress, shows
    // it once more.
    mHud->SetMode(false);
    Frame();
    EXPECT_TRUE(Visible("left_part/alarm")) << "armed again by SetMode";
}

TEST_F(TBoard_HudTest, SurvivalProgressAboveOneShowsTheLastUpgradeFrame)
{
    MakeWithFrames();
    WriteScene("");
    // A survival level with stage goals of 100 and 250 points.
    WriteLevel(1, true, R"(<events_queue><stages><stage points="100"/><stage points="250"/></stages></events_queue>
                           <stages><stage num="2"/></stages>)");
    Load(1, true);
    EXPECT_TRUE(Visible("survival_life/life_3"));
    EXPECT_TRUE(Visible("left_survival_part"));
    EXPECT_FALSE(Visible("achievments")) << "no achievements in survival";
    // 50 points are half of the first goal of 100. With 4 upgrade frames, trunc(0.5 x 3) gives
    // frame 1.
    mBoard->AddMoney(50);
    Frame();
    EXPECT_EQ(mHud->GetLastFrame(), 1) << "trunc(0.5 x 3)";
    EXPECT_EQ(Shown("left_survival_part/clock"), Record("hud_upgrade_01"));
    EXPECT_TRUE(Visible("left_survival_part/clock"));

    mBoard->AddMoney(1000); // one stage further: (1050 - 100) / 150 of the next goal
    // Progress past 1 does not run off the frame list: the HUD keeps to the last index, 3.
    ASSERT_GT(mBoard->GetProgress(), 1.0f);
    Frame();
    EXPECT_EQ(mHud->GetLastFrame(), 3);
    EXPECT_EQ(Shown("left_survival_part/clock"), Record("hud_upgrade_03"));
}

TEST_F(TBoard_HudTest, ACareerDayAfterASurvivalCafeShowsItsAchievementsAgain)
{
    MakeWithFrames();
    WriteScene("");
    // Loading a survival level first hides the achievements. The career day that follows must show
    // the row again, with no-broke earned.
    WriteLevel(1, true, R"(<events_queue><stages><stage points="100"/></stages></events_queue>)");
    Load(1, true);
    ASSERT_FALSE(Visible("achievments"));
    PlayCareerDay("0.2");
    EXPECT_TRUE(Visible("achievments"));
    EXPECT_TRUE(Visible("achievments/ach_4"));
}

TEST_F(TBoard_HudTest, WithoutFramesTheIndicatorStaysAsItIs)
{
    // No clock or upgrade textures are registered, so the frame count is 0. The last frame stays
    // at -1 and the alarm never shows, even at full progress. The warning names the pattern that
    // found nothing.
    MakeStandardBoard();
    PlayCareerDay("0.2");
    Frame(30);
    EXPECT_EQ(mHud->GetClockFrameCount(), 0u);
    EXPECT_EQ(mHud->GetLastFrame(), -1);
    EXPECT_FALSE(Visible("left_part/alarm"));
    EXPECT_TRUE(ContentWarningHas("no \"hud_watch%02d\" frames"));
}

TEST_F(TBoard_HudTest, TheGoalSplashTurnsTheCareerPanelToTheExpertGoal)
{
    MakeWithFrames();
    // With both sounds loaded, each splash plays one, and TakePlayed counts them.
    LoadSounds({"goal", "expert"});
    struct Case {
        bool survival;
        bool goalPanelAfter;
        bool expertPanelAfter;
    };
    // In career the goal splash swaps the goal panel for the expert panel. In survival the goal
    // panel stays and the expert panel stays hidden.
    for (const Case& c : {Case{false, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(c.survival ? "survival" : "career");
        // Reset comes before SetMode in each round, so both modes start from the goal panel and
        // neither round sees the other's splashes.
        mHud->Reset();
        mHud->SetMode(c.survival);
        EXPECT_TRUE(Visible("right_part/goal_bkg"));
        EXPECT_FALSE(Visible("right_part/expert_bkg"));
        mHud->ShowGoalSplash();
        EXPECT_TRUE(Visible("goal_splash"));
        EXPECT_TRUE(Visible("goal_splash/goal_splash_text"));
        for (const char* name : {"goal_bkg", "goal_value", "goal_text", "money_goal_value", "money_goal_value_ghost"})
            EXPECT_EQ(Visible(std::string("right_part/") + name), c.goalPanelAfter) << name;
        for (const char* name :
             {"expert_bkg", "expert_value", "expert_text", "money_expert_value", "money_expert_value_ghost"})
            EXPECT_EQ(Visible(std::string("right_part/") + name), c.expertPanelAfter) << name;
        mHud->ShowExpertSplash();
        EXPECT_TRUE(Visible("expert_splash"));
        // Each round expects exactly one play of each sound, so TakePlayed must hand over the
        // counts and start again from none.
        EXPECT_EQ(TakePlayed(), (std::map<std::string, int>{{"expert", 1}, {"goal", 1}}));
    }
    // A final Reset hides both splashes, their texts and the whole right panel.
    mHud->Reset();
    EXPECT_FALSE(Visible("goal_splash"));
    EXPECT_FALSE(Visible("expert_splash/expert_splash_text"));
    EXPECT_FALSE(Visible("right_part"));
}

TEST_F(TBoard_HudTest, LivesShowOneWidgetAndRefuseCountsOutsideZeroToThree)
{
    MakeWithFrames();
    mHud->SetMode(true);
    struct Case {
        int set;
        int shown;
    };
    // Counts from 0 to 3 show only the life widget of that number. For 5 and -1, the shown count
    // is 0 and only life_0 is visible.
    for (const Case& c : {Case{3, 3}, Case{2, 2}, Case{0, 0}, Case{5, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.set);
        mHud->SetLives(c.set);
        EXPECT_EQ(mHud->GetShownLives(), c.shown);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Visible("survival_life/life_" + std::to_string(i)), i == c.shown) << i;
    }
    // Only the log line for 5 is checked here.
    EXPECT_TRUE(LogHas("5 lives cannot be shown"));
}

TEST_F(TBoard_HudTest, TheFreezeBarHidesWhenItsCountdownRunsOut)
{
    MakeWithFrames();
    // The HUD is made visible before the bar is shown and updated.
    mHud->SetVisible(true);
    mHud->ShowFreezeBar(0.05f);
    EXPECT_TRUE(Visible("freeze"));
    EXPECT_TRUE(Visible("freeze/step_2"));
    // The test expects step_1 to be scaled by 4 as soon as the bar opens.
    EXPECT_FLOAT_EQ(Child(mHud, "freeze/step_1")->mScale, 4.0f);
    // At 0.01 s a step, four advances make 0.04 s, which is still under the 0.05 s countdown. The
    // two advances below take it past.
    gFrameDelta = 0.01f;
    for (int i = 0; i < 4; ++i)
        AdvanceGameTime();
    mHud->Update();
    EXPECT_TRUE(Visible("freeze"));
    AdvanceGameTime();
    AdvanceGameTime(); // past 0.05 s however the frames add up
    mHud->Update();
    EXPECT_FALSE(Visible("freeze"));
    EXPECT_FALSE(Visible("freeze/step_2"));
}

TEST_F(TBoard_HudTest, HintsAnswerTheNumberAfterTheirNameAndOthersAreLogged)
{
    // Each bad text is named and is no hint: not one of them becomes hint 7 or any other.
    const struct {
        const char* name;
        const char* told;
    } bad[] = {
        {"tutorialbox", R"(: hud: "tutorialbox": "box" after "tutorial" is not a number; it is no tutorial hint)"},
        {"tutorial", R"("tutorial": "" after "tutorial" is not a number)"},
        {"tutorial30x", R"("tutorial30x": "30x" after "tutorial" is not a number)"},
        {"tutorial 8", R"("tutorial 8": " 8" after "tutorial" is not a number)"},
        {"tutorial99999999999", R"("99999999999" after "tutorial" is beyond any number the game holds)"},
        {"tutorial-8", R"("-8" after "tutorial" is below 0)"},
    };
    // Each bad name becomes a 10 by 10 text added to the HUD, so the HUD sees it while it is
    // built.
    std::string extra;
    for (const auto& b : bad)
        extra += Text(b.name, 0, 0, 10, 10);
    MakeBoard(HudXml(extra) + MiniGameXml() + UpgradeXml());
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_TRUE(ContentWarningHas(b.told));
    }
    // These are the ids the bad names could be misread as. Showing any of them must leave no hint
    // visible.
    for (const int id : {30, -8, 0, 1215752191 /* 99999999999 cut to 32 bits */}) {
        mHud->ShowTutorialHint(id, true);
        EXPECT_FALSE(mHud->IsTutorialHintVisible(id)) << id;
    }
    mHud->ShowTutorialHint(7, true);
    EXPECT_TRUE(Visible("tutorial7"));
    EXPECT_TRUE(mHud->IsTutorialHintVisible(7));
    // Showing hint 7 makes no other id visible, not even one that ends in 7.
    EXPECT_FALSE(mHud->IsTutorialHintVisible(17));
    mHud->ShowTutorialHint(99, true); // no such hint
    EXPECT_FALSE(mHud->IsTutorialHintVisible(99));
    mHud->ShowTutorialHint(7, false);
    EXPECT_FALSE(Visible("tutorial7"));
}

TEST_F(TBoard_HudTest, MissingChildrenAreLoggedOnceAndSkipped)
{
    // The HUD has only life_3 and the menu button, so nearly every child that the calls below
    // reach is missing.
    MakeBoard(Dialog("hud", Dialog("survival_life", Text("life_3", 0, 0, 10, 10)) + Button("menu_btn", 0, 0, 9, 9)) +
              MiniGameXml() + UpgradeXml());
    EXPECT_TRUE(ContentWarningHas("no child \"freeze\""));
    EXPECT_TRUE(ContentWarningHas("no child \"survival_life/life_0\""));
    // Each call must skip its missing children without crashing. Their warnings were logged while
    // the HUD was built.
    mHud->SetMode(true);
    mHud->SetLives(3);
    mHud->SetLives(1);
    mHud->ShowGoalSplash();
    mHud->ShowFreezeBar(1.0f);
    mHud->ShowCleanEffect();
    mHud->ShowUpgradeButton(true);
    mHud->ShowAchievementIcon(Achievement::Clean, true);
    mHud->MoveAchievementRow(Achievement::Clean, 40);
    mHud->ShowTutorialPanel(true);
    mHud->SetVisible(true);
    mHud->Update();
    mHud->Reset();
    // After Reset, the shown lives are 0, although SetLives(1) had no life_1 widget to show.
    EXPECT_EQ(mHud->GetShownLives(), 0);
}

TEST_F(TBoard_HudTest, TextsReadTheBoardsMoneyAndGoalAndTheMenuButtonOpensTheEscapeMenu)
{
    MakeWithFrames();
    PlayCareerDay("100");
    mBoard->AddMoney(30);
    // One frame is enough for both texts to take up the 30 added and the goal of 100.
    Frame();
    auto* money = dynamic_cast<TMText*>(Child(mHud, "right_part/money_goal_value"));
    auto* goal = dynamic_cast<TMText*>(Child(mHud, "right_part/goal_value"));
    ASSERT_NE(money, nullptr);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(money->GetExpandedText(), L"30");
    EXPECT_EQ(goal->GetExpandedText(), L"100");

    ASSERT_NE(mBoard->GetEscapeMenu(), nullptr);
    EXPECT_FALSE(mBoard->GetEscapeMenu()->mVisible);
    // The count is read before the click because other screens may already hold pauses. Only the
    // rise of one is checked.
    const int pauses = mBoard->mPauseCount;
    // The test expects this click to reach the menu button. It opens the escape menu and adds one
    // pause.
    Click(710, 20);
    EXPECT_TRUE(mBoard->GetEscapeMenu()->mVisible);
    EXPECT_EQ(mBoard->mPauseCount, pauses + 1) << "the level waits behind the menu";
}

} // namespace

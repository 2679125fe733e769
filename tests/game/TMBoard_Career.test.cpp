// The career book: the cafe and day a profile opens on (also from a damaged furthest level), the day buttons and
// signs, a finished day's result with its achievements, records and count-up, the comics before their days and
// after the last one, and a comic page missing from the content; a level refused at load, said in the book or on
// the survival page.
#include "game/TMBoard_Career.h"

#include "engine/TMLocTable.h"
#include "engine/TMText.h"
#include "engine/TextVars.h"
#include "game/ConfirmDialogs.h"
#include "game/TMBoard_MainMenu.h"
#include "game/TMBoard_Survival.h"
#include "game/TMMiniGame.h"
#include "platform/window/WindowSystem.h"
#include "shell/WidgetManager.h"
#include "tests/SuiteLabels.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/TMBoardTestAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cwctype>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace GameTest;

// Builds a small career-book UI in XML and drives TMBoard_Career through it: two spreads (the real
// one and a fake one), comic pages, cafe tabs, splashes, a briefing, the HUD medals, the shared
// question boxes and a survival page. The fixture runs the engine's real start-up so that modal
// boxes handle posted window messages, then installs a main menu board and a watchdog widget. Each
// test sets the profile's furthestLevel, bestMoney, expert and achievements fields, then calls
// Show, clicks controls through OnControl, or ends a day with ShowLevelResult. Counted Update
// calls step the result's count-up. Level loads end by polling mLoadingThreadCompleted and calling
// FinishLevelLoad, and TearDown does the same before the boards go.
std::string Control(const std::string& type, const std::string& name, int x = 0, int y = 0,
                    const std::string& inner = "")
{
    // Name, type and inner markup are pasted in as they are, so they must hold no quotes or angle
    // brackets. Every control is 30 by 20 and visible, and only its position varies.
    return "<element type=\"" + type + "\" name=\"" + name + "\" x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\" width=\"30\" height=\"20\" visible=\"true\">" + inner + "</element>";
}

// A full-page dialog, 366 by 565, at the origin. The visible flag lets a page, such as a comic,
// start hidden.
std::string Box(const std::string& name, const std::string& inner, bool visible = true)
{
    return "<element type=\"tmdialog\" name=\"" + name + "\" x=\"0\" y=\"0\" width=\"366\" height=\"565\" visible=\"" +
           (visible ? "true" : "false") + "\">" + inner + "</element>";
}

// One spread under the given name. The left page holds the back button, the cafe photo, the day
// mark and 24 numbered day rows. The right page holds the next and play buttons, the briefing
// texts, the stamps, the prize and four achievement icons. With withButtons false the day buttons
// are left out, as in career_dlg_fake.
std::string Spread(const std::string& name, bool withButtons)
{
    std::string left = Control("tmbutton", "back_button") + Control("tmtext", "photo_cafe") +
                       "<element type=\"tmtext\" name=\"day_mark\" width=\"10\" height=\"8\" visible=\"true\"/>";
    // 24 rows, the day count of cafe 3 (levels 36 to 59 in the first test), which is the largest
    // cafe here.
    for (int n = 1; n <= 24; ++n) {
        char suffix[16]; // room for any int: the compiler does not bound n
        // %02d gives names such as day_button_03 or goal_17. Two digits cover days 1 to 24.
        std::snprintf(suffix, sizeof suffix, "%02d", n);
        if (withButtons)
            left += Control("tmbutton", std::string("day_button_") + suffix, 40 * n, 100);
        // Every day gets its goal, expert, star and text fields, whether or not it has a button.
        for (const char* kind : {"goal_", "expert_", "star_", "day_text_"})
            left += Control("tmtext", kind + std::string(suffix));
    }
    std::string icons;
    // Four icons, ach_1 to ach_4, each with its _bg, placed inside achievment_bg below.
    for (int n = 1; n <= 4; ++n)
        icons += Control("tmtext", "ach_" + std::to_string(n)) + Control("tmtext", "ach_" + std::to_string(n) + "_bg");
    // Both buttons where nothing else of the fixture lies, as in the book, one over the other.
    const std::string right =
        Control("tmbutton", "next_button", 300, 500) + Control("tmbutton", "play_button", 300, 500) +
        Control("tmtext", "photo_briefing") + Control("tmtext", "brief_debrief") + Control("tmtext", "photo_goal") +
        Control("tmtext", "photo_expert") + Control("tmtext", "photo_star") + Control("tmtext", "ach_prize") +
        "<element type=\"tmdialog\" name=\"achievment_bg\" width=\"200\" height=\"40\" visible=\"true\" "
        "mousevisible=\"false\">" +
        icons + "</element>";
    // Only career_dlg starts visible; the fake spread is built hidden.
    return Box(name, Box("left_page", left) + Box("right_page", right), name == "career_dlg");
}

// The shared question box at (200, 150); its yes button at (250, 350) on the screen.
constexpr const char* kCareerQuestionBox = R"(
  <element name="dialogbox_2button" type="tmdialog" x="200" y="150" width="400" height="300">
    <element type="tmbutton" name="btn_yes" x="50" y="200" width="100" height="40" visible="true"/>
    <element type="tmbutton" name="btn_no" x="250" y="200" width="100" height="40" visible="true"/>
  </element>
  <element name="dialogbox_1button" type="tmdialog" x="200" y="150" width="400" height="300"/>)";

// The HUD's medals, one icon per achievement.
constexpr const char* kHud = R"(
  <element type="tmdialog" name="hud" x="0" y="0" width="800" height="600" mousevisible="false">
    <element type="tmdialog" name="achievments" x="0" y="0" width="200" height="40" mousevisible="false">
      <element type="tmtext" name="ach_1" width="30" height="30"/><element type="tmtext" name="ach_2" width="30" height="30"/>
      <element type="tmtext" name="ach_3" width="30" height="30"/><element type="tmtext" name="ach_4" width="30" height="30"/>
    </element>
  </element>)";

// The dialog the game board shows over a paused level; the day-one test releases its start button.
constexpr const char* kBriefing = R"(
  <element type="tmdialog" name="briefing_dialog" x="140" y="60" width="520" height="480">
    <element type="tmbutton" name="start" x="180" y="408" width="160" height="44" visible="true"/>
  </element>)";

// The survival page: each cafe's description says its cafe ("cafe 2 words").
std::string SurvivalUi()
{
    std::string left;
    std::string right;
    std::string buttons;
    // Three cafes. Each has a photo, a head and a description whose label names its loc entry,
    // survival_cafeN_desc.
    for (int n = 1; n <= 3; ++n) {
        const std::string cafe = "cafe" + std::to_string(n);
        left += Control("tmtext", cafe + "_photo") + Control("tmtext", cafe + "_head") +
                "<element type=\"tmtext\" name=\"" + cafe +
                "_desc\" width=\"30\" height=\"20\" visible=\"true\" label=\"survival_" + cafe + "_desc\"/>";
        // Small photos and cafe buttons stand 40 apart, so each sits at its own point.
        right += Control("tmbutton", cafe + "_small_photo", 40 * n, 100) + Control("tmtext", cafe + "_text");
        buttons += Control("tmbutton", cafe + "_button", 40 * n, 200);
    }
    // survival_dlg holds both pages, the cancel and play buttons and the three cafe buttons, all
    // inside an 800 by 600 survival_menu.
    return "<element type=\"tmdialog\" name=\"survival_menu\" width=\"800\" height=\"600\">" +
           Box("survival_dlg", Box("left_page", left) + Box("right_page", right) +
                                   Control("tmbutton", "cancel_button", 0, 500) +
                                   Control("tmbutton", "play_button", 100, 500) + buttons) +
           "</element>";
}

std::string CareerUi()
{
    std::string comix;
    // comix00a to comix00c come before day 1, comix05 before day 6 and comix60 after the last day.
    // Day 16 asks for comix15, a name this list does not hold.
    for (const char* page : {"comix00a", "comix00b", "comix00c", "comix05", "comix60"}) // no comix15
        comix += Box(page, Control("tmtext", "panel"), false);
    // The comics' own next button, which turns each page.
    comix += Control("tmbutton", "next_button");
    std::string tabs;
    // Three cafe tabs, each with its big title text.
    for (int cafe = 1; cafe <= 3; ++cafe) {
        tabs += Control("tmbutton", "cafe" + std::to_string(cafe) + "_button") +
                Control("tmtext", "cafe" + std::to_string(cafe) + "_text_big");
    }
    // A single root holds everything: the career_menu with both spreads, the tabs, the reset and
    // current-day buttons, the hidden comics and the three splashes. After it come the briefing,
    // the HUD, an empty main_menu, the question boxes and the survival page.
    return "<root><element type=\"tmdialog\" name=\"career_menu\" width=\"800\" height=\"600\">" +
           Spread("career_dlg", true) + Spread("career_dlg_fake", false) + tabs + Control("tmbutton", "reset_button") +
           Control("tmbutton", "current_day") + Box("comix", comix, false) + Control("tmtext", "expert_splash") +
           Control("tmtext", "goal_splash") + Control("tmtext", "fail_splash") + "</element>" + kBriefing + kHud +
           "<element type=\"tmdialog\" name=\"main_menu\" width=\"800\" height=\"600\"/>" + kCareerQuestionBox +
           SurvivalUi() + "</root>";
}

// Every test starts with the career board hidden, a main menu board in the game's board set and
// the profile pointer at hand.
class TMBoard_CareerTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        WriteGameConfig(mFolder, "");
        // The real start-up, so that the question box runs the engine's loop on posted window messages.
        WriteMinimalContent();
        // The loc entries give short fixed words and %name% variables. Tests can then compare
        // texts exactly, and DebriefLine can pick the numbers out of each line by its first word.
        WriteXml(mFolder / "cfg" / "loc.xml", R"(<root><loc id="app_title" text="Fixture Cafe"/>
            <loc id="breif_qq" text="Next day"/><loc id="breif_l3" text="Day three"/><loc id="breif_l4" text="Day four"/>
            <loc id="cr_debrief_expert" text="won expert"/><loc id="cr_debrief_goal" text="won goal"/>
            <loc id="cr_debrief_lost" text="lost"/><loc id="cr_debrief_takings" text="takings %takings%"/>
            <loc id="cr_debrief_losses" text="losses %losses% guests %left%"/>
            <loc id="cr_debrief_losses_till_empty" text="losses %losses% guests %left% empty till"/>
            <loc id="cr_debrief_closing" text="closing %money% goal %goal% expert %expert%"/>
            <loc id="cr_debrief_short" text="closing %money% goal %goal% short %short%"/>
            <loc id="cr_debrief_medals" text="medals %medals% x %bonus% = %total%"/>
            <loc id="cr_debrief_no_medals" text="medals 0 x 0 = 0"/><loc id="cr_debrief_prize" text="prize %prize%"/>
            <loc id="cr_debrief_best" text="best %best%"/><loc id="cr_refused" text="day %day% refused"/>
            <loc id="survival_refused" text="cafe refused"/><loc id="survival_cafe1_desc" text="cafe 1 words"/>
            <loc id="survival_cafe2_desc" text="cafe 2 words"/></root>)");
        // Start-up must return -1, or the test stops here before any board is built.
        ASSERT_EQ(InitExitCode(*mGame), -1);
        // The game is marked running, and deferred messages from start-up are dropped, so none of
        // them is handled in the middle of a test.
        mGame->mRunning = true;
        mGame->mDeferredMessages.clear();
        // The game boards, the question boxes and the main menu are all built from the same root.
        MakeGameBoard(CareerUi());
        CreateConfirmDialogs(mGame, mUi.child("root"));
        mWatchdog = std::make_unique<Watchdog>(*mGame);
        // The watchdog joins the widget manager; TearDown removes it before destroying it.
        mGame->mWidgetManager->AddWidget(mWatchdog.get());
        mMenu = std::make_unique<TMBoard_MainMenu>(mGame, mUi.child("root"));
        mMenu->SetVisible(false);
        // The main menu goes into the game's board set so the career book can hand over to it.
        // TearDown sets this back to null before mMenu is freed.
        TMEngine3::Boards boards = mGame->GetBoards();
        boards.mainMenu = mMenu.get();
        mGame->SetBoards(boards);
        mCareer->SetVisible(false);
        // Points into the game's preferences; tests edit the profile in place.
        mProfile = mGame->GetPref().GetProfile();
    }

    void TearDown() override
    {
        // A level load the test started ends before the boards go.
        while (mGameBoard && mGameBoard->IsWaitingForLoad()) {
            // FinishLevelLoad is called only once the loading thread reports done; the loop ends
            // when the board no longer waits.
            if (mGame->mLoadingThreadCompleted)
                mGameBoard->FinishLevelLoad();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a load takes long: wait, do not spin
        }
        // The menu leaves the board set before it is freed, so the set holds no freed pointer. The
        // watchdog likewise leaves the manager before its reset.
        TMEngine3::Boards boards = mGame->GetBoards();
        boards.mainMenu = nullptr;
        mGame->SetBoards(boards);
        mMenu.reset();
        mGame->mWidgetManager->RemoveWidget(mWatchdog.get());
        mWatchdog.reset();
        GameFixture::TearDown();
    }

    void Click(TMCandyWidget* control)
    {
        ASSERT_NE(control, nullptr);
        // The control's address is the id OnControl receives, as for the book's own controls. A
        // null control fails the test before this line.
        mCareer->OnControl(reinterpret_cast<intptr_t>(control));
    }

    // Reads a text variable such as score, day or brief_debrief.
    std::wstring Var(const std::string& name) { return mGame->GetTextVars()->Get(name); }

    /// The comic page turned to: visible from the turn's first frame.
    bool ComicShown(const char* page)
    {
        mMenu->Update();
        return mCareer->mComics->FindChild(page)->mVisible;
    }

    // Days count from 1: Day(1) is dayButtons[0]. A day of 0 or less would index out of range.
    TMCandyWidget* Day(int day) { return mCareer->mSpread.dayButtons[static_cast<size_t>(day - 1)]; }

    /// A day as the game board hands it over: the money all taken, the board's achievement values, no reward and
    /// no breakdown unless counted.
    DayResult Finished(int money, DayOutcome outcome, int level, std::array<int, kAchievementCount> counts = {})
    {
        // The achievements use the game board's current parameters, so a test that calls
        // ReadAchParams first changes what the day earns.
        DayResult day{outcome, money, level, DayAchievements{mGameBoard->GetAchParams(), counts}};
        day.takings = money;
        return day;
    }

    std::unique_ptr<TMBoard_MainMenu> mMenu;
    ProfileRecord* mProfile = nullptr;
    std::unique_ptr<Watchdog> mWatchdog;
};

ILVANE_THREADED_SUITE(TMBoard_CareerTest);

// Each case sets the furthest level and expects both the shown cafe and the selected day from it.
TEST_F(TMBoard_CareerTest, TheBookOpensOnTheCafeAndDayOfTheFurthestLevel)
{
    // Cafe 1 holds levels 1 to 15, cafe 2 levels 16 to 35 (20 days) and cafe 3 levels 36 onward,
    // capped at day 24. For example, 35 gives 35 - 15 = day 20 of cafe 2. Values of 60 or more end
    // on cafe 3 day 24, and values below 1 on cafe 1 day 1.
    const struct {
        int furthest;
        int cafe;
        int day;
    } cases[] = {{1, 1, 1},   {15, 1, 15}, {16, 2, 1}, {35, 2, 20}, {36, 3, 1},
                 {59, 3, 24}, {60, 3, 24}, {0, 1, 1},  {-5, 1, 1},  {99, 3, 24}}; // damaged files: 0, -5 and 99
    for (const auto& c : cases) {
        SCOPED_TRACE(c.furthest);
        mProfile->furthestLevel = c.furthest;
        mCareer->LoadFromProfile();
        EXPECT_EQ(mCareer->GetShownCafe(), c.cafe);
        EXPECT_EQ(mCareer->GetSelectedDay(), c.day);
        EXPECT_EQ(mCareer->GetFurthestDay(), c.day);
        // Showing the cafe and refreshing the day must leave the selection the profile gave.
        mCareer->ShowCafe(true);
        mCareer->RefreshDay(false, false);
        EXPECT_EQ(mCareer->GetSelectedDay(), c.day);
    }
}

TEST_F(TMBoard_CareerTest, ANewProfileHasOnlyItsFirstDayOpen)
{
    mCareer->Show();
    EXPECT_EQ(mCareer->GetShownCafe(), 1);
    EXPECT_EQ(mCareer->GetSelectedDay(), 1);
    EXPECT_FALSE(Day(1)->mDisabled);
    EXPECT_TRUE(Day(2)->mDisabled);
    EXPECT_TRUE(Day(15)->mVisible);
    EXPECT_FALSE(Day(16)->mVisible) << "cafe 1 has 15 days";
    // An unplayed first day shows the breif_qq words and the briefing_qq picture.
    EXPECT_EQ(Var("brief_debrief"), L"Next day");
    EXPECT_EQ(mCareer->GetPictureName(), "briefing_qq");
    EXPECT_TRUE(mMenu->IsTurning()) << "the book turns to the career spread";
    // With furthest level 1, cafes 2 and 3 keep their tabs locked.
    mCareer->ShowCafe(false);
    EXPECT_TRUE(mCareer->mCafeTabs[1]->mDisabled);
    EXPECT_TRUE(mCareer->mCafeTabs[2]->mDisabled);
}

TEST_F(TMBoard_CareerTest, ACafePastTheFurthestLevelStillOpensOnADayOfItsOwn)
{
    // Level 16 is day 1 of cafe 2, so the book opens there, and every day of cafe 1 is open.
    mProfile->furthestLevel = 16;
    mCareer->Show();
    EXPECT_EQ(mCareer->GetShownCafe(), 2);
    Click(mCareer->mCafeTabs[0]);
    EXPECT_EQ(mCareer->GetShownCafe(), 1);
    EXPECT_EQ(mCareer->GetSelectedDay(), 15) << "cafe 1 all open, its last day selected";
    EXPECT_FALSE(Day(15)->mDisabled);
    mCareer->TurnToCafe(3); // locked for this profile, but reached directly
    // A cafe beyond the profile's reach selects day 1, not a day outside its range.
    EXPECT_EQ(mCareer->GetSelectedDay(), 1);
}

TEST_F(TMBoard_CareerTest, AProfileSwitchRefillsTheBook)
{
    mProfile->furthestLevel = 40;
    mCareer->Show();
    EXPECT_EQ(mCareer->GetShownCafe(), 3);
    mCareer->Hide();
    mProfile->furthestLevel = 3;
    mCareer->ResetSelectedDay(); // what the menu's "select" does
    mCareer->Show();
    // Cafe 1 day 3 from level 3, not cafe 3 as the profile at level 40 had it.
    EXPECT_EQ(mCareer->GetShownCafe(), 1);
    EXPECT_EQ(mCareer->GetSelectedDay(), 3);
}

TEST_F(TMBoard_CareerTest, APassedDayOpensTheNextCountsUpAndGoesToTheRecords)
{
    mProfile->furthestLevel = 3;
    // Levels 1 and 2 hold bests of 100 and 200; together with day 3 they make up the career total
    // offered to the records.
    mProfile->bestMoney[1] = 100;
    mProfile->bestMoney[2] = 200;
    mCareer->Show();
    Click(Day(3));
    mCareer->SetVisible(true);
    mCareer->ShowLevelResult(Finished(300, DayOutcome::Goal, 3));
    EXPECT_EQ(mProfile->furthestLevel, 4);
    // No breakdown on a level with the no-broke achievement: its icon, its flag and the bonus.
    const int money = 300 + mGameBoard->GetAchParams().bonusCash;
    // Day 3's record is 300 plus the bonus cash of the one achievement earned.
    EXPECT_EQ(mProfile->bestMoney[3], money);
    // achievements keeps five flags per level, so 5 * 3 + 3 is level 3's fourth flag, the no-broke
    // one here.
    EXPECT_EQ(mProfile->achievements[5 * 3 + 3], 1);
    EXPECT_TRUE(mCareer->mSpread.achIcons[3]->mVisible);
    // The single shown icon is moved to the front of the row, at x 40.
    EXPECT_EQ(mCareer->mSpread.achIcons[3]->mX, 40);
    EXPECT_EQ(mProfile->expert[3], 0);
    EXPECT_EQ(mGame->GetPref().GetHiScoreTable(false)[0].Name(), L"Tester");
    // The record is the sum of the bests: 100 + 200 + day 3's money = 300 + money.
    EXPECT_EQ(mGame->GetPref().GetHiScoreTable(false)[0].score, 300 + money);

    // The count-up: half at one second, the splash after it, the whole at two.
    TMCandyWidget* splash = mCareer->FindChild("goal_splash");
    EXPECT_EQ(mCareer->GetSplash(), splash);
    EXPECT_FALSE(splash->mVisible);
    // 100 updates make one second, so the count-up stands near half the money, within 2 to allow
    // for rounding.
    for (int i = 0; i < 100; ++i)
        mCareer->Update();
    EXPECT_NEAR(std::stoi(Var("score")), money / 2, 2);
    // The 101st update brings the splash.
    mCareer->Update();
    EXPECT_TRUE(splash->mVisible);
    // 100 more updates reach two seconds: the score is the full money and the result no longer
    // runs.
    for (int i = 0; i < 100; ++i)
        mCareer->Update();
    EXPECT_EQ(Var("score"), std::to_wstring(money));
    EXPECT_FALSE(mCareer->IsResultRunning());
    EXPECT_TRUE(mCareer->mNextButton->mVisible) << "the next day, once the result stands";
    EXPECT_FALSE(mCareer->mPlayButton->mVisible);
}

TEST_F(TMBoard_CareerTest, TheSuperPrizeComesWithExactlyAsManyAchievementsAsItAsksFor)
{
    // Only the no-broke achievement is earned: one.
    struct Case {
        int bonusSuper;
        bool prize;
    };
    mProfile->furthestLevel = 3;
    // bonus_super 1 asks for exactly the one achievement earned and gives the prize. bonus_super 2
    // asks for one more than was earned and gives none.
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.bonusSuper);
        pugi::xml_document level;
        ASSERT_TRUE(level.load_string(("<level><achparams no_broke=\"1\" bonus_cash=\"50\" bonus_super=\"" +
                                       std::to_string(c.bonusSuper) + "\" bonus_super_cash=\"100\"/></level>")
                                          .c_str()));
        TMBoardTestAccess(*mGameBoard).ReadAchParams(level.child("level"));
        // The best and the prize icon are cleared, so each case starts fresh.
        mProfile->bestMoney[3] = 0;
        mCareer->mSpread.achPrize->SetVisible(false);
        mCareer->Show();
        Click(Day(3));
        mCareer->ShowLevelResult(Finished(300, DayOutcome::Goal, 3));
        EXPECT_EQ(mCareer->mSpread.achPrize->mVisible, c.prize);
        // Level 3's fifth flag, 5 * 3 + 4, records the prize.
        EXPECT_EQ(mProfile->achievements[5 * 3 + 4], c.prize ? 1 : 0);
        // Worked: 300 + 50 bonus, plus 100 prize cash when given, makes 450 or 350.
        EXPECT_EQ(mProfile->bestMoney[3], 300 + 50 + (c.prize ? 100 : 0));
    }
}

TEST_F(TMBoard_CareerTest, EachRewardOfTheDayEarnsItsOwnAchievement)
{
    // The case's achievement asks for one reward and the others for more than the day counts; a day with that
    // reward (and a breakdown, so that no-broke is lost) earns its achievement alone: its icon first in the row,
    // its flag and one bonus.
    const struct {
        const char* name;
        size_t achievement;
    } cases[] = {
        {"ice", 0},
        {"clean", 1},
        {"happy", 2},
    };
    mProfile->furthestLevel = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's own reward asks for 1 and the others for 1000, which no count here reaches.
        const auto target = [&c](size_t achievement) { return achievement == c.achievement ? "1" : "1000"; };
        pugi::xml_document level;
        ASSERT_TRUE(level.load_string((std::string("<level><achparams freeze=\"") + target(0) + "\" clean=\"" +
                                       target(1) + "\" candy=\"" + target(2) +
                                       "\" no_broke=\"1\" bonus_cash=\"50\" bonus_super=\"5\"/></level>")
                                          .c_str()));
        TMBoardTestAccess(*mGameBoard).ReadAchParams(level.child("level"));
        std::array<int, kAchievementCount> counts{};
        counts[c.achievement] = 1;
        counts[IndexOf(Achievement::NoBroke)] = 1;
        mProfile->bestMoney[3] = 0;
        // The icons are hidden first, so each case's icons come only from its own result.
        for (size_t k = 0; k < 4; ++k)
            mCareer->mSpread.achIcons[k]->SetVisible(false);
        mCareer->Show();
        Click(Day(3));
        mCareer->ShowLevelResult(Finished(300, DayOutcome::Goal, 3, counts));
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(mCareer->mSpread.achIcons[k]->mVisible, k == c.achievement);
            EXPECT_EQ(mProfile->achievements[5 * 3 + k], k == c.achievement ? 1 : 0);
        }
        EXPECT_EQ(mCareer->mSpread.achIcons[c.achievement]->mX, 40);
        // One achievement gives 300 + 50. bonus_super 5 is far above one, so no prize cash is
        // added.
        EXPECT_EQ(mProfile->bestMoney[3], 300 + 50);
    }
}

TEST_F(TMBoard_CareerTest, ALowerReplayKeepsTheBestAndAFailedDayKeepsTheFurthest)
{
    mProfile->furthestLevel = 5;
    mProfile->bestMoney[3] = 5000;
    mCareer->Show();
    Click(Day(3));
    // 400 is below the stored 5000, so the best stays as it was.
    mCareer->ShowLevelResult(Finished(400, DayOutcome::Expert, 3));
    EXPECT_EQ(mProfile->bestMoney[3], 5000);
    EXPECT_EQ(mProfile->expert[3], 1) << "the expert flag is set all the same";
    EXPECT_EQ(mCareer->GetSplash(), mCareer->FindChild("expert_splash"));
    EXPECT_EQ(mGame->GetPref().GetHiScoreTable(false)[0].Name() == L"Tester", false) << "no record offered";
    EXPECT_EQ(mProfile->furthestLevel, 5);

    Click(Day(5));
    // A failed day at the furthest level opens nothing and stores no best.
    mCareer->ShowLevelResult(Finished(10, DayOutcome::Failed, 5));
    EXPECT_EQ(mProfile->furthestLevel, 5);
    EXPECT_EQ(mProfile->bestMoney[5], 0);
    EXPECT_EQ(mCareer->GetSplash(), mCareer->FindChild("fail_splash"));
    // 201 updates run the whole count-up. After it a failed day offers play again, not the next
    // day.
    for (int i = 0; i < 201; ++i)
        mCareer->Update();
    EXPECT_TRUE(mCareer->mPlayButton->mVisible);
    EXPECT_FALSE(mCareer->mNextButton->mVisible);
}

TEST_F(TMBoard_CareerTest, TheCareerTotalOfferedToTheRecordsStaysWithinRange)
{
    mProfile->furthestLevel = 4;
    for (int level = 1; level <= 3; ++level)
        mProfile->bestMoney[static_cast<size_t>(level)] = 0x7FFFFF00;
    mCareer->Show();
    Click(Day(4));
    mCareer->ShowLevelResult(Finished(1000, DayOutcome::Goal, 4));
    EXPECT_EQ(mGame->GetPref().GetHiScoreTable(false)[0].score, 0x7FFFFFFF);
}

TEST_F(TMBoard_CareerTest, ComicsComeBeforeTheirDaysEveryTimeAndAfterTheLastDay)
{
    mProfile->furthestLevel = 60;
    mCareer->Show();
    for (int round = 0; round < 2; ++round) { // a replay shows the comic again
        SCOPED_TRACE(round);
        // Day 1 opens the three comix00 pages as pages 1 to 3.
        mCareer->StartDay(1);
        EXPECT_EQ(mCareer->GetComicPage(), 1);
        EXPECT_TRUE(mCareer->mComics->mVisible);
        EXPECT_TRUE(ComicShown("comix00a"));
        Click(mCareer->mComicNext);
        EXPECT_EQ(mCareer->GetComicPage(), 2);
        Click(mCareer->mComicNext);
        EXPECT_EQ(mCareer->GetComicPage(), 3);
        EXPECT_TRUE(ComicShown("comix00c"));
        // Day 6 opens page 4, comix05, straight away.
        mCareer->StartDay(6);
        EXPECT_EQ(mCareer->GetComicPage(), 4);
        // The comics are hidden by hand before the replay round starts.
        mCareer->mComics->SetVisible(false);
    }
    mCareer->StartDay(7);
    EXPECT_EQ(mCareer->GetComicPage(), 4) << "days without a comic change nothing";

    // The last day passed: the ending comic, no count-up under it, and its button leads to the menu. The result
    // comes to a hidden board, which is shown after it, as the game hands a finished day over.
    mCareer->StartDay(59);
    mCareer->SetVisible(false);
    mCareer->ShowLevelResult(Finished(100, DayOutcome::Goal, 59));
    mCareer->Show();
    // The ending comic stands in place of the count-up.
    EXPECT_EQ(mCareer->GetComicPage(), TMBoard_Career::kEndingComic);
    EXPECT_TRUE(mCareer->mComics->mVisible);
    EXPECT_TRUE(ComicShown("comix60"));
    // One update shows that no count-up started under the comic.
    mCareer->Update();
    EXPECT_FALSE(mCareer->IsResultRunning());
    // Its button closes the comic, leaving page 0, and the book gives way to the main menu.
    Click(mCareer->mComicNext);
    EXPECT_EQ(mCareer->GetComicPage(), 0);
    EXPECT_FALSE(mCareer->mVisible);
    EXPECT_TRUE(mMenu->mVisible);
}

TEST_F(TMBoard_CareerTest, AMissingComicPageGoesOnToTheLevel)
{
    mProfile->furthestLevel = 20;
    mCareer->Show();
    mCareer->StartDay(16); // comix15 is not in the content
    // The warning names the page, and the start goes on as if the comic had ended.
    EXPECT_TRUE(ContentWarningHas("comic page \"comix15\" missing"));
    EXPECT_EQ(mCareer->GetComicPage(), 0);
    EXPECT_FALSE(mCareer->mVisible);
    EXPECT_TRUE(mGameBoard->IsWaitingForLoad()) << "the level loads";
}

TEST_F(TMBoard_CareerTest, AConfirmedResetIsInThePlayerFileAtOnce)
{
    mProfile->furthestLevel = 30;
    mProfile->bestMoney[3] = 700;
    // The save puts furthest level 30 and best 700 in the player file, so the reread proves the
    // reset wrote over them.
    ASSERT_TRUE(mGame->GetPref().Save());
    mCareer->Show();
    // Level 30 is day 15 of cafe 2.
    EXPECT_EQ(mCareer->GetShownCafe(), 2);

    // The player answers the question box with a click on its yes button.
    Platform::PostMessage(mGame->mMainWindow, Platform::WM_LBUTTONDOWN, Platform::MK_LBUTTON,
                          Platform::MakeLParam(300, 370));
    Platform::PostMessage(mGame->mMainWindow, Platform::WM_LBUTTONUP, 0, Platform::MakeLParam(300, 370));
    // The question box opens during this click and takes the posted down and up as its answer.
    Click(mCareer->mResetButton);
    EXPECT_EQ(mCareer->GetShownCafe(), 1);
    EXPECT_EQ(mCareer->GetSelectedDay(), 1);

    // A fresh TMPref with no game reads the file back, so the check is on disk, not on the profile
    // in memory.
    TMPref reread(nullptr);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetProfile()->furthestLevel, 1);
    EXPECT_EQ(reread.GetProfile()->bestMoney[3], 0);
    EXPECT_EQ(reread.GetProfile()->Name(), L"Tester");
}

TEST_F(TMBoard_CareerTest, DayOneGoesThroughItsComicToTheBriefingOverThePausedBoard)
{
    // A scene and a level 1 with goals 50 and 100 are written so that day 1 can load.
    WriteScene("s1.xml", kGameSceneObjects, kGameSceneParam);
    WriteGameLevel(1, false, "", std::string(kGameLevelObjects) + R"(<params normal="50" expert="100"/>)");
    mCareer->Show();
    Click(Day(1));
    Click(mCareer->mPlayButton);
    // Each opening page shows and is turned by its next button; after the last one the page is 0
    // and the level loads.
    for (const char* page : {"comix00a", "comix00b", "comix00c"}) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(ComicShown(page));
        Click(mCareer->mComicNext);
    }
    EXPECT_EQ(mCareer->GetComicPage(), 0);
    EXPECT_FALSE(mCareer->mVisible);
    ASSERT_TRUE(mGameBoard->IsWaitingForLoad());
    while (mGameBoard->IsWaitingForLoad()) {
        if (mGame->mLoadingThreadCompleted)
            mGameBoard->FinishLevelLoad();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a load takes long: wait, do not spin
    }
    EXPECT_EQ(mGameBoard->mLevel, 1);
    TMBoard_Briefing* briefing = TMBoardTestAccess(*mGameBoard).GetBriefing();
    EXPECT_TRUE(briefing->mVisible);
    // The briefing holds the board paused once; its start button lifts the pause and the board
    // runs.
    EXPECT_EQ(mGameBoard->mPauseCount, 1);
    ASSERT_NE(briefing->mStartButton, nullptr);
    // ButtonRelease with the start button's address is the briefing's click.
    briefing->ButtonRelease(reinterpret_cast<intptr_t>(briefing->mStartButton));
    EXPECT_FALSE(briefing->mVisible);
    EXPECT_EQ(mGameBoard->mPauseCount, 0);
    EXPECT_TRUE(mGameBoard->mRunning);
}

TEST_F(TMBoard_CareerTest, ADayButtonSelectsAnOpenDayAndPlayStartsIt)
{
    mProfile->furthestLevel = 5;
    // Day 3's best of 120 becomes the score variable once the day is selected.
    mProfile->bestMoney[3] = 120;
    mCareer->Show();
    Click(Day(3));
    EXPECT_EQ(mCareer->GetSelectedDay(), 3);
    EXPECT_EQ(Var("day"), L"3");
    EXPECT_EQ(Var("score"), L"120");
    EXPECT_EQ(Var("brief_debrief"), L"Day three");
    // goals[2] is day 3's goal text, indexed from 0.
    EXPECT_TRUE(mCareer->mSpread.goals[2]->mVisible);
    EXPECT_TRUE(mCareer->mSpread.photoGoal->mVisible);
    Click(mCareer->mPlayButton);
    EXPECT_FALSE(mCareer->mVisible);
    EXPECT_TRUE(mGameBoard->IsWaitingForLoad());
}

/// The numbers of the debrief's line that begins with the word, in order; empty without such a line.
std::vector<int> DebriefLine(const std::wstring& debrief, const std::wstring& word)
{
    std::wistringstream lines(debrief);
    for (std::wstring line; std::getline(lines, line);) {
        // rfind from position 0 tests for a prefix: the line must begin with the word and a space.
        if (line.rfind(word + L" ", 0) != 0)
            continue;
        std::vector<int> numbers;
        std::wistringstream words(line);
        for (std::wstring token; words >> token;) {
            // A token counts as a number when it begins with a digit or a minus sign. Words, "x"
            // and "=" are skipped, so "medals 2 x 50 = 100" gives 2, 50 and 100.
            if (!token.empty() && (std::iswdigit(token[0]) || token[0] == L'-'))
                numbers.push_back(std::stoi(token));
        }
        // Only the first matching line is read.
        return numbers;
    }
    return {};
}

TEST_F(TMBoard_CareerTest, TheDaysPageShowsThePartsThatAddUpToTheResultAndTheStampTheGoalsGive)
{
    // Goal 100, expert 200; 50 per medal, the prize (100) for two. Each row: what the day took in and lost, its
    // rewards and breakdowns.
    const struct {
        const char* name;
        int takings;
        int losses;
        int left;                                  // guests who left
        int untaken;                               // what they cost beyond the money there was
        std::array<int, kAchievementCount> counts; // ice, clean, happy rewards; breakdowns
        DayOutcome outcome;
        int medals;
        bool prize;
    } cases[] = {
        {"won with two medals, the prize and a penalty", 180, 30, 2, 0, {0, 1, 0, 0}, DayOutcome::Goal, 2, true},
        {"won with one medal", 140, 0, 0, 0, {0, 0, 0, 0}, DayOutcome::Goal, 1, false},
        {"won after a guest left at the empty till", 140, 0, 1, 15, {0, 0, 0, 0}, DayOutcome::Goal, 1, false},
        {"expert without medals", 250, 0, 0, 0, {0, 0, 0, 1}, DayOutcome::Expert, 0, false},
        {"expert with a penalty and the prize", 260, 40, 3, 5, {1, 1, 0, 0}, DayOutcome::Expert, 3, true},
        {"lost with a penalty", 90, 20, 1, 0, {0, 1, 0, 0}, DayOutcome::Failed, 0, false},
        {"lost without one", 60, 0, 0, 0, {0, 0, 0, 0}, DayOutcome::Failed, 0, false},
        {"lost with guests who left the till empty", 60, 0, 4, 40, {0, 0, 0, 0}, DayOutcome::Failed, 0, false},
    };
    // Each achievement asks for a single count, and the last entry of counts is breakdowns. A row
    // with no rewards and no breakdown still wins the no-broke medal.
    pugi::xml_document level;
    ASSERT_TRUE(level.load_string(R"(<level><achparams freeze="1" clean="1" candy="1" no_broke="1" bonus_cash="50"
        bonus_super="2" bonus_super_cash="100"/></level>)"));
    TMBoardTestAccess(*mGameBoard).ReadAchParams(level.child("level"));
    mProfile->furthestLevel = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mProfile->bestMoney[3] = 0;
        mCareer->Show();
        Click(Day(3));
        // The money at closing against goal 100 and expert 200 gives the outcome. Worked: 180 - 30
        // = 150 is Goal, 260 - 40 = 220 is Expert and 90 - 20 = 70 is Failed.
        DayResult day{OutcomeOf(c.takings - c.losses, 100, 200), c.takings - c.losses, 3,
                      DayAchievements{mGameBoard->GetAchParams(), c.counts}};
        day.takings = c.takings;
        day.losses = c.losses;
        day.guestsLeft = c.left;
        day.lossesUntaken = c.untaken;
        day.goal = 100;
        day.expertGoal = 200;
        ASSERT_EQ(day.outcome, c.outcome);
        mCareer->ShowLevelResult(day);
        // 201 updates run the whole count-up, so the score is final.
        for (int i = 0; i < 201; ++i)
            mCareer->Update();
        const std::wstring debrief = Var("brief_debrief");
        SCOPED_TRACE(std::string(debrief.begin(), debrief.end()));
        const int result = std::stoi(Var("score"));

        const std::vector<int> takings = DebriefLine(debrief, L"takings");
        const std::vector<int> losses = DebriefLine(debrief, L"losses");
        const std::vector<int> closing = DebriefLine(debrief, L"closing");
        // Takings give one number, losses two (amount and guests) and closing at least two.
        ASSERT_EQ(takings.size(), 1u);
        ASSERT_EQ(losses.size(), 2u);
        ASSERT_GE(closing.size(), 2u);
        EXPECT_EQ(takings[0], c.takings);
        EXPECT_EQ(losses[0], c.losses);
        EXPECT_EQ(losses[1], c.left) << "a loss of $0 says how many guests left";
        EXPECT_EQ(debrief.find(L"empty till") != std::wstring::npos, c.untaken > 0)
            << "less taken than the guests cost: the line says the till ran empty";
        EXPECT_EQ(closing[0], takings[0] - losses[0]);
        // The stamp is the one the money at closing earns against the goals the page shows; a lost day's line
        // gives the goal and what the day fell short of it.
        ASSERT_EQ(closing.size(), 3u);
        const bool lost = debrief.find(L"short") != std::wstring::npos;
        // A lost line gives money, goal and shortfall, so its stamp is checked against the goal
        // with an expert bound just above it. A won line gives money, goal and expert. Worked: 70,
        // 100, short 30 gives OutcomeOf(70, 100, 101), which is Failed.
        const DayOutcome stamped =
            lost ? OutcomeOf(closing[0], closing[1], closing[1] + 1) : OutcomeOf(closing[0], closing[1], closing[2]);
        EXPECT_EQ(stamped, c.outcome);
        if (lost) {
            EXPECT_EQ(closing[2], closing[1] - closing[0]);
        }
        EXPECT_EQ(mCareer->mSpread.photoExpert->mVisible, c.outcome == DayOutcome::Expert);
        EXPECT_EQ(mCareer->mSpread.photoGoal->mVisible, c.outcome == DayOutcome::Goal);
        EXPECT_EQ(debrief.rfind(c.outcome == DayOutcome::Failed ? L"lost" : L"won", 0), 0u);

        const std::vector<int> medals = DebriefLine(debrief, L"medals");
        const std::vector<int> prize = DebriefLine(debrief, L"prize");
        // Worked for the first row: closing 150 + medals 2 x 50 = 100 + prize 100 makes 350, the
        // score.
        int parts = closing[0];
        if (c.outcome != DayOutcome::Failed) {
            ASSERT_EQ(medals.size(), 3u);
            EXPECT_EQ(medals[0], c.medals);
            EXPECT_EQ(medals[2], medals[0] * medals[1]);
            parts += medals[2];
        } else {
            EXPECT_TRUE(medals.empty()) << "a lost day earns no medal";
        }
        EXPECT_EQ(prize.empty(), !c.prize);
        if (!prize.empty())
            parts += prize[0];
        EXPECT_EQ(parts, result) << "the parts add up to the result";
        int icons = 0;
        for (TMCandyWidget* icon : mCareer->mSpread.achIcons)
            icons += icon->mVisible ? 1 : 0;
        EXPECT_EQ(icons, c.medals) << "the page's medals are the day's";
        EXPECT_EQ(mCareer->mSpread.achPrize->mVisible, c.prize);
    }
}

TEST_F(TMBoard_CareerTest, AReplayBelowTheBestShowsItsOwnMedalsAndTheBestBeside)
{
    mProfile->furthestLevel = 4;
    mProfile->bestMoney[3] = 900;
    mProfile->expert[3] = 1;
    for (size_t k = 0; k < 5; ++k)
        mProfile->achievements[5 * 3 + k] = 1; // every medal and the prize, kept from the best day
    mCareer->Show();
    Click(Day(3));
    std::array<int, kAchievementCount> breakdown{};
    breakdown[IndexOf(Achievement::NoBroke)] = 1;
    // A breakdown loses no-broke, and this replay is expected to show no medal and no prize, even
    // though every flag is stored.
    mCareer->ShowLevelResult(Finished(300, DayOutcome::Goal, 3, breakdown));
    EXPECT_TRUE(mCareer->mSpread.photoGoal->mVisible) << "this day's stamp, not the stored expert one";
    EXPECT_FALSE(mCareer->mSpread.photoExpert->mVisible);
    for (TMCandyWidget* icon : mCareer->mSpread.achIcons)
        EXPECT_FALSE(icon->mVisible);
    EXPECT_FALSE(mCareer->mSpread.achPrize->mVisible);
    EXPECT_EQ(DebriefLine(Var("brief_debrief"), L"best"), std::vector<int>{900});
    // Choosing another day and coming back shows the stored best: the expert stamp and a score of
    // 900.
    Click(Day(2));
    Click(Day(3));
    EXPECT_TRUE(mCareer->mSpread.photoExpert->mVisible) << "chosen again, the day shows its stored best";
    EXPECT_EQ(Var("score"), L"900");
}

TEST_F(TMBoard_CareerTest, TheHudsMedalsAreThePagesAfterAScriptedDay)
{
    // Freeze asks for two rewards, clean for one, candy for three; one row per day.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> rewards; // kind, amount
        bool breakdown;
    } cases[] = {
        {"a long ice run is one reward of two", {{TMMiniGame::kRewardIce, 3}, {TMMiniGame::kRewardClean, 1}}, false},
        {"two ice rewards and a breakdown", {{TMMiniGame::kRewardIce, 1}, {TMMiniGame::kRewardIce, 1}}, true},
        {"candy two of three", {{TMMiniGame::kRewardHappy, 1}, {TMMiniGame::kRewardHappy, 2}}, false},
        {"candy three of three",
         {{TMMiniGame::kRewardHappy, 1}, {TMMiniGame::kRewardHappy, 1}, {TMMiniGame::kRewardHappy, 1}},
         true},
    };
    pugi::xml_document level;
    ASSERT_TRUE(level.load_string(R"(<level><params normal="10" expert="1000"/><achparams freeze="2" clean="1"
        candy="3" no_broke="1" bonus_cash="50" bonus_super="5"/></level>)"));
    // Level 3 and its goals are read once; the achievement parameters are read again in each case
    // before StartLevel.
    mGameBoard->mLevel = 3;
    TMBoardTestAccess(*mGameBoard).ReadGoalParams(level.child("level"));
    TMCandyWidget* hudMedals = mGameBoard->FindChild("hud")->FindChild("achievments");
    ASSERT_NE(hudMedals, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mProfile->furthestLevel = 3;
        mProfile->bestMoney[3] = 0;
        TMBoardTestAccess(*mGameBoard).ReadAchParams(level.child("level"));
        mGameBoard->SetVisible(true);
        // Each case plays a short day: 50 money, the rewards and, if set, a breakdown.
        mGameBoard->StartLevel();
        mGameBoard->EarnMoney(50);
        for (const auto& [kind, amount] : c.rewards)
            mGameBoard->ApplyMiniGameBonus(kind, amount);
        if (c.breakdown)
            mGameBoard->ReportBreakdown();
        // The HUD's icons are read before ResetLevel, while the day's state still stands.
        std::array<bool, kAchievementCount> onHud{};
        for (const Achievement achievement : kAchievements) {
            // HUD children are named ach_ followed by the achievement's number.
            const std::string name = "ach_" + std::to_string(NumberOf(achievement));
            onHud[IndexOf(achievement)] = hudMedals->FindChild(name)->mVisible;
        }
        mGameBoard->ResetLevel();
        // FinishLevel hands the day to the career book, which must then be visible with the same
        // icons as the HUD.
        mGameBoard->FinishLevel();
        ASSERT_TRUE(mCareer->mVisible);
        for (const Achievement achievement : kAchievements) {
            SCOPED_TRACE(NumberOf(achievement));
            EXPECT_EQ(mCareer->mSpread.achIcons[IndexOf(achievement)]->mVisible, onHud[IndexOf(achievement)]);
        }
    }
}

TEST_F(TMBoard_CareerTest, NextDayActsOnItsFirstClick)
{
    // Clicked as a player does, as soon as it shows: it shows only once it can act.
    mProfile->furthestLevel = 4;
    mCareer->Show();
    Click(Day(3));
    Pyxo::WidgetManager& manager = *mGame->mWidgetManager;
    // The book joins the widget manager so that real mouse events reach it; it is removed at the
    // end.
    manager.AddWidget(mCareer.get());
    mCareer->ShowLevelResult(Finished(300, DayOutcome::Goal, 3));
    int steps = 0;
    // At most 400 steps of page turn and count-up, and the play button must stay hidden at every
    // step.
    while (!mCareer->mNextButton->mVisible && steps++ < 400) {
        mMenu->Update(); // the book's page turn
        mCareer->Update();
        EXPECT_FALSE(mCareer->mPlayButton->mVisible);
    }
    ASSERT_TRUE(mCareer->mNextButton->mVisible);
    EXPECT_FALSE(mCareer->mNextButton->mDisabled);
    Pyxo::Point at;
    // The screen position is the sum of the offsets up the parent chain, stopping at the first
    // parent that is not a Pyxo::Widget.
    for (Pyxo::Widget* w = mCareer->mNextButton; w; w = dynamic_cast<Pyxo::Widget*>(w->mParent)) {
        at.mX += w->mX;
        at.mY += w->mY;
    }
    // Move, down and up at 5, 5 inside the button, as a player clicks.
    manager.MouseMove(at.mX + 5, at.mY + 5);
    manager.MouseDown(at.mX + 5, at.mY + 5, 1);
    manager.MouseUp(at.mX + 5, at.mY + 5, 1);
    EXPECT_FALSE(mCareer->mVisible);
    EXPECT_TRUE(mGameBoard->IsWaitingForLoad()) << "day 4 loads";
    manager.RemoveWidget(mCareer.get());
}

TEST_F(TMBoard_CareerTest, ALevelRefusedAtLoadIsSaidWhereItWasChosen)
{
    // The fixture has no level files: each load is refused and the game board hands the level back.
    const struct {
        bool survival;
        int level; // a career level of the first cafe, or a survival cafe
        const wchar_t* refused;
        const wchar_t* own; // its words once chosen again
    } cases[] = {{false, 4, L"day 4 refused", L"Day four"}, {true, 2, L"cafe refused", L"cafe 2 words"}};
    mProfile->furthestLevel = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.survival ? "survival" : "career");
        // Reads the words where the refusal is said: the cafe's description on the survival page,
        // or brief_debrief in the book.
        const auto said = [&] {
            // A description that is not a TMText reads as empty text.
            auto* description = dynamic_cast<TMText*>(mSurvivalScreen->mDescriptions[size_t(c.level - 1)]);
            return c.survival ? (description ? description->GetText() : L"") : Var("brief_debrief");
        };
        const auto choose = [&](int level) {
            if (c.survival)
                mSurvivalScreen->OnControl(
                    reinterpret_cast<intptr_t>(mSurvivalScreen->mCafeButtons[size_t(level - 1)]));
            else
                Click(Day(level));
        };
        // The play call itself must succeed; the refusal comes at load.
        ASSERT_TRUE(c.survival ? mGame->PlaySurvivalLevel(c.level) : mGame->PlayCareerLevel(c.level));
        for (int spins = 0; mGameBoard->IsWaitingForLoad(); ++spins) {
            // The cap on spins fails the test instead of letting it hang.
            ASSERT_LT(spins, 10'000'000) << "the load never ended";
            if (mGame->mLoadingThreadCompleted)
                mGameBoard->FinishLevelLoad();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a load takes long: wait, do not spin
        }
        EXPECT_FALSE(mGameBoard->mRunning);
        EXPECT_TRUE(c.survival ? mSurvivalScreen->mVisible : mCareer->mVisible);
        EXPECT_EQ(c.survival ? mSurvivalScreen->GetSelectedCafe() : mCareer->GetSelectedDay(), c.level);
        EXPECT_EQ(said(), c.refused);
        // Choosing another level and then this one again brings back the level's own words: "Day
        // four" or "cafe 2 words".
        choose(1);
        choose(c.level);
        EXPECT_EQ(said(), c.own) << "chosen again, the level has its own words";
        (c.survival ? static_cast<TMCandyWidget*>(mSurvivalScreen.get()) : mCareer.get())->SetVisible(false);
    }
}

} // namespace

// The game board's rules outside the level's loading: cafes and days, the end of a level, the splashes, the
// mini-game rewards, the time points it cannot serve, and the level's result.

#include "game/TMBoard_Game3.h"

#include "engine/EventQueue.h"
#include "engine/TMCountdown.h"
#include "engine/TMItem.h"
#include "engine/TMPickItem.h"
#include "engine/TextVars.h"
#include "game/TBoard_Hud.h"
#include "game/TMBoard_Briefing.h"
#include "game/TMBoard_EscapeMenu.h"
#include "game/TMBoard_Upgrade.h"
#include "game/TMBoss.h"
#include "game/TMClient.h"
#include "game/TMMiniGame.h"
#include "game/TMPref.h"
#include "shell/WidgetManager.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/TMBoardTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace GameTest;

class GameBoardRulesTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        WriteGameConfig(mFolder, R"(<upgrade>
            <functional object="bonus" name="money" min_level="1" max_level="3"/>
            <functional object="cook" name="speed" min_level="1" max_level="3"/></upgrade>)");
        mBoard3 = &MakeGameBoard();
    }

    void TearDown() override
    {
        // The client list is global and outlives the board, and a registered client holds a career
        // day open, so it is emptied before the fixture's own teardown to keep one test's guests
        // out of the next.
        gClients.clear();
        GameFixture::TearDown();
    }

    /// A level element parsed from the text.
    pugi::xml_node Level(const std::string& text)
    {
        // pugixml's load_string resets the document, so every node an earlier Level call returned
        // dies here; a text that fails to parse yields an empty node, since the result is not
        // checked.
        mLevelDoc.load_string(text.c_str());
        return mLevelDoc.child("level");
    }

    /// The board's state beyond its public surface.
    [[nodiscard]] TMBoardTestAccess Seam() const { return TMBoardTestAccess(*mBoard3); }

    TMBoard_Game3* mBoard3 = nullptr;
    // Backs every node that Level returns, so those nodes stay valid only until the next Level
    // call or the end of the test.
    pugi::xml_document mLevelDoc;
};

TEST_F(GameBoardRulesTest, TheBoardHoldsItsScreensUnderTheirNames)
{
    // The HUD, upgrade screen and briefing are found by name under the board, the mini-game under
    // the HUD, while the escape menu is checked among the widget manager's top-level widgets
    // instead.
    EXPECT_EQ(mBoard3->FindChild("hud"), Seam().GetHud());
    EXPECT_EQ(Seam().GetHud()->FindChild("minigame"), Seam().GetMiniGame());
    EXPECT_EQ(mBoard3->FindChild("upgrade"), Seam().GetUpgradeScreen());
    EXPECT_EQ(mBoard3->FindChild("briefingdlg"), Seam().GetBriefing());
    ASSERT_NE(Seam().GetTutorial(), nullptr);
    const auto& top = mGame->mWidgetManager->mWidgets;
    EXPECT_NE(std::find(top.begin(), top.end(), mBoard3->GetEscapeMenu()), top.end());
}

TEST_F(GameBoardRulesTest, TheCafeRulesAreTheBoardsStateAndGoWithTheBoard)
{
    CafeRules* rules = CafeRules::Of(mBoard3);
    // The board is its own CafeRules: Of hands back the same object, so everything set through the
    // rules below is read back from the board's fields.
    ASSERT_EQ(rules, static_cast<CafeRules*>(mBoard3));
    EXPECT_FALSE(rules->IsIced());
    EXPECT_FALSE(rules->IsSpeeded());
    // Starting the ice countdown is what IsIced reads; the speed countdown is separate, so one
    // reward never reports the other.
    Seam().GetIceCountdown().Start(5.0f);
    EXPECT_TRUE(rules->IsIced());
    EXPECT_FALSE(rules->IsSpeeded()) << "the two rewards run apart";
    Seam().GetSpeedCountdown().Start(5.0f);
    EXPECT_TRUE(rules->IsSpeeded());

    mBoard3->mSurvival = true;
    EXPECT_TRUE(rules->IsSurvival());
    const int money = mBoard3->mMoney;
    rules->EarnMoney(7);
    EXPECT_EQ(mBoard3->mMoney, money + 7);
    rules->LoseLife();
    // Lives start at kSurvivalLives here without StartLevel, so one LoseLife through the rules
    // leaves one fewer.
    EXPECT_EQ(Seam().GetLives(), TMBoard_Game3::kSurvivalLives - 1);

    // Destroying the board must take every actor in gItems with it, since actors keep a pointer to
    // its rules.
    DestroyGameBoard();
    EXPECT_TRUE(gItems.empty()) << "no actor outlives the board whose rules it keeps";
    EXPECT_EQ(CafeRules::Of(nullptr), nullptr) << "an actor loaded on no board keeps no rules";
}

TEST_F(GameBoardRulesTest, ALevelStartSetsTheGoalsCafeAndDayTexts)
{
    // Career cafes hold 15 and then 20 days, so level 17 is the second day of cafe 2: 17 - 15 = 2.
    mBoard3->mLevel = 17;
    Seam().ReadGoalParams(Level(R"(<level><params normal="300" expert="450"/></level>)"));
    mBoard3->StartLevel();
    TextVars* vars = mGame->GetTextVars();
    EXPECT_EQ(vars->Get("normal"), L"300");
    EXPECT_EQ(vars->Get("expert"), L"450");
    EXPECT_EQ(vars->Get("cafe"), L"2");
    EXPECT_EQ(vars->Get("day"), L"2");
    EXPECT_TRUE(Seam().GetHud()->mVisible);
    EXPECT_TRUE(Seam().GetBriefing()->mVisible);
}

TEST_F(GameBoardRulesTest, CareerLevelsBelongToTheirCafeAndDay)
{
    struct Case {
        int level;
        int cafe;
        int day;
    };
    // Cafe 1 covers levels 1 to 15, cafe 2 covers 16 to 35 and cafe 3 covers 36 to 59; level 60
    // falls past the last cafe and gives 0 for both cafe and day.
    const Case cases[] = {{1, 1, 1}, {15, 1, 15}, {16, 2, 1}, {35, 2, 20}, {36, 3, 1}, {59, 3, 24}, {60, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        mBoard3->mLevel = c.level;
        EXPECT_EQ(Seam().GetCafeIndex(), c.cafe);
        EXPECT_EQ(Seam().GetDayOfLevel(), c.day);
    }
    mBoard3->mSurvival = true;
    mBoard3->mLevel = 2;
    EXPECT_EQ(Seam().GetCafeIndex(), 2) << "a survival cafe is its number";
}

TEST_F(GameBoardRulesTest, SurvivalEndsWhenALifeIsLostWithNoneLeft)
{
    mBoard3->mSurvival = true;
    // StartLevel gives a survival level 3 lives; losing all three leaves it running, and only a
    // loss with none left ends it.
    mBoard3->StartLevel();
    ASSERT_EQ(Seam().GetLives(), 3);
    for (int lost = 1; lost <= 3; ++lost) {
        mBoard3->LoseLife();
        EXPECT_FALSE(mBoard3->IsLevelOver()) << lost << " lives lost";
    }
    EXPECT_EQ(Seam().GetLives(), 0);
    mBoard3->LoseLife();
    EXPECT_TRUE(mBoard3->IsLevelOver());

    mBoard3->mSurvival = false;
    // A career StartLevel sets whatever lives it sets, and LoseLife must not change that count.
    mBoard3->StartLevel();
    const int lives = Seam().GetLives();
    mBoard3->LoseLife();
    EXPECT_EQ(Seam().GetLives(), lives) << "career days have no lives to lose";
}

TEST_F(GameBoardRulesTest, ACareerDayStaysOpenWhileAClientIsInTheCafe)
{
    mBoard3->mSurvival = false;
    // With the event queue finished and no client registered, a career day is over; one registered
    // client is enough to hold it open until it unregisters.
    ASSERT_TRUE(mBoard3->mEvents.IsFinished());
    EXPECT_TRUE(mBoard3->IsLevelOver());
    TMClientStand client;
    client.Register();
    EXPECT_FALSE(mBoard3->IsLevelOver());
    client.Unregister();
    EXPECT_TRUE(mBoard3->IsLevelOver());
}

TEST_F(GameBoardRulesTest, OneSplashPerMoneyChangeTheGoalsFirst)
{
    mBoard3->mLevel = 2;
    // Goal 100, expert 150: 90 reaches neither; +200 makes 290, past both, yet that single change
    // shows only the goal splash; the next change, +1, shows the expert splash.
    Seam().ReadGoalParams(Level(R"(<level><params normal="100" expert="150"/></level>)"));
    mBoard3->StartLevel();
    mBoard3->AddMoney(90);
    EXPECT_FALSE(Seam().IsGoalSplashShown());
    mBoard3->AddMoney(200);
    EXPECT_TRUE(Seam().IsGoalSplashShown());
    EXPECT_FALSE(Seam().IsExpertSplashShown()) << "the expert splash waits for the next change";
    mBoard3->AddMoney(1);
    EXPECT_TRUE(Seam().IsExpertSplashShown());
}

TEST_F(GameBoardRulesTest, MiniGameRewardsPayMoneyStartCountdownsAndCountAchievements)
{
    mBoard3->mLevel = 2;
    mBoard3->StartLevel();
    ProfileRecord* profile = mGame->GetPref().GetProfile();

    struct CoinCase {
        int amount;
        bool upgraded;
        int money;
    };
    for (const CoinCase c :
         {CoinCase{1, false, 10}, CoinCase{3, false, 30}, CoinCase{1, true, 25}, CoinCase{3, true, 75}}) {
        SCOPED_TRACE(std::to_string(c.amount) + (c.upgraded ? " with the money upgrade" : ""));
        // The test switches this profile upgrade slot on or off to set the coin reward: kind 0
        // pays 10 per amount without it and 25 per amount with it, so 3 with it gives 75.
        profile->upgrades[13] = c.upgraded ? 1 : 0;
        mBoard3->mMoney = 0;
        mBoard3->ApplyMiniGameBonus(0, c.amount);
        EXPECT_EQ(mBoard3->mMoney, c.money);
    }

    for (const int amount : {1, 3}) {
        SCOPED_TRACE(amount);
        mBoard3->ApplyMiniGameBonus(2, amount);
        // Kinds 2 and 4 restart the ice and speed countdowns at 4 s per amount rather than adding
        // to them, so the second round reads 12, not 16.
        EXPECT_FLOAT_EQ(Seam().GetIceCountdown().GetRemaining(), 4.0f * static_cast<float>(amount));
        mBoard3->ApplyMiniGameBonus(4, amount);
        EXPECT_FLOAT_EQ(Seam().GetSpeedCountdown().GetRemaining(), 4.0f * static_cast<float>(amount));
    }
    EXPECT_EQ(Seam().GetAchievementCounter(Achievement::Freeze), 2);

    mBoard3->ApplyMiniGameBonus(1, 1);
    mBoard3->ApplyMiniGameBonus(3, 3);
    mBoard3->ApplyMiniGameBonus(3, 1);
    // Each call counts one toward its achievement whatever the amount: one kind 1 call gives Clean
    // 1, two kind 3 calls give Candy 2.
    EXPECT_EQ(Seam().GetAchievementCounter(Achievement::Clean), 1);
    EXPECT_EQ(Seam().GetAchievementCounter(Achievement::Candy), 2) << "one per reward, whatever its amount";

    const int money = mBoard3->mMoney;
    mBoard3->ApplyMiniGameBonus(5, 3);
    EXPECT_EQ(mBoard3->mMoney, money) << "kind 5 gives nothing";

    // A target of 0 means the level has no such achievement.
    Seam().ReadAchParams(Level(R"(<level><achparams clean="0"/></level>)"));
    // With the level's clean target read as 0, a further kind 1 reward leaves Clean at 1.
    mBoard3->ApplyMiniGameBonus(1, 3);
    EXPECT_EQ(Seam().GetAchievementCounter(Achievement::Clean), 1);

    // The next career day counts afresh; workers count their breakdowns.
    mBoard3->StartLevel();
    // A new StartLevel zeroes the achievement counters; ReportBreakdown then counts one NoBroke.
    EXPECT_EQ(Seam().GetAchievementCounter(Achievement::Freeze), 0);
    mBoard3->ReportBreakdown();
    EXPECT_EQ(Seam().GetAchievementCounter(Achievement::NoBroke), 1);
}

TEST_F(GameBoardRulesTest, TimePointsNoClientCanServeAreTakenAndDroppedLoggedOncePerReason)
{
    mBoard3->mLevel = 3;
    mBoard3->StartLevel();
    TimePoint closing;
    closing.event = "closing";
    TimePoint empty;
    TimePoint unknownKind;
    unknownKind.event = "client";
    unknownKind.type = "client99";
    unknownKind.params = {"1000"};
    TimePoint noOrder;
    noOrder.event = "client";
    noOrder.type = "client01";
    // Each point is taken and dropped (true), so the queue does not offer it again; closing and
    // client99 go through twice, making six dispatches but only four log lines, one per reason.
    for (TimePoint* point : {&closing, &empty, &unknownKind, &noOrder, &closing, &unknownKind})
        EXPECT_TRUE(mBoard3->TryDispatchEvent(point));

    int logged = 0;
    for (const std::string& line : mLog)
        logged += line.find("cannot be served; dropped") != std::string::npos ? 1 : 0;
    EXPECT_EQ(logged, 4);
    EXPECT_TRUE(ContentWarningHas("event \"closing\" cannot be served"));
    EXPECT_TRUE(ContentWarningHas("an empty time point cannot be served"));
    EXPECT_TRUE(ContentWarningHas("client kind \"client99\" without configuration"));
    EXPECT_TRUE(ContentWarningHas("a client event without an order"));

    TimePoint order;
    order.event = "client";
    order.type = "client01";
    order.params = {"1000", "sit"};
    // A well-formed order with no free client is refused (false), so it stays to be offered again.
    EXPECT_FALSE(mBoard3->TryDispatchEvent(&order)) << "no free client yet: offered again later";
}

TEST_F(GameBoardRulesTest, ACareerResultIsExpertGoalOrFailedAndTheBookShowsIt)
{
    struct Case {
        int money;
        DayOutcome result;
    };
    mBoard3->mLevel = 2;
    Seam().ReadGoalParams(Level(R"(<level><params normal="100" expert="200"/></level>)"));
    // Both bounds count as reached: 200 is Expert, 199 and 100 are Goal, and 99 Failed.
    for (const Case c : {Case{200, DayOutcome::Expert}, Case{199, DayOutcome::Goal}, Case{100, DayOutcome::Goal},
                         Case{99, DayOutcome::Failed}}) {
        SCOPED_TRACE(c.money);
        mBoard3->mVisible = true;
        mCareer->mVisible = false;
        mBoard3->mMoney = c.money;
        // Each FinishLevel hides the board and shows the career result, so both are reset before
        // every case; the player file is written as well.
        mBoard3->FinishLevel();
        EXPECT_EQ(Seam().GetLastResult(), c.result);
        EXPECT_FALSE(mBoard3->mVisible);
        EXPECT_TRUE(mCareer->mVisible);
    }
    EXPECT_TRUE(fs::exists(PrefPath()));
}

TEST_F(GameBoardRulesTest, ASurvivalScoreOpensTheRecordsWhenPlacedAndTheSurvivalScreenWhenNot)
{
    mBoard3->mSurvival = true;
    mBoard3->mLevel = 1;
    TMPref::HiScoreTable& table = mGame->GetPref().GetHiScoreTable(true);
    // Every row holds 1000, so 500 places nowhere and the survival screen shows; 1500 tops the
    // table at place 0 under the profile's name and opens the records instead.
    for (HiScoreRecord& row : table) {
        row.SetName(L"Ace");
        row.score = 1000;
    }
    mBoard3->mMoney = 500;
    mBoard3->FinishLevel();
    EXPECT_EQ(Seam().GetLastPlace(), TMPref::kNotPlaced);
    EXPECT_TRUE(mSurvivalScreen->mVisible);
    EXPECT_FALSE(mHiScores->mVisible);

    mSurvivalScreen->mVisible = false;
    mBoard3->mMoney = 1500;
    mBoard3->FinishLevel();
    EXPECT_EQ(Seam().GetLastPlace(), 0);
    EXPECT_TRUE(mHiScores->mVisible);
    EXPECT_FALSE(mSurvivalScreen->mVisible);
    EXPECT_EQ(table[0].Name(), L"Tester");
    EXPECT_EQ(table[0].score, 1500);
}

TEST_F(GameBoardRulesTest, AGuestWhoLeavesAtAShortTillCostsOnlyWhatThereWas)
{
    mBoard3->mLevel = 2;
    Seam().ReadGoalParams(Level(R"(<level><params normal="100" expert="200"/></level>)"));
    mBoard3->StartLevel();
    // From 20 in the till, the first -15 takes 15, the second takes the 5 left and the third takes
    // 0: losses 20, three guests gone, and 45 - 20 = 25 owed but not taken.
    mBoard3->EarnMoney(20);
    for (int guest = 0; guest < 3; ++guest)
        mBoard3->EarnMoney(-15); // 15 taken, then the 5 left, then nothing
    // A zero amount counts as no leaving guest, which is why guestsLeft stays at 3.
    mBoard3->EarnMoney(0);       // a guest whose leaving costs nothing is no loss
    const DayResult day = Seam().DayOf();
    EXPECT_EQ(mBoard3->mMoney, 0);
    EXPECT_EQ(day.takings, 20);
    EXPECT_EQ(day.losses, 20);
    EXPECT_EQ(day.guestsLeft, 3);
    EXPECT_EQ(day.lossesUntaken, 25);
    mBoard3->StartLevel();
    EXPECT_EQ(Seam().DayOf().guestsLeft, 0) << "each day counts afresh";
    EXPECT_EQ(Seam().DayOf().lossesUntaken, 0);
}

TEST_F(GameBoardRulesTest, AFinishedDayOffersAnUpgradeOnlyWhenOneIsLeft)
{
    ProfileRecord* profile = mGame->GetPref().GetProfile();
    profile->furthestLevel = 2;
    mBoard3->mLevel = 2;
    Seam().ReadGoalParams(Level(R"(<level><params normal="100" expert="200"/></level>)"));
    Seam().ReadUpgradeStages(Level(R"(<level upgrade="func"/>)"));
    mBoard3->mMoney = 150;
    mBoard3->mVisible = true;

    // The upgrade screen shows only when this is the furthest level, the goal is met (150 against
    // 100), the level names an upgrade stage and an upgrade of that kind is still unowned; the
    // career result appears only once the screen hides.
    mBoard3->OnLevelFinished();
    TMBoard_Upgrade* screen = Seam().GetUpgradeScreen();
    EXPECT_TRUE(screen->mVisible);
    EXPECT_FALSE(mCareer->mVisible) << "the result waits for the upgrade screen";
    screen->Hide();
    EXPECT_TRUE(mCareer->mVisible);
    EXPECT_EQ(Seam().GetLastResult(), DayOutcome::Goal);

    // Every upgrade of the kind owned: the result at once, no empty screen.
    profile->upgrades[13] = 1;
    profile->upgrades[6] = 1;
    mCareer->mVisible = false;
    mBoard3->mVisible = true;
    mBoard3->OnLevelFinished();
    EXPECT_FALSE(screen->mVisible);
    EXPECT_TRUE(mCareer->mVisible);

    // A day played again, or one below its goal, offers nothing.
    profile->upgrades[13] = 0;
    // furthestLevel 3 makes level 2 a replay and money 50 misses the goal; either case skips the
    // screen.
    for (const auto& [furthest, money] : {std::pair{3, 150}, std::pair{2, 50}}) {
        profile->furthestLevel = furthest;
        mBoard3->mMoney = money;
        mCareer->mVisible = false;
        mBoard3->OnLevelFinished();
        EXPECT_FALSE(screen->mVisible);
        EXPECT_TRUE(mCareer->mVisible);
    }

    // Exactly the goal reaches it.
    profile->furthestLevel = 2;
    mBoard3->mMoney = 100;
    mBoard3->mVisible = true;
    mBoard3->OnLevelFinished();
    EXPECT_TRUE(screen->mVisible);
    screen->Hide();
}

TEST_F(GameBoardRulesTest, AResultThatCannotBeSavedIsStillShown)
{
    // The player file's folder is a file: pref.dat cannot be written.
    fs::remove_all(PrefPath().parent_path());
    // A file now stands where the player file's folder should be, so the save fails; the result
    // must still be computed and shown, with the failure logged.
    WriteBytes(PrefPath().parent_path(), {1, 2, 3});
    mBoard3->mLevel = 2;
    Seam().ReadGoalParams(Level(R"(<level><params normal="100" expert="200"/></level>)"));
    mBoard3->mMoney = 120;
    mBoard3->FinishLevel();
    EXPECT_EQ(Seam().GetLastResult(), DayOutcome::Goal);
    EXPECT_TRUE(mCareer->mVisible);
    EXPECT_TRUE(LogHas("level 2: the player file could not be saved"));
}

TEST_F(GameBoardRulesTest, AClickGoesToTheBossAsItsNextTargetOnlyWhenTheBossIsOne)
{
    TMPickItem table;
    TMItem stranger;
    gBoss = &stranger;
    // gBoss holds a plain TMItem here, and the click must be ignored rather than treated as a
    // boss.
    mBoard3->OnObjectClicked(&table); // not a TMBoss: nothing happens
    TMBoss boss;
    gBoss = &boss;
    mBoard3->OnObjectClicked(&table); // a boss the level leaves out: nothing happens
    EXPECT_TRUE(boss.GetTargets().empty());
    boss.mPresent = true;
    // Only a boss with mPresent set takes targets, and the null click adds none, leaving exactly
    // the table.
    mBoard3->OnObjectClicked(&table);
    mBoard3->OnObjectClicked(nullptr);
    ASSERT_EQ(boss.GetTargets().size(), 1u);
    EXPECT_EQ(boss.GetTargets().front(), &table);
    boss.ClearTargets();
    // The boss is a local, so gBoss is cleared before it goes out of scope.
    gBoss = nullptr;
}

TEST_F(GameBoardRulesTest, EscapeOpensTheEscapeMenuOrClosesWhatIsOpen)
{
    TMBoard_Briefing* briefing = Seam().GetBriefing();
    TMBoard_EscapeMenu* menu = mBoard3->GetEscapeMenu();
    ASSERT_NE(menu, nullptr);
    briefing->Show();
    // Escape (27) closes the briefing alone; the next Escape opens the escape menu, Enter (13)
    // leaves it as it is, and a further Escape closes it.
    mBoard3->KeyUp(27);
    EXPECT_FALSE(briefing->mVisible);
    EXPECT_FALSE(menu->mVisible) << "Escape on the briefing only closes it";
    mBoard3->KeyUp(27);
    EXPECT_TRUE(menu->mVisible);
    mBoard3->KeyUp(13);
    EXPECT_TRUE(menu->mVisible);
    mBoard3->KeyUp(27);
    EXPECT_FALSE(menu->mVisible);
}

} // namespace

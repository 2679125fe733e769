// Career days and survival cafes loaded on the level-loading thread from fixture levels and run to their results,
// the test playing the actors' part: money, lost lives and time points no client can serve. Also what a level
// load changes and the next one puts back: upgrade skins and the level's overrides.

#include "engine/EventQueue.h"
#include "engine/ItemFactory.h"
#include "engine/PersInfo.h"
#include "engine/TMItem.h"
#include "game/StatusIndicators.h"
#include "game/TMBoard_Game3.h"
#include "game/TMBoss.h"
#include "game/TMClient.h"
#include "game/TMItemBonus.h"
#include "game/TMPeriodItem.h"
#include "game/TMPref.h"
#include "game/TMTrash.h"
#include "game/TMTray.h"
#include "game/TMWorker.h"
#include "tests/SuiteLabels.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/TMBoardTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace GameTest;

// The floor upgrade names two objects to reskin; the decor one has min_level 2, which the reskin
// test treats as a cafe 2 upgrade that a cafe 1 day does not apply.
constexpr const char* kCatalogue = R"(<upgrade>
    <functional object="cook" name="speed" min_level="1" max_level="3"/>
    <functional object="juicer" name="speed" min_level="1" max_level="3"/>
    <visual object="floor" name="marble" min_level="1" max_level="3">
        <object name="floor01"/><object name="missing01"/></visual>
    <visual object="decor" name="plants" min_level="2" max_level="3"><object name="decor01"/></visual>
</upgrade>)";

// Every test starts from the same configuration and scene s1.xml, then writes the level it needs.
class GameLevelRunTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        WriteGameConfig(mFolder, kCatalogue);
        WriteScene("s1.xml", kGameSceneObjects, kGameSceneParam);
    }

    [[nodiscard]] static std::string SkinOf(const char* name)
    {
        TMItem* item = TMItem::FindByName(name);
        return item ? item->GetSkin() : "<none>";
    }
};

ILVANE_THREADED_SUITE(GameLevelRunTest);

// Both queued events fail to serve, so the only money is the 60 added by the test: that reaches
// the normal goal of 50 but not the expert 100, giving Goal. The previewed floor is then found
// owned in a freshly loaded pref.dat.
TEST_F(GameLevelRunTest, ACareerDayRunsToItsResultAndThePlayerFileKeepsAPreviewedUpgrade)
{
    WriteLevel(2, false, std::string(kGameLevelObjects) + R"(<params normal="50" expert="100"/>
        <events_queue><time_point time="0.5" event="closing"/>
            <time_point time="1" event="client" type="client99"><param name="1000"/></time_point>
        </events_queue>)");
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    ASSERT_TRUE(StartLevelForTest(2, false));
    EXPECT_EQ(seam.GetNormalGoal(), 50);
    EXPECT_EQ(board.GetAchParams().bonusSuper, 4);
    EXPECT_TRUE(board.mVisible);

    ASSERT_FALSE(seam.GetVisualUpgrades().empty()) << "the catalogue offers the floor";
    TMBoard_Game3::UpgradeEntry& floor = seam.GetVisualUpgrades()[0];
    board.ApplyUpgradeEntry(floor, true);
    // A preview reskins the floor's objects at once, before the day has ended.
    EXPECT_EQ(SkinOf("floor01"), "gold");
    board.AddMoney(60);

    ASSERT_TRUE(RunUntilStopped(1000)) << "the day ends once its queue is through";
    EXPECT_TRUE(ContentWarningHas("event \"closing\" cannot be served"));
    EXPECT_TRUE(ContentWarningHas("client kind \"client99\" without configuration"));
    EXPECT_EQ(seam.GetLastResult(), DayOutcome::Goal);
    EXPECT_FALSE(board.mVisible);
    EXPECT_TRUE(mCareer->mVisible);

    // A separate TMPref read from disk shows the day's end wrote the file, rather than only
    // updating the loaded profile.
    TMPref fresh(mGame);
    ASSERT_TRUE(fresh.Load());
    EXPECT_EQ(fresh.GetProfile()->Name(), L"Tester");
    EXPECT_EQ(fresh.GetProfile()->upgrades[static_cast<size_t>(floor.flagIndex)], 1);
}

// The order names a client kind, and the seat it is given is the stand named "client1"; state 1
// and patience 100 show it came in with the seat's full patience.
TEST_F(GameLevelRunTest, AClientTheBoardSeatsStartsWithFullPatience)
{
    // client01 has no starting patience of its own: the board's seat gives it.
    WriteLevel(2, false, std::string(kGameLevelObjects) + R"(<params normal="50" expert="100"/>)");
    TMBoard_Game3& board = MakeGameBoard();
    ASSERT_TRUE(StartLevelForTest(2, false));
    ASSERT_TRUE(board.TryDispatchEvent(KeptOrder("client01", {"1000"})));
    TMClientStand* client = gStandClientsByName.at("client1");
    EXPECT_EQ(client->GetState(), 1);
    EXPECT_FLOAT_EQ(client->GetPatience(), 100.0f);
}

// Survival cafe 1 starts with 3 lives. Money reaching 100 moves the stage counter to 2, whose
// "func" stage becomes the one pending upgrade. Taking the offer sets kind 1 and clears it, and
// applying writes only the board's flags. Three lost lives leave the cafe running, the fourth ends
// it, and the score of 100 lands in row 0 of the survival table.
TEST_F(GameLevelRunTest, ASurvivalCafeEarnsUpgradesByDayAndEndsWithTheFourthLostLife)
{
    WriteGameLevel(1, true, "", std::string(kGameLevelObjects) + R"(
        <stages><stage num="2" upgrade="func"/><stage num="3" upgrade="vis"/></stages>
        <events_queue><templates><order_template name="none"/></templates><stages>
            <stage points="100"><time_point_template prob="1" event="closing" order_template="none" time_min="0.1"
                time_max="0.1"/></stage>
            <stage points="300"><time_point_template prob="1" time_min="0.1" time_max="0.1"/></stage>
        </stages></events_queue>)");
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    ASSERT_TRUE(StartLevelForTest(1, true));
    EXPECT_EQ(seam.GetLives(), 3);
    EXPECT_EQ(seam.GetCafeIndex(), 1);

    // The first stage's time point carries an event no one serves; it is dropped and returned to
    // the pool, which then holds exactly one.
    StepGame(100);
    EXPECT_TRUE(ContentWarningHas("event \"closing\" cannot be served"));
    EXPECT_EQ(gTimePointPool.Size(), 1u) << "each dropped time point goes back to the pool for the next";

    board.AddMoney(100);
    EXPECT_EQ(board.GetStageCounter(), 2);
    ASSERT_EQ(seam.GetPendingUpgrades().size(), 1u);
    std::vector<TMBoard_Game3::UpgradeEntry*> offers;
    // Both functional entries of the catalogue are offered; the visual ones wait for stage 3's
    // "vis".
    ASSERT_EQ(board.OfferUpgrades(offers), 2);
    EXPECT_EQ(seam.GetLevelUpgradeKind(), 1);
    EXPECT_TRUE(seam.GetPendingUpgrades().empty());
    board.ApplyUpgradeEntry(*offers[0], true);
    EXPECT_TRUE(board.IsUpgradeOwned("cook", "speed"));
    EXPECT_EQ(mGame->GetPref().GetProfile()->upgrades[6], 0) << "survival upgrades stay out of the profile";

    // The second stage's template names no event, so each time point it makes is empty and logged.
    StepGame(100);
    EXPECT_TRUE(ContentWarningHas("an empty time point cannot be served"));
    for (int lost = 0; lost < 3; ++lost)
        board.LoseLife();
    StepGame(300);
    EXPECT_TRUE(board.mRunning) << "with three lives lost the cafe runs on";
    board.LoseLife();
    ASSERT_TRUE(RunUntilStopped(1000));
    EXPECT_EQ(seam.GetLastPlace(), 0);
    EXPECT_TRUE(mHiScores->mVisible);

    TMPref fresh(mGame);
    ASSERT_TRUE(fresh.Load());
    const HiScoreRecord& row = fresh.GetHiScoreTable(true)[0];
    EXPECT_EQ(row.Name(), L"Tester");
    EXPECT_EQ(row.score, 100);
}

// The decor flag is owned in the profile but belongs to cafe 2, so loading this cafe 1 day leaves
// decor01 as it was. A floor preview turns gold and a withdrawal turns it back to plain and
// unowned. Owning it again and reloading applies it at load.
TEST_F(GameLevelRunTest, OwnedVisualUpgradesOfTheCafeReskinAtLoadAndAPreviewIsWithdrawn)
{
    WriteLevel(2, false, std::string(kGameLevelObjects) + R"(<params normal="50" expert="100"/>)");
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    ProfileRecord* profile = mGame->GetPref().GetProfile();
    TMBoard_Game3::UpgradeEntry& floor = seam.GetVisualUpgrades()[0];
    TMBoard_Game3::UpgradeEntry& decor = seam.GetVisualUpgrades()[1];
    profile->upgrades[static_cast<size_t>(decor.flagIndex)] = 1; // a cafe 2 upgrade: not applied in cafe 1

    ASSERT_TRUE(StartLevelForTest(2, false));
    const std::string plainDecor = SkinOf("decor01");
    EXPECT_NE(plainDecor, "gold");
    board.ApplyUpgradeEntry(floor, true);
    EXPECT_EQ(SkinOf("floor01"), "gold");
    board.ApplyUpgradeEntry(floor, false);
    EXPECT_EQ(SkinOf("floor01"), "plain");
    EXPECT_FALSE(board.IsUpgradeOwned("floor", "marble"));

    board.ApplyUpgradeEntry(floor, true);
    // Loading the same day again must apply owned upgrades from the flags, since the preview's
    // reskin does not survive a reload by itself.
    ASSERT_TRUE(StartLevelForTest(2, false));
    EXPECT_EQ(SkinOf("floor01"), "gold") << "owned, so applied by the load";
    EXPECT_EQ(SkinOf("decor01"), plainDecor);
}

// Level 2 overrides some cook and client01 fields and the boss speed, and names an unknown worker
// "fridge", which is logged. Fields it leaves out keep their configured values (tidinessUp 1,
// money01Y 20). Loading level 3, which has no overrides, puts back workTime 5, tidinessDown 2,
// money01G 30, lossesMoney 15 and boss speed 200.
TEST_F(GameLevelRunTest, OverridesHoldForTheirLevelOnly)
{
    WriteGameLevel(2, false, R"(override_boss_speed="50")", R"(<params normal="50" expert="100"/>
        <override_workers><worker name="cook" work_time="1" tidiness_down="9"/><worker name="fridge"/>
        </override_workers>
        <override_clients><client name="client01" client_money01_g="99" client_losses_money="1"
            client_start_stamina="40"/></override_clients>)");
    WriteLevel(3, false, R"(<params normal="50" expert="100"/>)");
    MakeGameBoard();
    ASSERT_TRUE(StartLevelForTest(2, false));
    // The same config pointers are read after the next load, so the overrides and their undoing
    // happen in place on these objects.
    const WorkerConfig* cook = FindWorkerConfig("cook");
    const ClientConfig* client = FindClientConfig("client01");
    ASSERT_NE(cook, nullptr);
    ASSERT_NE(client, nullptr);
    EXPECT_FLOAT_EQ(cook->workTime, 1.0f);
    EXPECT_FLOAT_EQ(cook->tidinessUp, 1.0f);
    EXPECT_FLOAT_EQ(cook->tidinessDown, 9.0f);
    EXPECT_TRUE(cook->hasStartTidiness);
    EXPECT_FLOAT_EQ(cook->startTidiness, 100.0f);
    EXPECT_EQ(client->money01G, 99);
    EXPECT_EQ(client->money01Y, 20);
    EXPECT_EQ(client->lossesMoney, 1);
    EXPECT_TRUE(client->hasStartPatience);
    EXPECT_FLOAT_EQ(client->startPatience, 40.0f);
    EXPECT_FLOAT_EQ(gPersByName["boss"].moveSpeed, 50.0f);
    EXPECT_TRUE(ContentWarningHas("cfg\\l2.xml: override_workers/worker names no worker type \"fridge\""));

    ASSERT_TRUE(StartLevelForTest(3, false));
    EXPECT_FLOAT_EQ(cook->workTime, 5.0f);
    EXPECT_FLOAT_EQ(cook->tidinessDown, 2.0f);
    EXPECT_FALSE(cook->hasStartTidiness);
    EXPECT_EQ(client->money01G, 30);
    EXPECT_EQ(client->lossesMoney, 15);
    EXPECT_FALSE(client->hasStartPatience);
    EXPECT_FLOAT_EQ(gPersByName["boss"].moveSpeed, 200.0f);
}

// The configuration has an empty workers section, so there is no boss for the speed override to
// change; the load logs it and the day still runs to its end.
TEST_F(GameLevelRunTest, ABossSpeedOverrideWithoutABossIsLoggedAndTheDayRuns)
{
    WriteGameConfig(mFolder, kCatalogue, "<workers/>");
    WriteGameLevel(2, false, R"(override_boss_speed="50")", R"(<params normal="50" expert="100"/>)");
    MakeGameBoard();
    ASSERT_TRUE(StartLevelForTest(2, false));
    EXPECT_TRUE(ContentWarningHas("cfg\\l2.xml: override_boss_speed without a \"boss\" description"));
    EXPECT_TRUE(RunUntilStopped(1000));
}

// Four setups: no boss in the scene, a boss the level's objects leave out, a "boss" that is a
// plain item, and a real boss in the level. Without a real boss the load warns once, and two
// clicks on table1 add nothing; with one they give the boss two targets.
TEST_F(GameLevelRunTest, ALevelWithoutItsBossSaysSoOnceAndIgnoresClicks)
{
    constexpr const char* kBoss = R"(<object class="boss" name="boss"/>)";
    constexpr const char* kBossEntry = R"(<object name="boss"/>)";
    struct Case {
        const char* name;
        const char* sceneBoss;
        const char* levelBoss;
        bool bossPresent;
    };
    const Case cases[] = {
        {"no boss in the scene", "", "", false},
        {"a boss the level leaves out", kBoss, "", false},
        {"a \"boss\" of another class", R"(<object class="item" name="boss"/>)", kBossEntry, false},
        {"the boss in the level", kBoss, kBossEntry, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteScene("s1.xml",
                   std::string(kGameSceneObjects) + c.sceneBoss +
                       R"(<object class="pickable" name="table1" rgn="0 0 10 0 10 10 0 10"/>)",
                   kGameSceneParam);
        WriteGameLevel(2, false, "",
                       std::string(R"(<params normal="50" expert="100"/><objects><object name="table1"/>)") +
                           c.levelBoss +
                           R"(</objects><events_queue><time_point time="100" type="tick"/></events_queue>)");
        MakeGameBoard();
        // Warnings pile up across the cases of one test, so each case counts only what its own
        // load adds.
        const int before = ContentWarningCount("cfg\\l2.xml: no object \"boss\" in the level; clicks do nothing");
        ASSERT_TRUE(StartLevelForTest(2, false));
        mGameBoard->ClickItem("table1");
        mGameBoard->ClickItem("table1");
        StepGame(); // the clicks are handed on after the objects' update
        EXPECT_EQ(ContentWarningCount("cfg\\l2.xml: no object \"boss\" in the level; clicks do nothing") - before,
                  c.bossPresent ? 0 : 1)
            << "told once, at the load";
        // The cast skips the target check when "boss" is missing or is not a TMBoss, as in the
        // item case.
        TMItem* boss = TMItem::FindByName("boss");
        if (auto* walker = dynamic_cast<TMBoss*>(boss)) {
            EXPECT_EQ(walker->GetTargets().size(), c.bossPresent ? 2u : 0u) << "clicks reach only a boss in play";
        }
        EXPECT_TRUE(mGameBoard->mRunning);
    }
}

// Level 1 carries the lesson: a first client without a param is refused at load with one warning
// and the career book shown. The same client later in the queue, or on level 2, is accepted.
TEST_F(GameLevelRunTest, ATutorialDayWhoseFirstClientOrdersNothingIsRefusedAtLoad)
{
    // The lesson waits for its first client; one that orders nothing never comes, and the day never ends.
    constexpr const char* kOrders = R"(<time_point time="1" event="client" type="client01"><param name="1000"/>
        </time_point>)";
    constexpr const char* kNothing = R"(<time_point time="1" event="client" type="client01"/>)";
    const struct {
        const char* name;
        int level;
        std::string events;
        bool refused;
    } cases[] = {
        {"the tutorial's first client orders nothing", 1, std::string(kNothing) + kOrders, true},
        {"a later client orders nothing", 1, std::string(kOrders) + kNothing, false},
        {"a day without the lesson", 2, std::string(kNothing) + kOrders, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLevel(c.level, false,
                   std::string(kGameLevelObjects) + R"(<params normal="50" expert="100"/><events_queue>)" + c.events +
                       "</events_queue>");
        MakeGameBoard();
        // The expected warning names the case's own level file, so cfg\l1.xml or cfg\l2.xml.
        const std::string fault = "cfg\\l" + std::to_string(c.level) +
                                  ".xml: the tutorial's first client orders nothing; a day with it cannot be played";
        const int told = ContentWarningCount(fault);
        EXPECT_EQ(StartLevelForTest(c.level, false), !c.refused);
        EXPECT_EQ(ContentWarningCount(fault) - told, c.refused ? 1 : 0);
        EXPECT_EQ(mCareer->mVisible, c.refused) << "a refused day goes back to the book";
    }
}

// No level 7 or survival 4 file was written, so both loads fail and go back to their own screens.
// No career result is set, the survival place stays -1, and pref.dat keeps its last write time, so
// nothing was saved.
TEST_F(GameLevelRunTest, AFailedLoadReturnsToTheScreenItCameFromWithNothingScored)
{
    MakeGameBoard();
    // Taken before either attempt; an equal time afterwards shows neither failed load wrote the
    // player file.
    const auto written = fs::last_write_time(PrefPath());
    EXPECT_FALSE(StartLevelForTest(7, false));
    EXPECT_TRUE(mCareer->mVisible);
    EXPECT_FALSE(mGameBoard->mVisible);
    EXPECT_TRUE(LogHas("career day 7: the level could not be loaded; back to the career book"));
    EXPECT_EQ(TMBoardTestAccess(*mGameBoard).GetLastResult(), std::nullopt);

    EXPECT_FALSE(StartLevelForTest(4, true));
    EXPECT_TRUE(mSurvivalScreen->mVisible);
    EXPECT_EQ(TMBoardTestAccess(*mGameBoard).GetLastPlace(), -1);
    EXPECT_EQ(fs::last_write_time(PrefPath()), written);
}

// The factory table must list exactly these thirteen class names in this order. Scene s2 pairs
// places with occupants by their number: table3 with worker3 and each client place with its
// client. table5 gets none, and nor does tray1.
TEST_F(GameLevelRunTest, TheFactoryMakesTheGamesActorsAndAPlaceLeadsToItsOccupant)
{
    const char* classes[] = {"item",
                             "pickable",
                             "boss",
                             "worker",
                             "tray",
                             "status_bubble",
                             "trash_bin",
                             "status_hp_worker",
                             "status_hp_client",
                             "period_item",
                             "client",
                             "client_sit",
                             "item_bonus"};
    const std::vector<ItemFactoryEntry>& table = ItemFactoryTable();
    ASSERT_EQ(table.size(), std::size(classes));
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].className, classes[i]);

    WriteScene("s2.xml", R"(
        <object class="boss" name="boss"/><object class="item_bonus" name="bonus"/>
        <object class="worker" name="worker3" skin="cook"/><object class="item" name="table3"/>
        <object class="worker" name="worker5"/><object class="item" name="table5"/>
        <object class="client" name="client2"/><object class="pickable" name="client_place2"/>
        <object class="client_sit" name="client_sit4"/><object class="item" name="client_sit_place4"/>
        <object class="tray" name="tray1" thing="1000"/><object class="trash_bin" name="trash_bin"/>
        <object class="period_item" name="cake" thing="0001"/><object class="status_bubble" name="status_bubble_worker3"/>
        <object class="status_hp_worker" name="status_hp_worker3"/><object class="status_hp_client" name="status_hp_client2"/>)");
    // The last argument makes this level use scene s2; worker5 and table5 are in the scene but not
    // among the level's objects.
    WriteLevel(2, false, R"(<params normal="50" expert="100"/><objects><object name="boss"/><object name="bonus"/>
        <object name="worker3"/><object name="table3"/><object name="client2"/><object name="client_place2"/>
        <object name="client_sit4"/><object name="client_sit_place4"/><object name="tray1"/><object name="cake"/>
        </objects>)",
               "scene\\s2.xml");
    MakeGameBoard();
    ASSERT_TRUE(StartLevelForTest(2, false));
    EXPECT_NE(GetBoss(), nullptr);
    EXPECT_NE(GetBonusItem(), nullptr);
    EXPECT_NE(dynamic_cast<TMTrash*>(TMItem::FindByName("trash_bin")), nullptr);
    EXPECT_NE(dynamic_cast<TMStatus_Bubble*>(TMItem::FindByName("status_bubble_worker3")), nullptr);
    EXPECT_NE(dynamic_cast<TMStatus_HP_Worker*>(TMItem::FindByName("status_hp_worker3")), nullptr);
    EXPECT_NE(dynamic_cast<TMStatus_HP_Client*>(TMItem::FindByName("status_hp_client2")), nullptr);
    // For trays and period items the scene's "thing" attribute is what ends up in mValue.
    EXPECT_EQ(TMItem::FindByName("tray1")->mValue, "1000") << "a tray's product is its \"thing\"";
    EXPECT_EQ(TMItem::FindByName("cake")->mValue, "0001");
    EXPECT_EQ(FindWorker("worker3"), TMItem::FindByName("worker3"));

    struct Case {
        const char* place;
        const char* occupant;
    };
    for (const Case c : {Case{"table3", "worker3"}, Case{"table5", nullptr}, Case{"client_place2", "client2"},
                         Case{"client_sit_place4", "client_sit4"}, Case{"tray1", nullptr}}) {
        SCOPED_TRACE(c.place);
        TMItem* occupant = FindPlaceOccupant(TMItem::FindByName(c.place));
        EXPECT_EQ(occupant, c.occupant ? TMItem::FindByName(c.occupant) : nullptr);
    }
    // A standing place and a sitting place lead to occupants of the two different client classes.
    EXPECT_NE(dynamic_cast<TMClientStand*>(FindPlaceOccupant(TMItem::FindByName("client_place2"))), nullptr);
    EXPECT_NE(dynamic_cast<TMClientSit*>(FindPlaceOccupant(TMItem::FindByName("client_sit_place4"))), nullptr);
}

} // namespace

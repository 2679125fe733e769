// The boss: its character records, its pace and trail (the speed bonus only with the owned "boss"/"speed"
// upgrade), the animations of its hands, what it does at each kind of object with the chain bonus and the sounds,
// and where a finished product taken from a worker goes against the wishes of the active clients.
#include "game/TMBoss.h"

#include "engine/LevelObjects.h"
#include "engine/PersInfo.h"
#include "engine/TMItemPart.h"
#include "game/TMBonus.h"
#include "game/TMClient.h"
#include "game/TMWorker.h"
#include "tests/SuiteLabels.h"
#include "tests/TestHelpers.h"
#include "tests/engine/ContentWarningLog.h"
#include "tests/engine/SceneTestKit.h"
#include "tests/game/ClientTestKit.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/PlayfieldTestKit.h"
#include "tests/game/TMBoardTestAccess.h"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace GameTest;

// A catalogue with one functional upgrade, speed on boss, so GetFunctionalUpgrades()[0] in these
// tests is that entry.
constexpr const char* kBossCatalogue = R"(<upgrade>
    <functional object="boss" name="speed" min_level="1" max_level="3"/></upgrade>)";

class TMBossTest : public GameFixture {
protected:
    // The character records and the move-item perses are global tables that the tests fill, so
    // they are emptied before the base fixture tears down.
    void TearDown() override
    {
        ClearPersConfig();
        TMMoveItem::ClearPerses();
        GameFixture::TearDown();
    }

    /// A boss named by the scene, bound to its records.
    static TMBoss* LoadBoss(const char* name)
    {
        // Lets a scene object of class "boss" be built as a TMBoss.
        RegisterItemFactory("boss", []() -> TMItem* { return new TMBoss(); });
        pugi::xml_document scene;
        scene.load_string(
            ("<root><objects><object class=\"boss\" name=\"" + std::string(name) + "\"/></objects></root>").c_str());
        LoadLevelObjects(scene.document_element(), gCurrentBoard);
        // A failed cast gives nullptr, which is returned without binding; on success BindPers ties
        // the boss to the character record of its name.
        auto* boss = dynamic_cast<TMBoss*>(TMItem::FindByName(name));
        if (boss)
            boss->BindPers();
        return boss;
    }
};

// Records are keyed by name; only named first definitions enter gPersConfigs.
TEST_F(TMBossTest, CharacterRecordsAreReadByNameAndBadElementsLogged)
{
    pugi::xml_document config;
    // The first record lacks a name and the third repeats "boss"; both are logged and left out.
    config.load_string(R"(<root><perses><pers wash_time="9"/>
        <pers name="boss" wash_time="2.5" speed_bonus="1.5" idle_rastart_time_min="1" idle_rastart_time_max="3"
              idle_stop_frame="4"/>
        <pers name="boss" wash_time="7"/></perses></root>)");
    EngineTest::ContentWarningLog log;
    LoadPersConfig(config.document_element());
    ASSERT_EQ(gPersConfigs.size(), 1u);
    const PersConfig* boss = FindPersConfig("boss");
    ASSERT_NE(boss, nullptr);
    EXPECT_FLOAT_EQ(boss->washTime, 2.5f) << "the first definition stays";
    EXPECT_FLOAT_EQ(boss->idleRestartMin, 1.0f);
    EXPECT_FLOAT_EQ(boss->idleRestartMax, 3.0f);
    EXPECT_EQ(boss->idleStopFrame, 4);
    EXPECT_TRUE(log.Has("\"pers\" element 1 has no \"name\""));
    EXPECT_TRUE(log.Has("character \"boss\" is defined again"));

    pugi::xml_document none;
    none.load_string("<root/>");
    // Loading a root without "perses" empties the table and warns.
    LoadPersConfig(none.document_element());
    EXPECT_TRUE(gPersConfigs.empty());
    EXPECT_TRUE(log.Has("no \"perses\" element"));
}

TEST_F(TMBossTest, SpeedBonusOnlyWithTheOwnedUpgradeAndNeverStopsTheWalk)
{
    // Written so that the catalogue of the board holds the boss speed upgrade applied below.
    WriteGameConfig(mFolder, kBossCatalogue);
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    board.mSurvival = false;
    pugi::xml_document config;
    config.load_string(R"(<root><perses><pers name="boss" move_speed="200" speed_bonus="1.5"/>
        <pers name="stiff" move_speed="200" speed_bonus="0"/><pers name="ghost" move_speed="200"/></perses></root>)");
    // Move speeds come from LoadPerses and records from LoadPersConfig; erasing the record of
    // ghost afterwards leaves it with a speed but no bonus factor.
    TMMoveItem::LoadPerses(config.document_element());
    LoadPersConfig(config.document_element());
    gPersConfigs.erase("ghost"); // a walker without the boss's own record
    TMBoss* boss = LoadBoss("boss");
    TMBoss* stiff = LoadBoss("stiff");
    TMBoss* ghost = LoadBoss("ghost");
    // All three bosses load, whatever their records hold.
    ASSERT_TRUE(boss && stiff && ghost);
    // Without the upgrade the pace is the plain move speed.
    EXPECT_FLOAT_EQ(boss->GetMoveSpeed(), 200.0f);

    ASSERT_FALSE(seam.GetFunctionalUpgrades().empty());
    board.ApplyUpgradeEntry(seam.GetFunctionalUpgrades()[0], true);
    ASSERT_TRUE(board.IsUpgradeOwned("boss", "speed"));
    // Worked: 200 times the speed bonus of 1.5 gives 300.
    EXPECT_FLOAT_EQ(boss->GetMoveSpeed(), 300.0f);
    EXPECT_FLOAT_EQ(stiff->GetMoveSpeed(), 200.0f) << "a bonus of 0 counts as none";
    EXPECT_FLOAT_EQ(ghost->GetMoveSpeed(), 200.0f) << "without its record the factor is 1";
}

// The trail comes from either the owned upgrade or the running speed reward, and the reward leaves
// the pace alone.
TEST_F(TMBossTest, TrailWithTheSpeedRewardOrTheOwnedUpgrade)
{
    WriteGameConfig(mFolder, kBossCatalogue);
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    board.mSurvival = false;
    RegisterItemFactory("boss", []() -> TMItem* { return new TMBoss(); });
    pugi::xml_document scene;
    scene.load_string(R"(<root><objects><object class="boss" name="boss"/></objects></root>)");
    LoadLevelObjects(scene.document_element(), gCurrentBoard);
    auto* boss = dynamic_cast<TMBoss*>(TMItem::FindByName("boss"));
    ASSERT_NE(boss, nullptr);

    // The trail state is set during Update, so each check follows one.
    boss->Update();
    EXPECT_FALSE(boss->IsTrailOn());
    board.ApplyUpgradeEntry(seam.GetFunctionalUpgrades()[0], true);
    boss->Update();
    EXPECT_TRUE(boss->IsTrailOn()) << "with the owned upgrade";
    board.ApplyUpgradeEntry(seam.GetFunctionalUpgrades()[0], false);
    boss->Update();
    EXPECT_FALSE(boss->IsTrailOn());
    const float pace = boss->GetMoveSpeed();
    // A running speed countdown is the speed reward the next checks mean.
    seam.GetSpeedCountdown().Start(5.0f);
    boss->Update();
    EXPECT_TRUE(boss->IsTrailOn()) << "while the speed reward runs";
    EXPECT_FLOAT_EQ(boss->GetMoveSpeed(), pace) << "the reward only turns the trail on";
}

TEST_F(TMBossTest, TrailAfterimagesFadeFasterWithTheSpeedRewardThanWithTheUpgrade)
{
    WriteGameConfig(mFolder, kBossCatalogue);
    TMBoard_Game3& board = MakeGameBoard();
    const TMBoardTestAccess seam(board);
    board.mSurvival = false;
    // Two one-frame idle sequences for the boss part, so Update has animations to play.
    WriteBytes(mFolder / "anm" / "boss.anm",
               WriteAnmFixture({{"sheet", "bossbboss_idle_empty1", 1, 0, 10, StripFrames(2, 1, 1)},
                                {"sheet", "bossbboss_idle_empty2", 1, 0, 10, StripFrames(2, 1, 1)}},
                               0xC0DE0000));
    RegisterItemFactory("boss", []() -> TMItem* { return new TMBoss(); });
    EngineTest::PlayLevelObjects(
        R"(<root><objects><object class="boss" name="boss"><part name="boss"/></object></objects></root>)",
        R"(<level><objects><object name="boss"/></objects></level>)");
    TMBoss* boss = GetBoss();
    ASSERT_NE(boss, nullptr);
    // A reference to the list of the part, read again after each round of updates.
    const std::list<TMItemPart::Afterimage>& images = boss->FindPart("boss")->GetAfterimages();

    // Each 10 ms frame leaves an afterimage and ages the older ones by the fade rate times the frame time.
    const auto fadeRate = [&] {
        gFrameDelta = 0.01f;
        for (int i = 0; i < 3; ++i)
            boss->Update();
        // Zeroing the frame time keeps later updates from ageing the images further.
        gFrameDelta = 0.0f;
        if (images.size() < 2)
            return 0.0f;
        return (std::prev(images.end())->life - std::prev(images.end(), 2)->life) / 0.01f;
    };
    seam.GetSpeedCountdown().Start(5.0f);
    EXPECT_NEAR(fadeRate(), 600.0f, 0.5f) << "the speed reward";
    // Start(0) ends the reward so that only the upgrade sets the rate.
    seam.GetSpeedCountdown().Start(0.0f);
    board.ApplyUpgradeEntry(seam.GetFunctionalUpgrades()[0], true);
    EXPECT_NEAR(fadeRate(), 500.0f, 0.5f) << "the owned upgrade";
    seam.GetSpeedCountdown().Start(5.0f);
    EXPECT_NEAR(fadeRate(), 600.0f, 0.5f) << "the reward counts first";
    // Deactivates the objects of the scene before the test ends.
    ActivateLevelObjects(false);
}

// ---- Hands and animations, without a board ---------------------------------------------------------------------

class TMBossSceneTest : public EngineTest::SceneFixture {
protected:
    // Each sequence name joins the part name, the orientation "b" and the animation, which is why
    // GetOrientation reads "b" below; held-item animations carry the product mask or "wash" before
    // the boss animation.
    void SetUp() override
    {
        SceneFixture::SetUp();
        RegisterItemFactory("boss", []() -> TMItem* { return new TMBoss(); });
        std::vector<EngineTest::AnmFixtureSequence> body;
        for (const char* animation :
             {"boss_idle_empty1", "boss_idle_empty2", "boss_idle_full", "boss_idle_second", "boss_idle_full_second",
              "boss_move_empty", "boss_move_full", "boss_move_second", "boss_move_full_second"})
            body.push_back({"sheet", std::string("bossb") + animation, 1, 0, 10, {{0, 0, 1, 1, 0, 0}}});
        mScratch.WriteAnm("boss", body);
        std::vector<EngineTest::AnmFixtureSequence> held;
        for (const char* animation : {"0000boss_idle_full", "1000boss_idle_full", "0000boss_idle_second",
                                      "washboss_idle_second", "0100boss_idle_second"})
            held.push_back({"sheet", std::string("held_itemsb") + animation, 1, 0, 10, {{0, 0, 1, 1, 0, 0}}});
        mScratch.WriteAnm("held_items", held);
    }

    // Puts the given parts inside the boss object and the extra entries into the level list, plays
    // both and returns the boss.
    TMBoss* Load(const std::string& parts, const std::string& others = "")
    {
        const std::string text =
            "<root><objects><object class=\"boss\" name=\"boss\">" + parts + "</object></objects></root>";
        EngineTest::PlayLevelObjects(
            text.c_str(), ("<level><objects><object name=\"boss\"/>" + others + "</objects></level>").c_str());
        return GetBoss();
    }
};

// The boss body plus four held-item parts, the count the missing-part test shows the boss expects.
constexpr const char* kFullParts = R"(<part name="boss"/><part name="held_items"/><part name="held_items"/>
    <part name="held_items"/><part name="held_items"/>)";

// Each case sets both hands, then walks and stops, checking the animation chosen from the hands at
// each step.
TEST_F(TMBossSceneTest, MoveStateAnimationsFollowTheHands)
{
    TMBoss* boss = Load(kFullParts);
    ASSERT_NE(boss, nullptr);
    struct Case {
        const char* first;
        const char* second;
        const char* standing;
        const char* walking;
    };
    const Case cases[] = {
        {"1000", "0100", "boss_idle_full_second", "boss_move_full_second"},
        {"1000", "", "boss_idle_full", "boss_move_full"},
        {"", "wash", "boss_idle_second", "boss_move_second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.second);
        boss->SetFirstHand(c.first);
        boss->SetSecondHand(c.second);
        // The walking animation is chosen from the hand contents at once.
        boss->SetMoveState(1);
        EXPECT_EQ(boss->GetCurrentAnimation(), c.walking);
        // Event 3 ends the walk: the move state goes back to 0 and the standing animation follows
        // the same hands.
        boss->OnDelayedEvent(3);
        EXPECT_EQ(boss->GetMoveState(), 0);
        EXPECT_EQ(boss->GetCurrentAnimation(), c.standing);
        EXPECT_EQ(boss->GetOrientation(), "b");
    }
    boss->SetFirstHand("");
    boss->SetSecondHand("");
    boss->SetMoveState(1);
    EXPECT_EQ(boss->GetCurrentAnimation(), "boss_move_empty");
    bool seen[2] = {false, false};
    // Sixty stands make it very likely that both random idles appear.
    for (int i = 0; i < 60; ++i) {
        boss->SetMoveState(0);
        const std::string& animation = boss->GetCurrentAnimation();
        ASSERT_TRUE(animation == "boss_idle_empty1" || animation == "boss_idle_empty2") << animation;
        seen[animation == "boss_idle_empty2" ? 1 : 0] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "empty hands stand with either idle at random";
}

TEST_F(TMBossSceneTest, HandsShowTheirProductsAndWashHidesTheTray)
{
    TMBoss* boss = Load(kFullParts);
    boss->SetFirstHand("1000");
    boss->SetSecondHand("wash");
    boss->SetMoveState(0);
    boss->UpdateVisual();
    // Parts 0 and 1 show the first hand, the empty tray 0000 and the product 1000; parts 2 and 3
    // do the same for the second hand.
    EXPECT_TRUE(boss->GetHandPart(0)->IsVisible());
    EXPECT_EQ(boss->GetHandPart(0)->GetCurrentAnimation(), "0000boss_idle_full");
    EXPECT_EQ(boss->GetHandPart(1)->GetCurrentAnimation(), "1000boss_idle_full");
    EXPECT_FALSE(boss->GetHandPart(2)->IsVisible()) << "washing shows without a tray";
    EXPECT_TRUE(boss->GetHandPart(3)->IsVisible());
    EXPECT_EQ(boss->GetHandPart(3)->GetCurrentAnimation(), "washboss_idle_second");

    boss->SetFirstHand("");
    boss->SetSecondHand("");
    boss->UpdateVisual();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(boss->GetHandPart(i)->IsVisible()) << i;
}

TEST_F(TMBossSceneTest, MissingHandPartsAndRecordAreLoggedAndNeverRead)
{
    EngineTest::ContentWarningLog log;
    TMBoss* boss = Load(R"(<part name="held_items"/><part name="held_items"/>)");
    ASSERT_NE(boss, nullptr);
    // Two held-item parts instead of four, and no character record named boss, are each logged.
    EXPECT_TRUE(log.Has("2 \"held_items\" parts of four"));
    EXPECT_TRUE(log.Has("no \"pers\" of that name"));
    // A missing hand part reads as nullptr, and UpdateVisual still runs on the parts that exist.
    EXPECT_EQ(boss->GetHandPart(2), nullptr);
    boss->SetFirstHand("1000");
    boss->SetSecondHand("0100");
    boss->SetMoveState(0);
    boss->UpdateVisual();
    EXPECT_TRUE(boss->GetHandPart(0)->IsVisible());
}

// An idle pause is held only when a boss record gives restart times.
TEST_F(TMBossSceneTest, IdlesAreHeldOnlyByTheBossesRecord)
{
    const EngineTest::XmlText config(R"(<root><perses><pers name="boss" idle_rastart_time_min="2"
        idle_rastart_time_max="2" idle_stop_frame="0"/></perses></root>)");
    for (const bool record : {true, false}) {
        SCOPED_TRACE(record ? "with its record" : "without a record");
        if (record)
            LoadPersConfig(config.Root());
        else
            ClearPersConfig();
        // Clears the objects of the previous pass so the new boss is the one found by name.
        ClearLevelObjects();
        TMBoss* boss = Load(kFullParts);
        ASSERT_NE(boss, nullptr);
        boss->SetFirstHand("1000");
        boss->SetMoveState(0);
        ASSERT_EQ(boss->GetCurrentAnimation(), "boss_idle_full");
        // Without a record no idle pause is active.
        EXPECT_EQ(boss->IsPauseActive(), record);
        if (record) {
            EXPECT_FLOAT_EQ(boss->GetPauseTime(), 2.0f);
        }
    }
}

// The check on the table with wash in the second hand passes; then the state of the worker decides
// whether the boss must wait there.
TEST_F(TMBossSceneTest, WashingWaitsOnlyForAWorkerBrokenAtTheCheck)
{
    RegisterItemFactory("worker", []() -> TMItem* { return new TMWorker(); });
    // Installed for this test and reset at its end.
    SetPlaceOccupantLookup(&FindGamePlaceOccupant);
    const EngineTest::XmlText config(R"(<root><perses><pers name="boss" wash_time="2"/></perses>
        <workers><worker name="cook" work_time="10" tidiness_down="50" product="1000"/></workers></root>)");
    LoadPersConfig(config.Root());
    LoadWorkersConfig(config.Root());
    // The parts string closes the boss object and opens a pickable table and a worker, so both
    // join the scene beside the boss.
    TMBoss* boss = Load(std::string(kFullParts) + R"(</object>
        <object class="pickable" name="table1"/><object class="worker" name="worker1"><part name="w"/>)",
                        R"(<object name="table1"/><object name="worker1" skin="cook"/>)");
    ASSERT_NE(boss, nullptr);
    TMWorker* worker = FindWorker("worker1");
    TMItem* table = TMItem::FindByName("table1");
    ASSERT_TRUE(worker && table);

    boss->SetSecondHand("wash");
    // The wash is accepted at the table; the real call follows the check as the mover makes them.
    ASSERT_TRUE(boss->Interact(table, true, nullptr));
    boss->Interact(table, false, nullptr);
    EXPECT_FALSE(boss->IsDelayPending()) << "an idle worker needs no wait";
    // With no wait the wash is used up at once.
    EXPECT_EQ(boss->GetSecondHand(), "");

    // These two state changes leave the worker in the state the test treats as broken.
    worker->SetState(3);
    worker->SetState(1);
    boss->SetSecondHand("wash");
    ASSERT_TRUE(boss->Interact(table, true, nullptr));
    boss->Interact(table, false, nullptr);
    EXPECT_TRUE(boss->IsDelayPending()) << "the boss stays at a broken workplace";
    ClearPersConfig();
    ClearWorkersConfig();
    SetPlaceOccupantLookup(nullptr);
}

// ---- Interact per object kind, with the chain bonus and the sounds of the game board --------------------------

/// The game with a recording sound library and its board; the scene is loaded straight into the item lists. Clients
/// of kind "girl" stand at places 1 and 2; the seated client's place is empty and "client_place9" has no client.
class TMBossInteractTest : public PlayfieldTest::PlayfieldFixture {
protected:
    // Builds the standard board with the two sounds recorded, the client records and the scene
    // objects named in the class comment, then seats two client orders.
    void SetUp() override
    {
        PlayfieldFixture::SetUp();
        MakeStandardBoard();
        LoadSounds({"boss_take_item", "make_trash"});
        // The client records and objects come from the shared text of the client test kit.
        const EngineTest::XmlText config(ClientTest::kClientsConfig);
        LoadClientsConfig(config.Root());
        const EngineTest::XmlText scene((std::string("<root><objects>") + ClientTest::kClientObjects + R"(
            <object class="tray" name="material1" thing="1000"/><object class="tray" name="super_material" thing="super"/>
            <object class="tray" name="coffeemachine" thing="0001"/><object class="tray" name="wash_stand" thing="wash"/>
            <object class="tray" name="tray_cups" thing="0100"/><object class="trash_bin" name="trash_bin"/>
            <object class="item" name="window"/><object class="pickable" name="client_place9"/>
            <object class="pickable" name="table5"/></objects></root>)")
                                            .c_str());
        const EngineTest::XmlText level((std::string("<level><objects>") + ClientTest::kClientLevelObjects + R"(
            <object name="material1"/><object name="super_material"/><object name="coffeemachine"/>
            <object name="wash_stand"/><object name="tray_cups"/><object name="trash_bin"/><object name="window"/>
            <object name="client_place9"/><object name="table5"/></objects></level>)")
                                            .c_str());
        // Objects are built, then given their level states, then activated.
        LoadLevelObjects(scene.Root(), gCurrentBoard);
        ApplyLevelObjectStates(level.Root());
        ActivateLevelObjects(true);
        // Both passes seat an order wanting 1000; only the first, with a non-empty wish, moves
        // client1 to its next order entry, after which client1 wants 1000 as the test checks.
        for (const char* wish : {"1000", ""}) {
            mOrders.push_back(ClientTest::MakeOrder("girl", {"1000"}));
            ASSERT_TRUE(SeatStandClient(mOrders.back().get(), 0, 100.0f));
            if (*wish)
                gStandClientsByName.at("client1")->NextOrderEntry(false);
        }
    }

    void TearDown() override
    {
        ClientTest::ClearClientScene();
        PlayfieldFixture::TearDown();
    }

    // Owns the seated orders for the life of the fixture; the clients are given raw pointers to
    // them.
    std::vector<std::unique_ptr<TimePoint>> mOrders;
};

ILVANE_THREADED_SUITE(TMBossInteractTest);

// Each case sets the hands, resets the chain to 1, calls Interact in check mode and confirms
// nothing changed, resets again, then makes the real call and compares hands, chain and sounds.
TEST_F(TMBossInteractTest, InteractCasesPerObjectKind)
{
    TMBoss* boss = GetBoss();
    ASSERT_NE(boss, nullptr);
    // The advanced order entry of client1 wants 1000, the product the client cases serve.
    ASSERT_EQ(gStandClientsByName.at("client1")->GetWantedProduct(), "1000");
    TMBonus& chain = mBoard->GetChainBonus();
    // The chain counter after a call that started at 1: 2 success, 0 broken, 1 no call.
    constexpr int kSuccess = 2;
    constexpr int kBroken = 0;
    constexpr int kNone = 1;
    struct Case {
        const char* object;
        const char* first;
        const char* second;
        bool check;
        int checkChain; // the check mode call's
        const char* firstAfter;
        const char* secondAfter;
        int chain; // the real call's, made when the check said yes
        const char* sound;
    };
    const Case cases[] = {
        {"material1", "", "", true, kNone, "1000", "", kSuccess, "boss_take_item"},
        {"material1", "0100", "", true, kNone, "0100", "1000", kSuccess, "boss_take_item"},
        {"material1", "0100", "0010", false, kBroken, "0100", "0010", kNone, ""},
        {"super_material", "", "0100", true, kNone, "super", "0100", kSuccess, "boss_take_item"},
        {"coffeemachine", "", "", true, kNone, "0001", "", kSuccess, "boss_take_item"},
        {"wash_stand", "", "", true, kNone, "", "wash", kBroken, "boss_take_item"},
        {"wash_stand", "1000", "0010", true, kNone, "1000", "0010", kBroken, ""},
        {"trash_bin", "1000", "0100", true, kNone, "1000", "", kBroken, "make_trash"},
        {"trash_bin", "1000", "", true, kNone, "", "", kBroken, "make_trash"},
        {"trash_bin", "", "", false, kNone, "", "", kNone, ""},
        {"tray_cups", "", "", false, kNone, "", "", kNone, ""},
        {"window", "1000", "", false, kNone, "1000", "", kNone, ""},
        {"table5", "", "", false, kNone, "", "", kNone, ""},
        // The client's own call serves it first; the boss's real call only counts the serve in the chain.
        {"client_place1", "1000", "", true, kNone, "1000", "", kSuccess, ""},
        {"client_place1", "0100", "1000", true, kNone, "0100", "1000", kSuccess, ""},
        {"client_place1", "super", "", true, kNone, "super", "", kSuccess, ""},
        {"client_place1", "0100", "0010", false, kNone, "0100", "0010", kNone, ""},
        {"client_place2", "", "", true, kNone, "", "", kSuccess, ""},
        {"client_sit_place1", "1000", "", false, kBroken, "1000", "", kNone, ""},
        {"client_place9", "1000", "", false, kNone, "1000", "", kNone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " [" + c.first + "|" + c.second + "]");
        TMItem* object = TMItem::FindByName(c.object);
        ASSERT_NE(object, nullptr);
        boss->SetFirstHand(c.first);
        boss->SetSecondHand(c.second);
        (void)TakePlayed();
        // Failure then success: the chain stands at 1 before the check.
        chain.OnAction(0, nullptr);
        chain.OnAction(1, nullptr);
        // Check mode only answers, yet the chain may break there, as the case of the seated client
        // shows.
        EXPECT_EQ(boss->Interact(object, true, nullptr), c.check);
        EXPECT_EQ(chain.GetCounter(), c.checkChain);
        EXPECT_EQ(boss->GetFirstHand(), c.first) << "the check changes nothing";
        EXPECT_EQ(boss->GetSecondHand(), c.second);
        // Reset to 1 again, since the check itself may have moved the counter.
        chain.OnAction(0, nullptr);
        chain.OnAction(1, nullptr);
        // The real call runs only after a yes from the check, and is expected to return false.
        if (c.check) {
            EXPECT_FALSE(boss->Interact(object, false, nullptr));
        }
        EXPECT_EQ(boss->GetFirstHand(), c.firstAfter);
        EXPECT_EQ(boss->GetSecondHand(), c.secondAfter);
        EXPECT_EQ(chain.GetCounter(), c.chain);
        // Expected sound counts: one play of the sound of the case, or none.
        const std::map<std::string, int> expected =
            *c.sound ? std::map<std::string, int>{{c.sound, 1}} : std::map<std::string, int>{};
        EXPECT_EQ(TakePlayed(), expected);
    }
    // A null object is refused in check mode.
    EXPECT_FALSE(boss->Interact(nullptr, true, nullptr));
}

// ---- Taking a finished product, against the wishes of the active clients ---------------------------------------

/// The client scene with a real cook at "table1": its runs take one second and make "1000".
class TMBossTakeTest : public ClientTest::ClientSceneFixture {
protected:
    void SetUp() override
    {
        ClientSceneFixture::SetUp();
        RegisterItemFactory("worker", []() -> TMItem* { return new TMWorker(); });
        const EngineTest::XmlText config(R"(<root><perses><pers name="boss"/></perses>
            <workers><worker name="cook" work_time="1" product="1000"/></workers></root>)");
        LoadPersConfig(config.Root());
        LoadWorkersConfig(config.Root());
        // The shared client scene holds worker1 as a plain item; it is swapped for a worker of
        // skin cook in both the objects and the level.
        std::string objects = ClientTest::kClientObjects;
        const std::string plain = R"(<object class="item" name="worker1"/>)";
        objects.replace(objects.find(plain), plain.size(), R"(<object class="worker" name="worker1"/>)");
        std::string level = ClientTest::kClientLevelObjects;
        const std::string entry = R"(<object name="worker1"/>)";
        level.replace(level.find(entry), entry.size(), R"(<object name="worker1" skin="cook"/>)");
        LoadScene(objects, level);
    }

    // The records are global tables, cleared after the scene so the next test starts empty.
    void TearDown() override
    {
        ClientSceneFixture::TearDown();
        ClearPersConfig();
        ClearWorkersConfig();
    }

    /// The boss at the object as the mover serves it: both checks, then both real calls.
    static bool Visit(const char* name)
    {
        TMItem* object = TMItem::FindByName(name);
        TMBoss* boss = GetBoss();
        if (!object->Interact(boss, true, nullptr) || !boss->Interact(object, true, nullptr))
            return false;
        object->Interact(boss, false, nullptr);
        boss->Interact(object, false, nullptr);
        return true;
    }
};

TEST_F(TMBossTakeTest, AFinishedProductGoesWhereTheActiveClientsWishesLeadItOrStaysOnTheTable)
{
    TMClientStand* active = Stand("client1");
    ASSERT_TRUE(SeatStandClient(Order("girl", {"0000"}), 0, 100.0f));
    // Only client1 is among the active clients.
    ASSERT_EQ(gClients, (std::list<TMClient*>{active}));
    TMClientStand* away = Stand("client2"); // not seated: its wish counts for nothing
    TMBoss* boss = GetBoss();
    TMWorker* worker = FindWorker("worker1");
    ASSERT_TRUE(boss && worker);

    struct Case {
        const char* first;
        const char* second;
        const char* wish;     // of the seated client ("" none)
        const char* awayWish; // of the client that is not seated
        bool taken;
        const char* firstAfter;
        const char* secondAfter;
    };
    const Case cases[] = {
        // (a) a free first hand takes it
        {"", "", "", "", true, "1000", ""},
        {"", "0100", "", "", true, "1000", "0100"},
        // (b) merged into the first hand when a client wants the merge, even with the second hand free
        {"0100", "", "1100", "", true, "1100", ""},
        {"0100", "0010", "1100", "", true, "1100", "0010"},
        // (c) a merge nobody wants, or masks that share a slot: the second hand
        {"0100", "", "0100", "1100", true, "0100", "1000"},
        {"1000", "", "1000", "", true, "1000", "1000"},
        {"super", "", "1000", "", true, "super", "1000"},
        // (d) merged with the second hand, the former first hand moving to the second
        {"0010", "0100", "1100", "", true, "1100", "0010"},
        {"0001", "0010", "1010", "", true, "1010", "0001"},
        // (d) refused: a merge nobody active wants, or a full tray in the first hand
        {"0010", "0100", "", "1100", false, "0010", "0100"},
        {"0101", "0010", "1010", "", false, "0101", "0010"},
        {"1010", "0100", "1100", "", false, "1010", "0100"}, // no "00" in four slots: full
        {"0110", "0100", "1100", "", false, "0110", "0100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.second + " wish " + c.wish);
        // Worker state 2 holds a finished product; otherwise the hands are emptied, a visit starts
        // the worker and 1.5 s of steps pass the 1 s work time.
        if (worker->GetState() != 2) {
            boss->SetFirstHand("");
            boss->SetSecondHand("");
            ASSERT_TRUE(Visit("table1")) << "the boss starts the worker";
            Step(0.5f, 3);
            ASSERT_EQ(worker->GetState(), 2);
        }
        // Each case starts with 1000 on the table of the worker.
        ASSERT_EQ(worker->mValue, "1000");
        active->ChangePatience(100.0f); // the runs would tire it out
        // Only the wish of the seated client counts; the other wish is set to show it is ignored.
        active->mValue = c.wish;
        away->mValue = c.awayWish;
        boss->SetFirstHand(c.first);
        boss->SetSecondHand(c.second);
        // Worked case: first hand 0100, second free, wish 1100, so the merge goes to the first
        // hand, leaving 1100 there and the second hand free.
        EXPECT_EQ(Visit("table1"), c.taken);
        EXPECT_EQ(boss->GetFirstHand(), c.firstAfter);
        EXPECT_EQ(boss->GetSecondHand(), c.secondAfter);
        EXPECT_EQ(worker->mValue, c.taken ? "" : "1000") << "the product leaves the table only when taken";
        EXPECT_EQ(worker->GetState(), c.taken ? 0 : 2) << "the worker and the boss agree";
    }
    away->mValue.clear();
}

TEST_F(TMBossTakeTest, AnIdleWorkersEmptyTableIsNoFinishedProduct)
{
    TMBoss* boss = GetBoss();
    TMWorker* worker = FindWorker("worker1");
    boss->SetFirstHand("0100");
    // The table of the idle worker starts empty.
    ASSERT_EQ(worker->mValue, "");
    // An empty table offers no product, so the visit starts the worker instead.
    ASSERT_TRUE(Visit("table1"));
    EXPECT_EQ(worker->GetState(), 3) << "started, not emptied";
    EXPECT_EQ(worker->mValue, "0000") << "a clean tray on the table";
    EXPECT_EQ(boss->GetFirstHand(), "0100");
    // After 1.5 s the one-second run has put 1000 on the table.
    Step(0.5f, 3);
    EXPECT_EQ(worker->mValue, "1000");
}

} // namespace

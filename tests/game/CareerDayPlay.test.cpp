// A career day played from the first click to its result: the level and its scene written at test time, loaded on
// the level-loading thread, and played only by queued clicks and passing game time. The boss walks the path graph,
// starts the worker, fetches from the tray, takes the finished product, serves both clients, bins a leftover and
// washes the worker when it breaks; the day ends above its goal and the result is in the player file.

#include "engine/TMItemPart.h"
#include "game/TMBoss.h"
#include "game/TMClient.h"
#include "game/TMItemBonus.h"
#include "game/TMPref.h"
#include "game/TMWorker.h"
#include "tests/SuiteLabels.h"
#include "tests/engine/AnmFixture.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/TMBoardTestAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace GameTest;

/// A fast boss and a cook whose run of 2 s costs 60 tidiness: the first run leaves 40, the second breaks down
/// two thirds of the way. Clients lose half a point of patience a second and pay 30 while green.
constexpr const char* kActors = R"(
    <perses><pers name="boss" move_speed="400" wash_time="2" speed_bonus="1.5"/></perses>
    <workers tidiness_g_level="70" tidiness_y_level="40" tidiness_r_level="10">
        <worker name="cook" work_time="2" tidiness_up="1" tidiness_down="30" product="1000" product_type="tea"/>
    </workers>
    <clients patience_g_level="66" patience_y_level="33" patience_r_level="10" scandal_effect="5">
        <client name="client01" client_patience_speed="0.5" client_money01_g="30" client_money01_y="20"
                client_money01_r="10" client_losses_money="15"/>
    </clients>
    <level bonus_cash="10" bonus_cash_upgrade="25" bonus_wstamina="20" bonus_cstamina="15"
           bonus_iceagetimeout="4" client_pause="2"/>
    <bonus_config rush_timeout="3"/>)";

/// Every target hangs below its object on the boss's graph; all join the hub above the door.
constexpr const char* kScene = R"(
    <object class="boss" name="boss" start_point="door"><part name="boss"/><part name="held_items"/>
        <part name="held_items"/><part name="held_items"/><part name="held_items"/></object>
    <object class="item_bonus" name="bonus"><part name="cash"/><part name="cash"/><part name="bonus"/></object>
    <object class="pickable" name="table1" rgn="100 100 150 100 150 150 100 150">
        <point owner="boss" offs_x="125" offs_y="200"/><part name="soiling_table1"/><part name="soiling_floor01"/>
        <part name="soiling_front01"/><part name="cleaning"/></object>
    <object class="worker" name="worker1"><part name="worker_up"/></object>
    <object class="status_bubble" name="status_bubble_worker1"><part name="status_bubble"/>
        <part name="status_production"/></object>
    <object class="tray" name="material1" thing="0100" rgn="200 100 250 100 250 150 200 150">
        <point owner="boss" offs_x="225" offs_y="200"/></object>
    <object class="tray" name="wash_stand" thing="wash" rgn="300 100 350 100 350 150 300 150">
        <point owner="boss" offs_x="325" offs_y="200"/></object>
    <object class="trash_bin" name="trash_bin" rgn="400 100 450 100 450 150 400 150">
        <point owner="boss" offs_x="425" offs_y="200"/><part name="bin"/></object>
    <object class="pickable" name="client_place1" rgn="500 100 550 100 550 150 500 150">
        <point owner="boss" offs_x="525" offs_y="200"/><part name="client_money"/></object>
    <object class="pickable" name="client_place2" rgn="600 100 650 100 650 150 600 150">
        <point owner="boss" offs_x="625" offs_y="200"/><part name="client_money"/></object>
    <object class="client" name="client1"><part name="cash"/></object>
    <object class="client" name="client2"><part name="cash"/></object>)";

constexpr const char* kGraphPoints = R"(<graphs><graph name="boss"><points><point name="door" x="400" y="500"/>
    <point name="hub" x="400" y="300"/></points></graph></graphs>)";

/// Day 2: the first client wants what the cook makes, the second that with the tray's product on the same tray.
constexpr const char* kLevelBody = R"(<params normal="50" expert="100"/>
    <objects><object name="boss"/><object name="bonus"/><object name="table1"/><object name="worker1" skin="cook"/>
        <object name="status_bubble_worker1"/>
        <object name="material1"/><object name="wash_stand"/><object name="trash_bin"/><object name="client_place1"/>
        <object name="client_place2"/><object name="client1"/><object name="client2"/></objects>
    <graphs><graph name="boss"><edges><edge p1="door" p2="hub"/><edge p1="hub" p2="table1"/>
        <edge p1="hub" p2="material1"/><edge p1="hub" p2="wash_stand"/><edge p1="hub" p2="trash_bin"/>
        <edge p1="hub" p2="client_place1"/><edge p1="hub" p2="client_place2"/></edges></graph></graphs>
    <events_queue>
        <time_point time="0.5" event="client" type="client01"><param name="1000"/></time_point>
        <time_point time="0.5" event="client" type="client01"><param name="1100"/></time_point>
    </events_queue>)";

class CareerDayPlayTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        WriteGameConfig(mFolder, "", kActors);
        WriteScene("career2.xml", kScene, kGraphPoints);
        WriteGameLevel(2, false, "", kLevelBody, "scene\\career2.xml");
        // The boss's body walks and stands facing every way; the bin swallows.
        std::vector<AnmFixtureSequence> body;
        for (const char* way : {"t", "tr", "r", "br", "b", "bl", "l", "tl"}) {
            for (const char* animation :
                 {"boss_idle_empty1", "boss_idle_empty2", "boss_idle_full", "boss_idle_second", "boss_idle_full_second",
                  "boss_move_empty", "boss_move_full", "boss_move_second", "boss_move_full_second"})
                body.push_back({"sheet", std::string("boss") + way + animation, 1, 0, 10, StripFrames(2, 1, 1)});
        }
        WriteBytes(mFolder / "anm" / "boss.anm", WriteAnmFixture(body, 0xC0DE0000));
        WriteBytes(mFolder / "anm" / "bin.anm",
                   WriteAnmFixture({{"sheet", "binidle", 1, 0, 10, StripFrames(2, 1, 1)},
                                    {"sheet", "binactivation", 1, 0, 10, StripFrames(3, 1, 1)}},
                                   0xC0DE0000));
    }

    /// Game frames until the condition holds, at most n; true when it held.
    bool PlayUntil(const std::function<bool()>& condition, int n = 2000)
    {
        for (int i = 0; i < n && !condition(); ++i)
            mGameBoard->Update();
        return condition();
    }

    /// Queues the click and plays until the boss has served its whole queue and stands still.
    bool ClickAndServe(const char* name)
    {
        mGameBoard->ClickItem(name);
        StepGame();
        return PlayUntil([] { return GetBoss()->GetTargets().empty() && !GetBoss()->IsBusy(); });
    }

    static TMWorker* Worker() { return FindWorker("worker1"); }
};

ILVANE_THREADED_SUITE(CareerDayPlayTest);

TEST_F(CareerDayPlayTest, ADayIsPlayedByClicksFromTheFirstOrderToTheSavedResult)
{
    mGame->GetPref().GetProfile()->furthestLevel = 2;
    // The HUD holds only the no-broke icon, which the breakdown takes away.
    TMBoard_Game3& board = MakeGameBoard(R"(<root><element type="tmdialog" name="hud" x="0" y="0" width="800"
        height="600" mousevisible="false"><element type="tmdialog" name="achievments" x="0" y="0" width="100"
        height="30" mousevisible="false"><element type="tmtext" name="ach_4" x="0" y="0" width="30" height="30"/>
        </element></element></root>)");
    const TMBoardTestAccess seam(board);
    TMCandyWidget* noBrokeIcon = seam.GetHud()->FindChild("achievments")->FindChild("ach_4");
    ASSERT_TRUE(StartLevelForTest(2, false));
    EXPECT_TRUE(noBrokeIcon->mVisible) << "earned until a worker breaks down";
    TMBoss* boss = GetBoss();
    TMWorker* worker = Worker();
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(worker, nullptr);
    ASSERT_NE(GetBonusItem(), nullptr);
    EXPECT_EQ(boss->GetCurrentPoint(), "door");
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(boss->GetHandPart(i), nullptr) << i;
    ASSERT_TRUE(PlayUntil([] { return gClients.size() == 2; }, 100)) << "both clients arrive from the queue";
    TMClientStand* first = gStandClientsByName.at("client1");
    TMClientStand* second = gStandClientsByName.at("client2");

    // Both orders are taken at the counter; the clients decide at once.
    ASSERT_TRUE(ClickAndServe("client_place1"));
    ASSERT_TRUE(ClickAndServe("client_place2"));
    ASSERT_TRUE(PlayUntil([&] { return first->GetState() == 1 && second->GetState() == 1; }, 10));
    EXPECT_EQ(first->GetWantedProduct(), "1000");
    EXPECT_EQ(second->GetWantedProduct(), "1100");
    EXPECT_EQ(boss->GetCurrentPoint(), "client_place2");

    // The boss walks to the table and starts the worker.
    board.ClickItem("table1");
    StepGame(2);
    EXPECT_TRUE(boss->IsMoving());
    EXPECT_EQ(boss->GetMoveState(), 1);
    EXPECT_EQ(boss->GetCurrentAnimation(), "boss_move_empty");
    ASSERT_TRUE(PlayUntil([&] { return worker->GetState() == 3; }));
    EXPECT_EQ(boss->GetCurrentPoint(), "table1");
    EXPECT_FALSE(boss->IsMoving());
    EXPECT_EQ(boss->GetMoveState(), 0);
    TMItemPart* fill = TMItem::FindByName("status_bubble_worker1")->FindPart("status_production");
    ASSERT_NE(fill, nullptr);
    StepGame();
    EXPECT_TRUE(fill->mFillEnabled);
    EXPECT_NEAR(fill->mFillLevel, 0.0f, 0.02f) << "the worker's bubble starts the run empty";

    // A tray's product in the first hand, while the worker works.
    ASSERT_TRUE(ClickAndServe("material1"));
    EXPECT_EQ(boss->GetFirstHand(), "0100");
    EXPECT_EQ(boss->GetCurrentAnimation(), "boss_idle_full");
    EXPECT_TRUE(boss->GetHandPart(1)->IsVisible());
    ASSERT_TRUE(PlayUntil([&] {
        const float progress = worker->GetWorkProgress();
        return progress >= 0.0f && progress < 0.01f;
    }));
    EXPECT_NEAR(fill->mFillLevel, 1.0f, 0.02f) << "and ends it full";
    ASSERT_TRUE(PlayUntil([&] { return worker->GetState() == 2; }));
    StepGame(3);
    EXPECT_FALSE(fill->mFillEnabled) << "no fill outside a run";
    EXPECT_EQ(worker->mValue, "1000");
    EXPECT_NEAR(worker->GetTidiness(), 40.0f, 0.5f);

    // The finished product joins the tray's on the first hand: the second client wants the two together.
    ASSERT_TRUE(ClickAndServe("table1"));
    EXPECT_EQ(boss->GetFirstHand(), "1100");
    EXPECT_EQ(boss->GetSecondHand(), "");
    EXPECT_EQ(worker->GetState(), 0);
    EXPECT_EQ(worker->mValue, "");

    board.ClickItem("client_place2");
    ASSERT_TRUE(PlayUntil([&] { return board.mMoney > 0; }));
    EXPECT_EQ(board.mMoney, 30);
    EXPECT_GE(board.GetChainBonus().GetCounter(), 1) << "a serve counts in the chain";
    EXPECT_EQ(boss->GetFirstHand(), "");
    EXPECT_EQ(second->GetState(), 0) << "served and gone";
    ASSERT_TRUE(PlayUntil([&] { return boss->GetTargets().empty() && !boss->IsBusy(); }));

    // The second run breaks the worker down; meanwhile a product nobody wants any more goes into the bin.
    ASSERT_TRUE(ClickAndServe("table1"));
    EXPECT_EQ(worker->GetState(), 3);
    ASSERT_TRUE(ClickAndServe("material1"));
    EXPECT_EQ(boss->GetFirstHand(), "0100");
    ASSERT_TRUE(ClickAndServe("trash_bin"));
    EXPECT_EQ(boss->GetFirstHand(), "");
    EXPECT_EQ(TMItem::FindByName("trash_bin")->GetCurrentAnimation(), "activation");

    // With empty hands the bin refuses on arrival and the rest of the queue is dropped.
    board.ClickItem("trash_bin");
    board.ClickItem("material1");
    StepGame();
    ASSERT_EQ(boss->GetTargets().size(), 2u);
    ASSERT_TRUE(PlayUntil([&] { return boss->GetTargets().empty() && !boss->IsBusy(); }));
    EXPECT_EQ(boss->GetCurrentPoint(), "trash_bin");
    EXPECT_EQ(boss->GetFirstHand(), "") << "the tray after the refused bin was never reached";

    ASSERT_TRUE(PlayUntil([&] { return worker->GetState() == 1; }));
    EXPECT_FLOAT_EQ(worker->GetTidiness(), 0.0f);
    EXPECT_EQ(seam.GetAchievementCounter(Achievement::NoBroke), 1);
    EXPECT_FALSE(noBrokeIcon->mVisible) << "the no-broke icon goes with the breakdown";

    // Washing from the stand: the worker is clean and back at work, the boss stays for the wash time.
    ASSERT_TRUE(ClickAndServe("wash_stand"));
    EXPECT_EQ(boss->GetSecondHand(), "wash");
    EXPECT_EQ(boss->GetCurrentAnimation(), "boss_idle_second");
    EXPECT_FALSE(boss->GetHandPart(2)->IsVisible()) << "washing is carried without a tray";
    EXPECT_TRUE(boss->GetHandPart(3)->IsVisible());
    board.ClickItem("table1");
    ASSERT_TRUE(PlayUntil([&] { return worker->GetState() == 3; }));
    EXPECT_NEAR(worker->GetTidiness(), 100.0f, 0.5f) << "washed clean, one frame of work since";
    EXPECT_EQ(boss->GetSecondHand(), "");
    EXPECT_TRUE(boss->IsDelayPending()) << "the boss stays at the workplace it washes";
    // The click on the table waits for the wash time; the worker finishes the third of its run it had left.
    board.ClickItem("table1");
    ASSERT_TRUE(PlayUntil([&] { return worker->GetState() == 2; }, 100));
    EXPECT_TRUE(boss->IsDelayPending());
    ASSERT_TRUE(PlayUntil([&] { return boss->GetTargets().empty() && !boss->IsBusy(); }));
    EXPECT_EQ(boss->GetFirstHand(), "1000");

    board.ClickItem("client_place1");
    ASSERT_TRUE(PlayUntil([&] { return board.mMoney > 30; }));
    EXPECT_EQ(board.mMoney, 60);
    EXPECT_TRUE(seam.IsGoalSplashShown()) << "the money has passed the goal";
    EXPECT_FALSE(AnyClientActive());

    ASSERT_TRUE(RunUntilStopped(1000)) << "the queue is through and both clients have left";
    EXPECT_EQ(seam.GetLastResult(), DayOutcome::Goal);
    EXPECT_TRUE(mCareer->mVisible);

    TMPref fresh(mGame);
    ASSERT_TRUE(fresh.Load());
    const ProfileRecord* saved = fresh.GetProfile();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Name(), L"Tester");
    EXPECT_EQ(saved->bestMoney[2], 60);
    EXPECT_EQ(saved->furthestLevel, 3) << "the day is passed";
    EXPECT_EQ(saved->achievements[ProfileRecord::kAchievementsPerLevel * 2 + 3], 0) << "the worker broke down";
}

} // namespace
